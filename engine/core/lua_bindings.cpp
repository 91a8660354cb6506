// What Lua can see: the one list of bindings, in registration order, grouped as the binder
// registers them. Each later class adds its Bind function here, in its group's place.

#include "engine/core/lua_binder.h"
#include "host/math/math_lua.h"

namespace orv {

void BindQLog(host::lua::Binder& b);
void BindLuaHelper(host::lua::Binder& b);
void BindStatHelper(host::lua::Binder& b);
void BindCookieManager(host::lua::Binder& b);

namespace host {
void BindObject(lua::Binder& b);
void BindSceneObject(lua::Binder& b);
void BindComponent(lua::Binder& b);
void BindTransform(lua::Binder& b);
void BindTime(lua::Binder& b);
void BindApplication(lua::Binder& b);
}  // namespace host

// The table the host layer's classes live under (the engine-class group).
constexpr const char* kHostTable = "host";

namespace LuaBindings {

void Fill() {
  // Engine-layer classes under the global table.
  LuaBinder::Add(&BindQLog, "");
  LuaBinder::Add(&BindLuaHelper, "");
  LuaBinder::Add(&BindStatHelper, "");

  // Host classes under the host layer's table; bases before the classes that derive from them.
  LuaBinder::Add(&host::BindObject, kHostTable);
  LuaBinder::Add(&host::BindSceneObject, kHostTable);
  LuaBinder::Add(&host::BindComponent, kHostTable);
  LuaBinder::Add(&host::BindTransform, kHostTable);
  LuaBinder::Add(&host::BindTime, kHostTable);
  LuaBinder::Add(&host::BindApplication, kHostTable);

  // Engine-layer classes under their namespace's table.
  LuaBinder::Add(&BindCookieManager, "CookieManagerSpace");
}

void RegisterValueTypes(host::lua::Binder& b) {
  // The host's value types (vectors, quaternion, colour), as globals like the scripts expect.
  host::BindMathValues(b);
}

}  // namespace LuaBindings
}  // namespace orv
