#pragma once
// The rich-text fixture with a Lua state that knows the widget and its bases (and UGUITool),
// the rich text pushed as the global "rich", a font hook left empty, the component types
// registered, and a camera helper: a 1024 x 1024 screen seen by an orthographic camera tagged
// "UICamera" whose screen points are world points (the widget sits at the world origin, so its
// local points are screen points).

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ugui_res_common.h"
#include "engine/ui/ui_widget_types.h"
#include "engine/ui_lists/list_component_types.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/ref.h"
#include "host/lua/stack.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "host/render/camera.h"
#include "host/screen/screen.h"
#include "host/ui/event_data.h"
#include "host/ui/ui_component_types.h"
#include "tests/engine/ui_lists/rich_text_fixture.h"

namespace orv {
void BindUGUITool(host::lua::Binder& b);
void BindUGUISprite(host::lua::Binder& b);
void BindUGUIRichText(host::lua::Binder& b);
}  // namespace orv

namespace orv::test {

class RichTextLuaFixture : public RichTextFixture {
 protected:
  void SetUp() override {
    RichTextFixture::SetUp();
    UGUIResCommon::DestroyInstance();
    host::RegisterUIComponentTypes();
    RegisterUIWidgetTypes();
    RegisterListComponentTypes();
    host::Screen::SetResolution(1024, 1024, false);
    {
      host::lua::Binder g(lua_.L());
      host::BindMathValues(g);
    }
    host::lua::Binder h(lua_.L(), "host");
    for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                       &host::BindTransform, &host::BindRectTransform, &host::BindCanvasRenderer,
                       &host::BindGraphic, &host::BindMaskableGraphic, &host::BindImage}) {
      bind(h);
    }
    host::lua::Binder b(lua_.L());
    for (auto* bind : {&BindUGUITool, &BindUGUISprite, &BindUGUIRichText}) bind(b);
    host::lua::Stack<std::shared_ptr<UGUIRichText>>::Push(lua_.L(), rich);
    lua_setglobal(lua_.L(), "rich");
  }
  void TearDown() override {
    UGUIResCommon::DestroyInstance();
    host::Screen::Reset();
    RichTextFixture::TearDown();
  }

  void Run(const std::string& code) {
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
  }
  template <typename T>
  T Global(const std::string& name) {
    lua_getglobal(lua_.L(), name.c_str());
    T v = host::lua::Stack<T>::Get(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return v;
  }
  host::lua::FunctionRef Function(const std::string& name) {
    lua_getglobal(lua_.L(), name.c_str());
    auto fn = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return fn;
  }

  void AddCamera() {
    auto go = host::SceneObject::Create("cam");
    go->SetTag("UICamera");
    go->transform()->SetPosition({512, 512, -10});
    auto cam = go->AddComponent<host::Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(512);
  }
  // A click at the widget's local point (x, y), delivered to the widget.
  void Click(float x, float y) {
    host::PointerEventData data(nullptr);
    data.position = {x, y};
    rich->OnPointerClick(data);
  }
  static void Frame() { host::Host::Frame(0.05); }

  host::lua::State lua_;
};

}  // namespace orv::test
