/*
 * Runs script text received as a reply inside a restricted Lua environment and reads the values it
 * leaves in MobileTable. One test covers what a reply may do and how values are converted; the
 * other feeds it texts that must be refused with an error and an unchanged stack.
 */
#include "engine/updater/mobile_table.h"

#include <gtest/gtest.h>

#include "host/lua/state.h"

namespace orv {
namespace {

TEST(MobileTable, RunsRepliesInTheirOwnEnvironment) {
  host::lua::State lua;
  lua_State* L = lua.L();
  std::string error;
  ASSERT_TRUE(lua.DoBuffer("MobileTable = { stale = 1 }", "setup", &error)) << error;
  int top = lua_gettop(L);
  ASSERT_TRUE(MobileTable::Run(L,
                               "local v = tonumber('41') + 1\n"
                               "MobileTable.remote_version = v\n"
                               "MobileTable.res_root = string.format('%s/', 'http://r')\n"
                               "MobileTable.n = '12'\n",
                               &error))
      << error;
  // '41' becomes 41 through tonumber, and adding 1 gives 42. The next line reads the string '12'
  // as the integer 12.
  EXPECT_EQ(MobileTable::GetInt(L, "remote_version"), 42);
  EXPECT_EQ(MobileTable::GetInt(L, "n"), 12);
  // A missing key reads as 0 through GetInt, while GetString reports it as nullopt.
  EXPECT_EQ(MobileTable::GetInt(L, "stale"), 0);  // emptied first
  EXPECT_EQ(MobileTable::GetString(L, "res_root"), "http://r/");
  EXPECT_EQ(MobileTable::GetString(L, "missing"), std::nullopt);
  EXPECT_EQ(lua_gettop(L), top);
}

TEST(MobileTable, RefusesAnythingOutsideItsEnvironment) {
  host::lua::State lua;
  lua_State* L = lua.L();
  const char* refused[] = {
      "os.execute('true')",
      "io.open('/etc/passwd')",
      "require('x')",
      "loadstring('return 1')()",
      "load('return 1')",
      "debug.getinfo(1)",
      "ffi.cdef('int x;')",
      "setfenv(1, _G)",
      "getmetatable('').__index.x = 1 string.rep = nil print('x')",
      "while true do end",
      // Grows the heap far past its ceiling in few instructions.
      "local t = {} for i = 1, 64 do t[i] = string.rep('x', 1048576) .. i end",
      "\x1bLJ binary chunk",
      "MobileTable.x = ",
  };
  // The texts share one Lua state, so a refused endless loop or memory hog must also leave that
  // state usable for the next text.
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    std::string error;
    int top = lua_gettop(L);
    EXPECT_FALSE(MobileTable::Run(L, text, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(lua_gettop(L), top);
  }
  // The game's own libraries are untouched by a reply that rewrites its copies.
  std::string error;
  ASSERT_TRUE(MobileTable::Run(L, "string.rep = nil math.floor = nil", &error)) << error;
  ASSERT_TRUE(lua.DoBuffer("assert(string.rep and math.floor)", "check", &error)) << error;
}

}  // namespace
}  // namespace orv
