#pragma once
// The statics of the Lua "Util" table that reach above the foundation: the Lua state manager's
// state, the script packages, and images read from packaged bundles. The path, string and digest
// helpers of the same table are Util's (engine/foundation/util.h); util_lua.cpp binds both as one
// table. Main thread only.

#include <memory>
#include <string>

#include "host/assets/asset_types.h"
#include "host/render/texture.h"

namespace orv {

class ScriptUtil {
 public:
  // Drops the script packages the loader holds.
  static void ClearLuaPak();

  // Bridges to the Lua state manager's state.
  static void DoLuaString(const std::string& s);
  static bool IsFunctionExist(const std::string& funName);
  // Logs "AddSearchPath : <writable root>" and adds the writable root to the Lua search path.
  static void AddSearchPath();

  // Images. The bundle forms read the packaged file `path` whole, open it as a bundle from
  // memory, load the asset `key` of that kind and unload the bundle keeping the asset; any
  // failure is the warning "Load Sprite error:..." ("Load Texture error:...") and none.
  static std::shared_ptr<host::Sprite> GetPlatformBundleSprite(const std::string& path,
                                                               const std::string& key);
  static std::shared_ptr<host::Texture2D> GetPlatformBundleTexture(const std::string& path,
                                                                   const std::string& key);
  static std::shared_ptr<host::Texture2D> GetEngineBundleTexture(const std::string& path,
                                                                 const std::string& key);
};

}  // namespace orv
