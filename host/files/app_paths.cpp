/*
 * Holds four directory roots in one static record that the getters return by reference, and
 * creates the persistent and cache directories when the roots are set.
 */
#include "host/files/app_paths.h"

#include <filesystem>
#include <system_error>

namespace orv::host {

AppPathRoots AppPaths::roots_;

void AppPaths::Set(const AppPathRoots& roots) {
  roots_ = roots;
  std::error_code ec;
  for (const auto* dir : {&roots_.persistent_data_path, &roots_.temporary_cache_path}) {
    // An empty root is skipped; a file system failure goes into ec instead of being thrown.
    if (!dir->empty()) std::filesystem::create_directories(*dir, ec);
  }
}

void AppPaths::SetUnder(const std::string& base) {
  Set({base + "/data", base + "/persistent", base + "/streaming", base + "/cache"});
}

const std::string& AppPaths::dataPath() { return roots_.data_path; }
const std::string& AppPaths::persistentDataPath() { return roots_.persistent_data_path; }
const std::string& AppPaths::streamingAssetsPath() { return roots_.streaming_assets_path; }
const std::string& AppPaths::temporaryCachePath() { return roots_.temporary_cache_path; }

}  // namespace orv::host
