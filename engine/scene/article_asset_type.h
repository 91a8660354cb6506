#pragma once
// Which article tree of a scene: the static articles or the animated ones.

#include <cstdint>

namespace orv {

enum class ArticleAssetType : int32_t {
  Main = 0,
  Anim = 1,
};

}  // namespace orv
