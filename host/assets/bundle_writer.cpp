/*
 * Checks the asset list, builds its JSON manifest and writes both into a zip beside the target,
 * which then replaces it by a rename. The list checks come before the first disk access, so an
 * invalid list leaves the disk as it was. From the adding of entries on, a failed step removes the
 * temporary file and returns the reason through `error`.
 */
#include "host/assets/bundle_writer.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "host/assets/asset_types.h"
#include "host/files/files.h"
#include "host/zip/zip_writer.h"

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
    // The lookup includes the words registered in DataAssets, so engine-defined types must be
    // registered before a bundle that uses them is written.
    if (AssetKindFromName(a.type) == AssetKind::Any) return fail("unknown type '" + a.type + "'");
    if (a.file == "manifest.json") return fail("an asset may not be called manifest.json");
    if (!names.insert(a.name).second) return fail("asset name '" + a.name + "' twice");
    if (!files.insert(a.file).second) return fail("asset file '" + a.file + "' twice");
    manifest["assets"].push_back({{"name", a.name}, {"type", a.type}, {"file", a.file}});
  }
  const std::string text = manifest.dump(1);

  // Written whole to a sibling file, flushed, then renamed over the target.
  Files& disk = Files::Current();
  std::string why;
  const std::filesystem::path target(out_path);
  if (target.has_parent_path() && !disk.CreateDirectories(target.parent_path().string(), &why)) {
    return fail("cannot create " + target.parent_path().string() + ": " + why);
  }
  const std::string tmp = out_path + ".tmp";
  // Clears what an interrupted run may have left; having nothing to remove is normal, so the
  // result is ignored.
  disk.Remove(tmp);
  auto z = ZipWriter::Create(tmp, &why);
  if (!z) return fail("cannot create " + tmp);
  bool ok = z->Add("manifest.json", text, &why);
  for (const auto& a : assets) {
    // After the first failure the short circuit skips the remaining entries, which keeps that
    // failure's reason in `why`.
    ok = ok &&
         z->Add(a.file,
                std::string_view(reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size()),
                &why);
  }
  if (!ok) {
    z.reset();
    disk.Remove(tmp);
    return fail("cannot add an entry: " + why);
  }
  // Flushed before the rename, so that after a crash the target's name does not lead to contents
  // that never reached the disk.
  if (!z->Close(&why) || !disk.SyncFiles({tmp}, &why)) {
    disk.Remove(tmp);
    return fail("cannot write " + tmp + ": " + why);
  }
  if (!disk.Rename(tmp, out_path, &why)) {
    disk.Remove(tmp);
    return fail("cannot rename " + tmp + ": " + why);
  }
  return true;
}

}  // namespace orv::host
