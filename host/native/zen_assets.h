#pragma once
// The companion library's package reader ("libZenAssets"): files packed in the application,
// which here is the packaged root folder (AppPaths::streamingAssetsPath). Engine code reaches the
// two entry points by name (entry_points.h).
//
// LoadAssetsBytes(path, out): path is relative to the packaged root; answers the file's length
// and sets *out to native memory holding its bytes (null for an empty file), to be handed back to
// ReleaseBytes; or answers -1 (nothing allocated) when the file is missing, not a regular file,
// unreadable, or the path is refused (see IsPackagedPath; a refusal is logged as a host error).
// ReleaseBytes(null) does nothing. Any thread.

#include <string>
#include <string_view>

namespace orv::host::native {

extern "C" {
int LoadAssetsBytes(const char* path, void** out);
void ReleaseBytes(void* bytes);
}

// Whether a path may be read from the packaged root: not empty, not absolute, no backslash, no
// NUL and no ".." segment. Else false, with the reason. The reader also refuses a path whose
// file, symbolic links followed, lies outside the root.
bool IsPackagedPath(std::string_view path, std::string* reason = nullptr);

}  // namespace orv::host::native
