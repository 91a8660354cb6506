#pragma once
// What the fuzz entry points share.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/log/host_log.h"

namespace orv::fuzz {

// Silences the host's console once, then hands the bytes after the first to `even` or `odd` as
// text, by the first byte's parity; an empty input reaches neither.
template <typename Even, typename Odd>
int TextByFirstByte(const uint8_t* data, size_t size, Even even, Odd odd) {
  static const bool quiet = [] {
    host::HostLog::SetConsoleEnabled(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    even(text);
  } else {
    odd(text);
  }
  return 0;
}

// A bundle of `assets` for a harness to decode against, with the host's console silenced: written
// to a temporary file named after `tag`, loaded, and the file removed. Aborts when a step fails.
inline std::shared_ptr<host::AssetBundle> LoadBundle(
    const char* tag, const std::vector<host::BundleAssetSource>& assets) {
  host::HostLog::SetConsoleEnabled(false);
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("orv-" + std::string(tag) + "-fuzz-" + std::to_string(::getpid()) + ".assetpk"))
          .string();
  std::string error;
  if (!host::WriteBundle(path, assets, &error)) std::abort();
  auto bundle = host::AssetBundle::LoadFromFile(path);
  std::filesystem::remove(path);
  if (!bundle) std::abort();
  return bundle;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace orv::fuzz
