/*
 * Carries out the script-facing calls that need the Lua state manager, the package loader or
 * packaged bundles. The script calls forward to the two singletons. The image getters share
 * LoadFromPackagedBundle, which reads, opens, loads and unloads in one go, and then narrow its
 * result to their own type.
 */
#include "engine/lua_api/script_util.h"

#include "engine/core/lua_loader.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/plinth_interface_adapter.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/file_helper_ex.h"
#include "host/assets/asset_bundle.h"

namespace orv {
namespace {

// One asset of a packaged bundle read into memory; the bundle is unloaded, the asset kept.
std::shared_ptr<host::Object> LoadFromPackagedBundle(const std::string& path,
                                                     const std::string& key, host::AssetKind kind,
                                                     const char* error_head) {
  std::string error;
  std::shared_ptr<host::Object> asset;
  // Each step runs only if the one before it succeeded, so error names the first cause. The bytes
  // are moved into the bundle call and must not be used afterwards.
  if (auto bytes = FileHelperEx::ReadAllBytesInStreamingAsset(path); !bytes) {
    error = "no packaged file";
  } else if (auto bundle = PlinthInterfaceAdapter::LoadFromMemory(std::move(*bytes)); !bundle) {
    error = "not a bundle";
  } else {
    asset = PlinthInterfaceAdapter::Load(bundle, key, kind);
    // Comes after Load, and also runs when the key was not found, so an opened bundle is unloaded
    // either way.
    bundle->Unload(false);
    if (!asset) error = "no such asset";
  }
  if (!asset) {
    // A sprite "k" from a missing file "a.ab" logs "Load Sprite error:no packaged file  [path:a.ab
    // key:k ]".
    QLog::LogWarning("{0}{1}  [path:{2} key:{3} ]", error_head, error, path, key);
  }
  return asset;
}

}  // namespace

void ScriptUtil::ClearLuaPak() { LuaLoader::Instance().ClearLuaPak(); }

void ScriptUtil::DoLuaString(const std::string& s) { LuaScriptMgr::Instance().DoString(s); }

bool ScriptUtil::IsFunctionExist(const std::string& funName) {
  return LuaScriptMgr::Instance().IsFuncExists(funName);
}

void ScriptUtil::AddSearchPath() {
  const std::string root = Util::m_persistent_data_path();
  QLog::Log("AddSearchPath : {0}", root);
  LuaScriptMgr::Instance().AddSearchPath(root);
}

std::shared_ptr<host::Sprite> ScriptUtil::GetPlatformBundleSprite(const std::string& path,
                                                                  const std::string& key) {
  // The cast gives null both for a failed load and for an asset that is not a sprite; only the
  // failed load has logged a warning.
  return std::dynamic_pointer_cast<host::Sprite>(
      LoadFromPackagedBundle(path, key, host::AssetKind::Sprite, "Load Sprite error:"));
}

std::shared_ptr<host::Texture2D> ScriptUtil::GetPlatformBundleTexture(const std::string& path,
                                                                      const std::string& key) {
  return std::dynamic_pointer_cast<host::Texture2D>(
      LoadFromPackagedBundle(path, key, host::AssetKind::Texture, "Load Texture error:"));
}

std::shared_ptr<host::Texture2D> ScriptUtil::GetEngineBundleTexture(const std::string& path,
                                                                    const std::string& key) {
  // Same lookup as the platform form, so a failure here also logs "Load Texture error:".
  return GetPlatformBundleTexture(path, key);
}

}  // namespace orv
