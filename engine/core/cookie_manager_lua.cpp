#include "engine/core/cookie_manager.h"

#include <stdexcept>

#include "host/lua/binder.h"

namespace orv {}  // namespace orv

namespace orv::host::lua {

// The Lua state the cookie manager binds to (`m_state`), seen from Lua as a light userdata. Lua
// reads it but cannot set it: a pointer coming from a script would be trusted as a Lua state.
template <>
struct Stack<lua_State*> {
  static void Push(lua_State* L, lua_State* state) {
    if (state) {
      lua_pushlightuserdata(L, state);
    } else {
      lua_pushnil(L);
    }
  }
};

}  // namespace orv::host::lua

namespace orv {
namespace {

[[noreturn]] void RefuseCookieStateWrite(host::lua::Value) {
  throw std::runtime_error("m_state is read-only");
}

}  // namespace

// Registered under the table "CookieManagerSpace" (CookieManagerSpace.CookieManager).
void BindCookieManager(host::lua::Binder& b) {
  b.Class<CookieManager>("CookieManager")
      .Static<&CookieManager::sharedCookieManager>("sharedCookieManager")
      .Method<&CookieManager::CreateCookie>("CreateCookie")
      .Method<&CookieManager::WriteSingleCookie>("WriteSingleCookie")
      .Method<&CookieManager::WriteAllCookie>("WriteAllCookie")
      .Method<&CookieManager::GetCookiePath>("GetCookiePath")
      .StaticProperty<&CookieManager::GetState, &RefuseCookieStateWrite>("m_state");
}

}  // namespace orv
