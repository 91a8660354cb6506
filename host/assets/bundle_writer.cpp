#include "host/assets/bundle_writer.h"

#include <zip.h>

#include <filesystem>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "host/assets/asset_types.h"

namespace orv::host {

bool WriteBundle(const std::string& out_path, const std::vector<BundleAssetSource>& assets,
                 std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  nlohmann::json manifest = nlohmann::json::object();
  manifest["assets"] = nlohmann::json::array();
  std::set<std::string> names, files;
  for (const auto& a : assets) {
    if (a.name.empty() || a.file.empty()) return fail("an asset has no name or file");
    if (AssetKindFromName(a.type) == AssetKind::Any) return fail("unknown type '" + a.type + "'");
    if (a.file == "manifest.json") return fail("an asset may not be called manifest.json");
    if (!names.insert(a.name).second) return fail("asset name '" + a.name + "' twice");
    if (!files.insert(a.file).second) return fail("asset file '" + a.file + "' twice");
    manifest["assets"].push_back({{"name", a.name}, {"type", a.type}, {"file", a.file}});
  }
  const std::string text = manifest.dump(1);

  std::error_code ec;
  const std::filesystem::path target(out_path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string tmp = out_path + ".tmp";
  std::filesystem::remove(tmp, ec);
  int zerr = 0;
  zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!z) return fail("cannot create " + tmp);
  auto add = [&](const std::string& entry, const void* data, size_t size) {
    zip_source_t* src = zip_source_buffer(z, data, size, 0);
    if (!src) return false;
    if (zip_file_add(z, entry.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(src);
      return false;
    }
    return true;
  };
  // Buffers stay alive until zip_close, which reads them.
  bool ok = add("manifest.json", text.data(), text.size());
  for (const auto& a : assets) ok = ok && add(a.file, a.bytes.data(), a.bytes.size());
  if (!ok) {
    std::string why = zip_strerror(z);
    zip_discard(z);
    std::filesystem::remove(tmp, ec);
    return fail("cannot add an entry: " + why);
  }
  if (zip_close(z) != 0) {
    std::string why = zip_strerror(z);
    zip_discard(z);
    std::filesystem::remove(tmp, ec);
    return fail("cannot write " + tmp + ": " + why);
  }
  std::filesystem::rename(tmp, out_path, ec);
  if (ec) return fail("cannot rename " + tmp + ": " + ec.message());
  return true;
}

}  // namespace orv::host
