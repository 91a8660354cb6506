#pragma once
// A Lua state for binding tests: runs chunks and reads expressions back as text, with gtest
// failures carrying the Lua error.

#include <string>

#include "host/lua/state.h"

namespace orv::test {

class LuaTestState : public host::lua::State {
 public:
  // Runs `code` as chunk "=test"; a Lua error fails the test with its message.
  void Run(const std::string& code);
  // tostring(expr) evaluated as chunk "=test" ("" when that is not a string).
  std::string Eval(const std::string& expr);
};

}  // namespace orv::test
