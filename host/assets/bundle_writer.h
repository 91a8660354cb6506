#pragma once
// Writes our bundle file (see asset_bundle.h) from a list of assets: "manifest.json" first, then
// each asset file, in list order (the first asset is the main one). The file is written beside
// the target under a temporary name and renamed over it, so a reader never sees a torn bundle.
// Used by tools/orv-bundle and by tests. Any thread (no shared state).
#include <cstdint>
#include <string>
#include <vector>

namespace orv::host {

struct BundleAssetSource {
  std::string name;
  std::string type;  // the manifest's type word
  std::string file;  // entry name inside the bundle
  std::vector<uint8_t> bytes;
};

// False with `error` filled when the list is invalid (empty name or file, unknown type, a name
// or file twice) or the file cannot be written.
bool WriteBundle(const std::string& out_path, const std::vector<BundleAssetSource>& assets,
                 std::string* error);

}  // namespace orv::host
