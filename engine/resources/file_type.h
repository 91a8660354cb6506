#pragma once
// What a batch of downloads holds: resource files, or zip packages extracted afterwards.

namespace orv {

enum class FileType : int { NormalFile = 0, ZipFile = 1 };

}  // namespace orv
