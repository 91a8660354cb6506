// What Lua can see: the one list of bindings, in registration order, grouped as the binder
// registers them. Each later class adds its Bind function here, in its group's place.

#include "engine/core/lua_binder.h"

namespace orv {

void BindQLog(host::lua::Binder& b);
void BindLuaHelper(host::lua::Binder& b);
void BindStatHelper(host::lua::Binder& b);

namespace LuaBindings {

void Fill() {
  // Engine-layer classes under the global table.
  LuaBinder::Add(&BindQLog, "");
  LuaBinder::Add(&BindLuaHelper, "");
  LuaBinder::Add(&BindStatHelper, "");

  // Host classes under the host layer's table "host".
}

void RegisterValueTypes(host::lua::Binder& b) {
  // The host's value types (vectors, quaternion, colour) join here with host/math.
  (void)b;
}

}  // namespace LuaBindings
}  // namespace orv
