#pragma once
// The application's directory roots, as the host engine offers them: the data path (the install
// folder), the writable persistent path, the packaged streaming path (a plain directory here) and
// the temporary cache path. Set once at start-up by the runner or a test, before any engine code
// reads them; read from any thread afterwards.

#include <string>

namespace orv::host {

struct AppPathRoots {
  std::string data_path;
  std::string persistent_data_path;
  std::string streaming_assets_path;
  std::string temporary_cache_path;
};

class AppPaths {
 public:
  // Replaces the roots; creates the writable and temporary roots when they are missing.
  static void Set(const AppPathRoots& roots);
  // Roots under one base folder: <base>/data, <base>/persistent, <base>/streaming, <base>/cache.
  static void SetUnder(const std::string& base);

  static const std::string& dataPath();
  static const std::string& persistentDataPath();
  static const std::string& streamingAssetsPath();
  static const std::string& temporaryCachePath();

 private:
  static AppPathRoots roots_;
};

}  // namespace orv::host
