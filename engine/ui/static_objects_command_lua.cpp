// What the scripts see of the registry commands.
#include "engine/core/lua_script_mgr.h"
#include "engine/ui/static_objects_command.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

// Any Lua value: true for nil and for a destroyed or released object.
int CheckObjectIsNullFromLua(lua_State* L) {
  lua_pushboolean(L, !LuaScriptMgr::ObjectIsExist(L, 1));
  return 1;
}

}  // namespace

void BindStaticObjectsCommand(host::lua::Binder& b) {
  b.Class<StaticObjectsCommand>("StaticObjectsCommand")
      .Raw("CheckObjectIsNull", &CheckObjectIsNullFromLua)
      .Static<&StaticObjectsCommand::Adaptive>("Adaptive")
      .Static<&StaticObjectsCommand::SetParent>("SetParent");
}

}  // namespace orv
