/*
 * Gives tests a Lua state in which tween scripts can run, with helpers to run a chunk, read a
 * number and hand a host object to Lua. SetUp clears the shared host state first and then
 * registers the bindings: math values as globals, scene classes under "host", tween classes as
 * globals again. A failing chunk reports its error as the result of Run, while errors sent to the
 * state's error sink collect in lua_errors.
 */
#pragma once
// A Lua state with the math values, the host scene classes and the tween bindings, on a fresh
// host scene and an empty default tween manager; the frame loop advances the tweens.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/tween_supervise.h"
#include "host/loop/host.h"
#include "host/lua/lua.h"
#include "host/math/math_lua.h"
#include "host/tween/tween_manager.h"

namespace orv {

void BindTweenSupervise(host::lua::Binder& b);
void BindTweenBase(host::lua::Binder& b);
void BindTweenAlpha(host::lua::Binder& b);
void BindTweenPosition(host::lua::Binder& b);
void BindTweenAlphaAndPosManager(host::lua::Binder& b);
void BindTweenFloatEffect(host::lua::Binder& b);
namespace host {
void BindObject(lua::Binder& b);
void BindSceneObject(lua::Binder& b);
void BindComponent(lua::Binder& b);
void BindTransform(lua::Binder& b);
void BindTweenHandles(lua::Binder& b);
}  // namespace host

namespace test {

class TweenLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::tween::TweenManager::Default().Clear();
    host::Host::Reset();
    state_.SetErrorSink([this](std::string_view e) { lua_errors.emplace_back(e); });
    {
      host::lua::Binder g(L());
      host::BindMathValues(g);
    }
    {
      host::lua::Binder h(L(), "host");
      for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                         &host::BindTransform}) {
        bind(h);
      }
    }
    host::lua::Binder e(L());
    for (auto* bind :
         {&BindTweenSupervise, &BindTweenBase, &BindTweenAlpha, &BindTweenPosition,
          &BindTweenAlphaAndPosManager, &BindTweenFloatEffect, &host::BindTweenHandles}) {
      bind(e);
    }
  }
  void TearDown() override {
    host::tween::TweenManager::Default().Clear();
    // The singleton can hold Lua functions that a test registered, so it goes while state_ is
    // still open; members are destroyed only after TearDown.
    TweenSupervise::DestroyInstance();
    host::Host::Reset();
  }

  lua_State* L() { return state_.L(); }
  // Runs code; "" on success, else the error.
  std::string Run(const std::string& code) {
    host::lua::StackGuard guard(L());
    std::string error;
    const bool ok = state_.DoBuffer(code, "=test", &error);
    // Checked for failing chunks too: the message is handed over in error and must not stay on the
    // stack.
    EXPECT_EQ(guard.Delta(), 0) << code;
    return ok ? "" : error;
  }
  // Asks the chunk for one result and pops it again. lua_tonumber gives 0 for nil and booleans, so
  // turn a boolean into a number first, as in "x and 1 or 0".
  double Number(const std::string& expr) {
    host::lua::StackGuard guard(L());
    std::string error;
    EXPECT_TRUE(state_.DoBuffer("return " + expr, "=test", &error, 1)) << error;
    const double v = lua_tonumber(L(), -1);
    lua_pop(L(), 1);
    return v;
  }
  template <typename T>
  void SetGlobal(const char* name, const std::shared_ptr<T>& object) {
    host::lua::PushObject(L(), object);
    lua_setglobal(L(), name);
  }
  static void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) host::Host::Frame(dt);
  }

  host::lua::State state_;
  std::vector<std::string> lua_errors;
};

}  // namespace test
}  // namespace orv
