/*
 * Runs Lua text through RunChunk and checks the results, the error text and the stack depth left
 * behind. The options choose the result count, environment, accepted chunk mode, traceback and
 * budget. On failure the depth must be the same as before the call, whether the text failed to
 * load or to run.
 */
#include "host/lua/chunk.h"

#include <string>

#include <gtest/gtest.h>

#include "host/lua/state.h"

namespace orv::host::lua {
namespace {

class ChunkTest : public ::testing::Test {
 protected:
  State state;
  lua_State* L = state.L();
};

TEST_F(ChunkTest, RunsWithTheGlobalsOrAnEnvironmentAndLeavesOnlyTheResultsAskedFor) {
  std::string error;
  const int top = lua_gettop(L);
  ASSERT_TRUE(RunChunk(L, "g = 1 return 2, 3", "=t", {.nresults = LUA_MULTRET}, &error)) << error;
  ASSERT_EQ(lua_gettop(L), top + 2);
  EXPECT_EQ(lua_tointeger(L, -1), 3);
  lua_settop(L, top);
  lua_getglobal(L, "g");
  EXPECT_EQ(lua_tointeger(L, -1), 1);
  lua_pop(L, 1);

  lua_newtable(L);
  // Index -1 names the table just pushed. No results are asked for, so only that table remains,
  // and g reads as nil inside it.
  ASSERT_TRUE(RunChunk(L, "e = g", "=t", {.env_index = -1}, &error)) << error;
  EXPECT_EQ(lua_gettop(L), top + 1);
  lua_getfield(L, -1, "e");
  EXPECT_TRUE(lua_isnil(L, -1));  // the globals are out of reach
  lua_settop(L, top);
}

TEST_F(ChunkTest, ErrorsComeWithOrWithoutTracebackAndLeaveTheStack) {
  struct Case {
    const char* text;
    ChunkOptions options;
    const char* message;
    bool traceback;
  };
  SandboxBudget budget{.instructions = 1000, .too_long = "too long"};
  // Text that fails to load has no traceback even with the option left on, since nothing was
  // running yet. The row starting with an escape byte looks like a precompiled chunk, which mode
  // "t" refuses. The endless loop ends only because of its budget of 1000 instructions.
  const Case cases[] = {
      {"error('boom')", {}, "boom", true},
      {"error('boom')", {.traceback = false}, "boom", false},
      {"x = ", {}, "unexpected symbol", false},
      {"\x1bLJ", {.mode = "t"}, "wrong mode", false},
      {"while true do end", {.budget = &budget, .traceback = false}, "too long", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int top = lua_gettop(L);
    std::string error;
    EXPECT_FALSE(RunChunk(L, c.text, "=t", c.options, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.find("stack traceback:") != std::string::npos, c.traceback) << error;
    EXPECT_EQ(lua_gettop(L), top);
  }
}

}  // namespace
}  // namespace orv::host::lua
