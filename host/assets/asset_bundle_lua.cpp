// Lua view of the host's bundles: a bundle a script loaded itself (it owns it) is looked into and
// unloaded from Lua.

#include <memory>
#include <string>
#include <vector>

#include "host/assets/asset_bundle.h"
#include "host/lua/binder.h"

namespace orv::host {
namespace {

std::shared_ptr<Object> LoadAsset(AssetBundle& bundle, const std::string& name) {
  return bundle.LoadAsset(name);
}
bool Contains(const AssetBundle& bundle, const std::string& name) { return bundle.Contains(name); }

}  // namespace

void BindAssetBundle(lua::Binder& b) {
  b.Class<AssetBundle>("AssetBundle")
      .Base<Object>()
      .Property<&AssetBundle::mainAssetName>("mainAssetName")
      .Method<&AssetBundle::GetAllAssetNames>("GetAllAssetNames")
      .Method<&Contains>("Contains")
      .Method<&LoadAsset>("LoadAsset")
      .Method<&AssetBundle::Unload>("Unload");
}

}  // namespace orv::host
