/*
 * Runs text through RunSandboxedText on a plain Lua state and checks its limits. A chunk sees only
 * the environment table it is given, must be source text, and stops with the budget's own message
 * when it spends its instructions or memory. Runs may nest, and an inner run must not lift the
 * limits of the outer one.
 */
#include "host/lua/sandbox.h"

#include <string>

#include <gtest/gtest.h>

namespace orv::host::lua {
namespace {

class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
  }
  void TearDown() override { lua_close(L); }

  // Runs `text` with an empty environment; the environment stays on the stack.
  bool Run(const std::string& text, const SandboxBudget& budget, std::string* error) {
    lua_newtable(L);
    const int top = lua_gettop(L);
    // The environment is passed by its absolute index, and the call must leave it on top so that
    // tests can read what the chunk wrote.
    const bool ok = RunSandboxedText(L, text, "=t", top, budget, error);
    EXPECT_EQ(lua_gettop(L), top);
    return ok;
  }

  lua_State* L = nullptr;
};

TEST_F(SandboxTest, RunsInTheGivenEnvironmentOnly) {
  SandboxBudget budget;
  budget.instructions = 1000;
  std::string error;
  ASSERT_TRUE(Run("x = 5", budget, &error)) << error;
  lua_getfield(L, -1, "x");
  EXPECT_EQ(lua_tointeger(L, -1), 5);
  lua_getfield(L, LUA_GLOBALSINDEX, "x");
  EXPECT_TRUE(lua_isnil(L, -1));

  // print exists among the globals but not in the empty environment, so the call hits nil and the
  // error names it.
  EXPECT_FALSE(Run("print('hi')", budget, &error));
  EXPECT_NE(error.find("print"), std::string::npos) << error;
}

TEST_F(SandboxTest, RefusesPrecompiledChunks) {
  std::string error;
  // The length is given explicitly, so the string is exactly these four bytes. The leading escape
  // byte marks a precompiled chunk.
  EXPECT_FALSE(Run(std::string("\x1bLJ\x02", 4), SandboxBudget{100}, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SandboxTest, StopsWhenTheBudgetIsSpent) {
  SandboxBudget budget;
  budget.instructions = 10000;
  budget.too_long = "runs too long";
  std::string error;
  EXPECT_FALSE(Run("while true do end", budget, &error));
  EXPECT_NE(error.find("runs too long"), std::string::npos) << error;

  // The instruction limit is raised far enough that the growing table reaches the 1024 KB headroom
  // first.
  budget.instructions = 100000000;
  budget.memory_headroom_kb = 1024;
  budget.too_big = "too much memory";
  EXPECT_FALSE(Run("local t = {} for i = 1, 1e8 do t[i] = {} end", budget, &error));
  EXPECT_NE(error.find("too much memory"), std::string::npos) << error;
}

TEST_F(SandboxTest, NestedRunKeepsTheOuterBudget) {
  // The inner run is started from a C function the outer chunk calls.
  lua_pushcfunction(L, [](lua_State* S) -> int {
    lua_newtable(S);
    std::string error;
    SandboxBudget inner;
    inner.instructions = 1000;
    // The boolean lies above the inner environment, and returning 1 hands only that top value to
    // the outer chunk.
    lua_pushboolean(S, RunSandboxedText(S, "y = 1", "=inner", lua_gettop(S), inner, &error));
    return 1;
  });
  lua_setfield(L, LUA_GLOBALSINDEX, "inner");
  // The outer chunk cannot see the globals, so inner has to be copied into its environment.
  lua_newtable(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "inner");
  lua_setfield(L, -2, "inner");
  SandboxBudget outer;
  outer.instructions = 5000;
  outer.too_long = "outer too long";
  std::string error;
  EXPECT_FALSE(RunSandboxedText(L, "ok = inner() while true do end", "=outer", lua_gettop(L), outer,
                                &error));
  EXPECT_NE(error.find("outer too long"), std::string::npos) << error;
  // A true ok shows that the inner run finished normally, so the stop came later, from the outer
  // budget in the loop.
  lua_getfield(L, -1, "ok");
  EXPECT_TRUE(lua_toboolean(L, -1));
}

}  // namespace
}  // namespace orv::host::lua
