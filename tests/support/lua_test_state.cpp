/*
 * Runs Lua chunks through the base state's DoBuffer and reports errors to gtest.
 */
#include "tests/support/lua_test_state.h"

#include <gtest/gtest.h>

namespace orv::test {

void LuaTestState::Run(const std::string& code) {
  std::string error;
  ASSERT_TRUE(DoBuffer(code, "=test", &error)) << error;
}

std::string LuaTestState::Eval(const std::string& expr) {
  std::string error;
  EXPECT_TRUE(DoBuffer("return tostring(" + expr + ")", "=test", &error, 1)) << error;
  const char* s = lua_tostring(L(), -1);
  // Copied before the pop, after which Lua may free the string.
  std::string out = s ? s : "";
  lua_pop(L(), 1);
  return out;
}

}  // namespace orv::test
