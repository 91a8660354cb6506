// Bit from Lua: results as decimal text, refused text as a Lua error; and the script loader's
// start registering the global.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/lua_loader.h"
#include "engine/core/lua_script_mgr.h"
#include "host/lua/lua.h"

namespace orv {

void BindBit(host::lua::Binder& b);

namespace {

std::string RunLua(lua_State* L, const std::string& code) {
  host::lua::StackGuard guard(L);
  std::string error;
  bool ok =
      luaL_loadbuffer(L, code.data(), code.size(), "=test") == 0 && lua_pcall(L, 0, 0, 0) == 0;
  if (!ok) {
    error = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  EXPECT_EQ(guard.Delta(), 0);
  return error;
}

class BitLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::lua::Binder b(state_.L());
    BindBit(b);
  }
  host::lua::State state_;
};

TEST_F(BitLuaTest, OperationsAnswerDecimalText) {
  EXPECT_EQ(RunLua(state_.L(), R"(
    assert(Bit.bnot("0") == "-1")
    assert(Bit.band("12", "10") == "8")
    assert(Bit.bor("12", "3") == "15")
    assert(Bit.bxor("-1", "9223372036854775807") == "-9223372036854775808")
    assert(Bit.lshift("1", "63") == "-9223372036854775808")
    assert(Bit.lshift("1", "64") == "1")             -- count taken modulo 64
    assert(Bit.rshift("-16", "2") == "-4")           -- the sign bit is copied
    assert(Bit.band(6, 3) == "2")                    -- numbers arrive as their text
  )"),
            "");
}

TEST_F(BitLuaTest, RefusedTextRaisesALuaError) {
  struct Case {
    const char* code;
    const char* op;
  } cases[] = {
      {"Bit.bnot('abc')", "bnot"},
      {"Bit.band('1', '9223372036854775808')", "band"},  // beyond 64 bits
      {"Bit.bor('1.5', '1')", "bor"},
      {"Bit.bxor('', '1')", "bxor"},
      {"Bit.lshift('1', 'x')", "lshift"},
      {"Bit.rshift('1', '4294967296')", "rshift"},  // count beyond 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::string error = RunLua(state_.L(), c.code);
    EXPECT_NE(error.find(c.op), std::string::npos) << error;
    EXPECT_NE(error.find("not a decimal integer"), std::string::npos) << error;
  }
  // A table is refused by the conversion itself, also as a Lua error.
  EXPECT_FALSE(RunLua(state_.L(), "Bit.bnot({})").empty());
}

TEST(LuaLoaderStart, RegistersTheBitGlobal) {
  LuaScriptMgr::DestroyInstance();
  lua_State* L = LuaScriptMgr::Instance().L();
  lua_getglobal(L, "Bit");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  // The state's start looks up the game's traceback function.
  ASSERT_EQ(RunLua(L, "function traceback(e) return e end"), "");
  LuaLoader loader;
  loader.Start();
  EXPECT_EQ(RunLua(L, "assert(Bit.bor('1', '2') == '3')"), "");
  LuaScriptMgr::DestroyInstance();
}

}  // namespace
}  // namespace orv
