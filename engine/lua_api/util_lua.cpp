// The Lua "Util" table: Util's paths, strings and digests together with the statics that live on
// higher floors (ScriptUtil, the loaders, the client settings), under the same names.

#include <stdexcept>
#include <string>

#include "engine/core/client_info.h"
#include "engine/core/lua_helper.h"
#include "engine/core/lua_loader.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/lua_api/script_util.h"
#include "engine/resources/sync_res_loader.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

// The script path is a plain static variable, while the property binding takes a getter and a
// setter, hence this pair. Reading through the property returns an unset path as an empty string
// and raises nothing, unlike LuaScriptPathOrError.
std::string GetLuaScriptPathField() { return Util::m_lua_script_path; }
// Stored unchecked. Assigning an empty string puts the path back to unset, and GetLuaScriptPath
// then throws again.
void SetLuaScriptPathField(const std::string& v) { Util::m_lua_script_path = v; }
// Lua strings carry bytes; the digest of a string is the digest of its bytes.
// A digest that cannot be computed, or a script path never set, is the calling script's error.
std::string Md5OfString(const std::string& bytes) {
  std::string hex = CommonProxy::MD5Buffer(bytes);
  // An MD5 digest in hex has 32 characters even for empty input, so an empty result can only mean
  // failure. Throwing keeps a script from comparing or storing an empty digest as if it were real.
  if (hex.empty()) throw std::runtime_error("MD5Buffer() fail, error:digest failed");
  return hex;
}
// Takes a file name where Md5OfString takes the content itself: passing a path to MD5Buffer would
// give the digest of the path's characters.
std::string Md5OfFile(const std::string& file) {
  std::string cause;
  // The callee reports its reason through the pointer, and it is used only when the digest comes
  // back empty. An empty file still has a digest of 32 characters, so the test below does not
  // mistake it for a failure.
  std::string hex = CommonProxy::Md5file(file, &cause);
  if (hex.empty()) throw std::runtime_error("md5file() fail, error:" + cause);
  return hex;
}
// Bound to scripts as GetLuaScriptPath. Only emptiness is tested, so a path that is set but does
// not exist is returned like any other.
std::string LuaScriptPathOrError() {
  if (Util::m_lua_script_path.empty()) {
    throw std::runtime_error(
        "load lua script failed, pls check your lua script path in platform.lua");
  }
  // Returned by value, so a later assignment to the path does not change a string already handed
  // out.
  return Util::m_lua_script_path;
}
// Gives the binder a plain signature of one flag and one text; scripts cannot pass format
// arguments through it.
void IflogFromLua(bool flag, const std::string& content) { Util::Iflog(flag, content); }
// Any Lua value: false for nil, for a destroyed or released object; true otherwise.
int ObjectIsExistedFromLua(lua_State* L) {
  // Works on the raw stack slot instead of a converted parameter, because the argument may be of
  // any type, nil included. The answer is pushed as one boolean, and the 1 returned below tells
  // Lua to take that single value.
  lua_pushboolean(L, LuaScriptMgr::ObjectIsExist(L, 1));
  return 1;
}

// Sprites have no Lua class of their own yet: they cross as their base.
std::shared_ptr<host::Object> GetPlatformBundleSpriteFromLua(const std::string& path,
                                                             const std::string& key) {
  // The conversion to the base pointer shares ownership with the sprite, so the object lives as
  // long as the script's side holds the pointer. A failed load stays null through the conversion.
  return ScriptUtil::GetPlatformBundleSprite(path, key);
}

}  // namespace

// The quoted names are what scripts call, and they need not match the C++ ones: "md5file" reaches
// Md5OfFile and "GetLuaScriptPath" reaches LuaScriptPathOrError. Renaming a C++ function is
// harmless to scripts as long as its string stays the same.
void BindUtil(host::lua::Binder& b) {
  // The binding is made for the Util class, yet it also carries statics of ClientInfo, LuaLoader,
  // LuaHelper, ScriptUtil and SyncResLoader, so a new entry needs a name not yet taken by any of
  // them. The local wrappers replace the direct functions where a failure must throw or a type
  // must change on the way to Lua.
  b.Class<Util>("Util")
      .StaticProperty<&Util::m_data_path, &Util::set_m_data_path>("m_data_path")
      .StaticProperty<&Util::m_persistent_data_path, &Util::set_m_persistent_data_path>(
          "m_persistent_data_path")
      .StaticProperty<&Util::m_streaming_assets_path, &Util::set_m_streaming_assets_path>(
          "m_streaming_assets_path")
      .StaticProperty<&Util::m_android_loadfromfile_path, &Util::set_m_android_loadfromfile_path>(
          "m_android_loadfromfile_path")
      .StaticProperty<&Util::m_temporary_cache_path, &Util::set_m_temporary_cache_path>(
          "m_temporary_cache_path")
      .StaticProperty<&GetLuaScriptPathField, &SetLuaScriptPathField>("m_lua_script_path")
      .StaticProperty<&Util::debugUILog, &Util::set_debugUILog>("debugUILog")
      .Static<&Util::NormalizePath>("NormalizePath")
      .Static<&Util::StripFirstSplash>("StripFirstSplash")
      .Static<&Util::GetWritablePath>("GetWritablePath")
      .Static<&Util::GetReadOnlyPath>("GetReadOnlyPath")
      .Static<&Util::GetReadOnlyPathForLoadFromFile>("GetReadOnlyPathForLoadFromFile")
      .Static<&Util::GetReadablePath>("GetReadablePath")
      .Static<&Util::GetReadablePathForLoadFromFile>("GetReadablePathForLoadFromFile")
      .Static<&Util::GetDownWritablePath>("GetDownWritablePath")
      .Static<&Util::GetDownReadOnlyPath>("GetDownReadOnlyPath")
      .Static<&Util::GetDownStreamPath>("GetDownStreamPath")
      .Static<&Util::GetCachePath>("GetCachePath")
      .Static<&Util::GetStreamAssetPath>("GetStreamAssetPath")
      .Static<&Util::GetPersistentDataPath>("GetPersistentDataPath")
      .Static<&Util::GetAssetPath>("GetAssetPath")
      .Static<&ClientInfo::GetHTTPDownloadPath>("GetHTTPDownloadPath")
      .Static<&LuaScriptPathOrError>("GetLuaScriptPath")
      .Static<&LuaLoader::LuaPath>("LuaPath")
      .Static<&Md5OfFile>("md5file")
      .Static<&Md5OfString>("MD5Buffer")
      .Static<&Util::IsFunExist>("IsFunExist")
      .Static<&LuaHelper::IsMemExist>("IsMemExist")
      .Static<&ScriptUtil::ClearLuaPak>("ClearLuaPak")
      .Static<&ScriptUtil::DoLuaString>("DoLuaString")
      .Static<&ScriptUtil::IsFunctionExist>("IsFunctionExist")
      .Raw("ObjectIsExisted", &ObjectIsExistedFromLua)
      .Static<&ScriptUtil::AddSearchPath>("AddSearchPath")
      .Static<&Util::GetRotFromSeg>("GetRotFromSeg")
      .Static<&Util::DoGCCollect>("DoGCCollect")
      .Static<&Util::GetMemoryVail>("GetMemoryVail")
      .Static<&Util::GetDeviceScreenSize>("GetDeviceScreenSize")
      .Static<&IflogFromLua>("Iflog")
      .Static<&Util::StackTrace>("StackTrace")
      .Static<&Util::GetStackTraceModelName>("GetStackTraceModelName")
      .Static<&Util::SetObjectAndChildrenLayer>("SetObjectAndChildrenLayer")
      .Static<&Util::GetChild>("GetChild")
      .Static<&Util::GetControl>("GetControl")
      .Static<&Util::SetParams>("SetParams")
      .Static<&Util::ClearUrlCache>("ClearUrlCache")
      .Static<&Util::ShowErrorWindow>("ShowErrorWindow")
      .Static<&GetPlatformBundleSpriteFromLua>("GetPlatformBundleSprite")
      .Static<&ScriptUtil::GetPlatformBundleTexture>("GetPlatformBundleTexture")
      .Static<&ScriptUtil::GetEngineBundleTexture>("GetEngineBundleTexture")
      .Static<&SyncResLoader::LoadSprite>("LoadSprite");
}

}  // namespace orv
