/*
 * Sets up, steps and tears down the global state that loader tests run in. Entering resets the
 * host loop and batch manager before the path function and the resource source go in. Each step
 * runs the host frame first, so the batch manager's late update sees that frame's results. Leaving
 * removes the source and slots before the final resets.
 */
#include "tests/support/bundle_world.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/resources/batch_manager.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/host.h"

namespace orv::test {

BundleResSource::LoadInfo ServedFileSource::GetResLoadInfo(const std::string& path) {
  LoadInfo info;
  auto it = files.find(path);
  // The lookup is tested first, so it->second is never read for an unknown path. A listed file
  // that is gone from disk also counts as missing.
  info.exist = it != files.end() && std::filesystem::exists(it->second);
  if (info.exist) info.path_for_loadfromfile = it->second;
  info.text = "\nres_name:" + path;
  return info;
}

std::optional<std::vector<uint8_t>> ServedFileSource::ReadFileWithVersion(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  std::ifstream in(it->second, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void EnterBundleWorld(std::shared_ptr<BundleResSource> source) {
  host::Host::Reset();
  BatchManager::Reset();
  host::AssetBundle::SetAsyncFrames(1);
  CommonProxy::ClearSlots();
  CommonProxy::GetAssetPathFun = [](const std::string& n) { return Util::GetAssetPath(n); };
  BundleResSource::Install(std::move(source));
}

void StepBundleWorld() {
  host::Host::Frame(0.033);
  if (auto* m = BatchManager::instance()) m->OnLateUpdate();
}

void LeaveBundleWorld() {
  BundleResSource::Install(nullptr);
  CommonProxy::ClearSlots();
  host::Host::Reset();
  BatchManager::Reset();
}

}  // namespace orv::test
