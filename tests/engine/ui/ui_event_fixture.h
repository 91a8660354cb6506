#pragma once
// The toolkit's event fixture (a canvas on an 800 x 600 screen, an event system, a ray caster and
// scripted touches) plus a Lua state with the host classes and the interface toolkit bound, and
// the engine's log lines (Debugger included) collected.

#include <lua.hpp>

#include <string>

#include "engine/foundation/tween_supervise.h"
#include "engine/log/debugger.h"
#include "engine/ui/ugui_event_listener.h"
#include "host/lua/host_bindings.h"
#include "host/lua/ref.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "host/tween/tween_manager.h"
#include "host/ui/ui_component_types.h"
#include "tests/engine/foundation/log_capture.h"
#include "tests/host/ui/event_fixture.h"

namespace orv {

void BindUGUITool(host::lua::Binder& b);
void BindStaticObjectsCommand(host::lua::Binder& b);
void BindUIRayListen(host::lua::Binder& b);

class UiEventFixture : public host::EventFixture {
 protected:
  void SetUp() override {
    host::EventFixture::SetUp();
    host::RegisterUIComponentTypes();
    Debugger::log = [this](std::string_view text, const LogArgs&) {
      log_capture_.lines.emplace_back(text);
    };
    lua_.SetErrorSink([this](std::string_view text) { lua_errors_.emplace_back(text); });
    {
      host::lua::Binder g(lua_.L());
      host::BindMathValues(g);
    }
    host::lua::Binder h(lua_.L(), "host");
    for (auto* bind :
         {&host::BindObject, &host::BindSceneObject, &host::BindComponent, &host::BindTransform,
          &host::BindRectTransform, &host::BindCanvasRenderer, &host::BindGraphic,
          &host::BindMaskableGraphic, &host::BindImage, &host::BindEvents}) {
      bind(h);
    }
    host::lua::Binder b(lua_.L());
    BindUGUITool(b);
    BindStaticObjectsCommand(b);
    BindUIRayListen(b);
  }
  void TearDown() override {
    host::EventFixture::TearDown();
    host::tween::TweenManager::Default().Clear();
  }

  // Runs a chunk; a Lua error fails the test.
  void Run(const std::string& code) {
    host::lua::StackGuard guard(lua_.L());
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
    EXPECT_EQ(guard.Delta(), 0);
  }
  // The global Lua function `name`.
  host::lua::FunctionRef Fn(const std::string& name) {
    lua_getglobal(lua_.L(), name.c_str());
    auto fn = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return fn;
  }
  template <typename T>
  void SetGlobal(const std::string& name, const T& value) {
    host::lua::Stack<T>::Push(lua_.L(), value);
    lua_setglobal(lua_.L(), name.c_str());
  }
  std::string Eval(const std::string& expr) {
    host::lua::StackGuard guard(lua_.L());
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer("__r = tostring(" + expr + ")", "=test", &error)) << error;
    lua_getglobal(lua_.L(), "__r");
    std::string out = lua_tostring(lua_.L(), -1) ? lua_tostring(lua_.L(), -1) : "";
    lua_pop(lua_.L(), 1);
    return out;
  }

  // An image of `size` at `pos` (canvas units from the centre) with a listener.
  std::shared_ptr<UGUIEventListener> Listener(const std::string& name,
                                              const host::Vector2& pos = {0, 0},
                                              const host::Vector2& size = {100, 100}) {
    auto img = Add<host::Image>(name, size);
    RectOf(*img)->SetAnchoredPosition(pos);
    return UGUIEventListener::Get(img->gameObject());
  }

  test::LogCapture log_capture_;
  std::vector<std::string> lua_errors_;
  host::lua::State lua_;
};

}  // namespace orv
