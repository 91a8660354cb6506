/*
 * Publishes the helper operations to scripts as the static functions of one LuaHelper table,
 * including a few that belong to the script loader and CommonProxy. Two entries are raw Lua
 * functions because they work on the stack directly: one returns a class table, the other tests a
 * value for null.
 */
#include "engine/core/lua_helper.h"
#include "engine/core/lua_loader.h"
#include "engine/foundation/common_proxy.h"

namespace orv {
namespace {

void ClearLuaPak() { LuaLoader::Instance().ClearLuaPak(); }

// The class table of an engine class by its full name, nil for any other name.
int GetTypeFromLua(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  // Besides filtering names, this check has already walked the same path and found a table at its
  // end.
  if (name == nullptr || !LuaHelper::IsEngineType(name)) {
    lua_pushnil(L);
    return 1;
  }
  std::string path = name;
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  // For that reason the walk needs no table tests of its own. Every step swaps the current table
  // for its field, leaving one result on the stack.
  for (size_t start = 0;;) {
    const size_t dot = path.find('.', start);
    lua_getfield(L, -1, path.substr(start, dot == std::string::npos ? dot : dot - start).c_str());
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return 1;
}

}  // namespace

void BindLuaHelper(host::lua::Binder& b) {
  b.Class<LuaHelper>("LuaHelper")
      .Static<&LuaHelper::IsFunctionExist>("IsFunctionExist")
      .Static<&LuaHelper::DoLuaString>("DoLuaString")
      .Static<&LuaHelper::PrintLuaTraceBack>("PrintLuaTraceBack")
      .Static<&LuaHelper::GetEngineVersion>("GetEngineVersion")
      .Static<&LuaHelper::Action>("Action")
      .Static<&LuaHelper::VoidDelegateFromLuaFunction>("VoidDelegateFromLuaFunction")
      .Static<&LuaHelper::IsMemExist>("IsMemExist")
      .Static<&LuaHelper::UnloadUnusedAssets>("UnloadUnusedAssets")
      .Static<&LuaHelper::GetMemoryVail>("GetMemoryVail")
      .Static<&ClearLuaPak>("ClearLuaPak")
      .Static<&CommonProxy::SetGCDelayTime>("SetGCDelayTime")
      .Static<&CommonProxy::SetGCWeightThreshold>("SetGCWeightThreshold")
      .Static<&LuaHelper::GetComponent>("GetComponent")
      .Static<&LuaHelper::GetAllChild>("GetAllChild")
      .Static<&LuaHelper::GetComponentInChildren>("GetComponentInChildren")
      .Static<&LuaHelper::GetComponentsInChildren>("GetComponentsInChildren")
      .Static<&LuaHelper::BachDelegate>("BachDelegate")
      .Raw("GetType", &GetTypeFromLua)
      .Raw("ObjectIsExisted", [](lua_State* L) {
        // Asks the binding layer, not plain Lua truth, so the value false is not simply taken for
        // a missing object.
        lua_pushboolean(L, !host::lua::IsNullValue(L, 1));
        return 1;
      });
}

}  // namespace orv
