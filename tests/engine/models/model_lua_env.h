#pragma once
// The model world with the engine's Lua state holding the whole binding list, for scripts that
// drive models and what hangs off them.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/lua_binder.h"
#include "engine/core/lua_script_mgr.h"
#include "host/lua/lua.h"
#include "tests/engine/models/model_env.h"
#include "tests/engine/resources/lua_res_env.h"

namespace orv::test {

class ModelLuaEnv : public ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    LuaScriptMgr::DestroyInstance();
    L_ = LuaScriptMgr::Instance().L();
    RegisterBindingList(L_);
  }
  void TearDown() override {
    LuaScriptMgr::DestroyInstance();
    LuaBinder::Reset();
    ModelEnv::TearDown();
  }
  ::testing::AssertionResult Run(const std::string& code) {
    std::string error;
    if (LuaScriptMgr::Instance().state().DoBuffer(code, "test", &error))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
  }
  lua_State* L_ = nullptr;
};

}  // namespace orv::test
