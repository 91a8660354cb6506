/*
 * Drives the cookie manager through its Lua binding, as a script would: get the shared instance,
 * create a table, save it, drop it and load it from disk. The manager works on the state given to
 * SetState, so that call comes before the script runs.
 */
#include "engine/core/cookie_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/key_settings.h"
#include "host/lua/binder.h"
#include "host/lua/state.h"
#include "tests/support/temp_dir.h"

namespace orv {

// Declared outside the unnamed namespace; inside it, this would name a different function that is
// never defined.
void BindCookieManager(host::lua::Binder& b);

namespace {

TEST(CookieManagerLua, ScriptsCreateWriteAndReadCookies) {
  test::TempDir dir;
  KeySettings::SetCookieKey(0x0BADC0DE);
  host::lua::State lua;
  {
    host::lua::Binder b(lua.L(), "CookieManagerSpace");
    BindCookieManager(b);
  }
  CookieManager::SetState(lua.L());
  // Drops any instance left by an earlier test, so the script starts with a new one.
  CookieManager::DestroySharedCookieManager();
  const std::string d = dir.str() + "/c/";
  std::string error;
  // The folder is pasted between Lua quotes. The script clears Cookies.player before the second
  // load, so the final name can only come from the file.
  const std::string script = R"(
    local CookieManager = CookieManagerSpace.CookieManager
    assert(_G.CookieManager == nil)
    local m = CookieManager.sharedCookieManager()
    assert(m == CookieManager.sharedCookieManager())
    assert(type(CookieManager.m_state) == "userdata" and CookieManager.m_state == CookieManager.m_state)
    assert(not pcall(function() CookieManager.m_state = CookieManager.m_state end),
           "m_state cannot be set from Lua")
    assert(m:CreateCookie("Player", ")" +
                             d + R"("))
    Cookies.player.name = "Ada"
    Cookies.player.f = print          -- refused: functions cannot be saved
    assert(Cookies.player.f == nil)
    m:WriteSingleCookie("Player", "player", ")" +
                             d + R"(")
    Cookies.player = nil
    assert(m:CreateCookie("player", ")" +
                             d + R"("))
    result = Cookies.player.name
    path = m:GetCookiePath()
  )";
  ASSERT_TRUE(lua.DoBuffer(script, "cookie_test", &error)) << error;
  lua_getglobal(lua.L(), "result");
  EXPECT_STREQ(lua_tostring(lua.L(), -1), "Ada");
  lua_getglobal(lua.L(), "path");
  EXPECT_TRUE(std::string(lua_tostring(lua.L(), -1)).ends_with("/cookies/"));
  lua_pop(lua.L(), 2);
  EXPECT_TRUE(std::filesystem::exists(d + "player.cfg"));
  EXPECT_EQ(lua_gettop(lua.L()), 0);
  // The instance and the state pointer are released while the Lua state still exists; it closes at
  // the end of the test.
  CookieManager::DestroySharedCookieManager();
  CookieManager::SetState(nullptr);
  KeySettings::Reset();
}

}  // namespace
}  // namespace orv
