// The widgets of this folder as the scripts reach them: the bindings and the toolkit's
// get-or-add entries and component codes.
#include <gtest/gtest.h>

#include "engine/ui/component_type.h"
#include "engine/ui/mesh_cleanly_effect.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_input.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui/ugui_widget.h"
#include "engine/ui/ui_depth.h"
#include "engine/ui/ui_ray_listen.h"
#include "host/ui/canvas.h"
#include "host/ui/image.h"
#include "tests/engine/ui/ui_event_fixture.h"

namespace orv {

// Declared here by hand, outside the unnamed namespace, so that the names link to the definitions
// in orv.
void BindUGUIButton(host::lua::Binder& b);
void BindUGUIInput(host::lua::Binder& b);
void BindUGUIWidget(host::lua::Binder& b);
void BindUIDepth(host::lua::Binder& b);
void BindMeshCleanlyEffect(host::lua::Binder& b);

namespace {

using P = PluginStaticFunction;

// Registers the bindings anew for each test and clears the class-wide state of the inputs on both
// sides, so that no test sees another's selection.
class ControlsLuaTest : public UiEventFixture {
 protected:
  void SetUp() override {
    UiEventFixture::SetUp();
    UGUIInput::ResetClassState();
    // The host controls are bound under the name "host". The second binder has no such name, and
    // the scripts below reach UGUIInput as a global.
    host::lua::Binder h(lua_.L(), "host");
    host::BindControls(h);
    host::lua::Binder b(lua_.L());
    for (auto* bind :
         {&BindUGUIButton, &BindUGUIInput, &BindUGUIWidget, &BindUIDepth, &BindMeshCleanlyEffect})
      bind(b);
  }
  void TearDown() override {
    // The first test leaves an input selected in a static, which must be dropped before the base
    // fixture takes its world down.
    UGUIInput::ResetClassState();
    UiEventFixture::TearDown();
  }
};

// Sets everything from one Lua chunk and then reads the results mostly from C++, so a binding that
// only talks to itself would not pass.
TEST_F(ControlsLuaTest, ScriptsDriveButtonInputWidgetAndDepth) {
  auto button = Add<UGUISprite>("b")->sceneObject()->AddComponent<UGUIButton>();
  auto input = Add<host::Image>("i")->sceneObject()->AddComponent<UGUIInput>();
  auto widget = Add<host::Image>("w")->sceneObject()->AddComponent<UGUIWidget>();
  auto depth = Add<host::Image>("d")->sceneObject()->AddComponent<UIDepth>();
  // Sits on the button's own object, next to the sprite.
  auto clean = button->sceneObject()->AddComponent<MeshCleanlyEffect>();
  SetGlobal("button", button);
  SetGlobal("input", input);
  SetGlobal("widget", widget);
  SetGlobal("depth", depth);
  SetGlobal("clean", clean);
  Run("hits = 0 button:BindOnClickEvent(function() hits = hits + 1 end) "
      "button:SetClickInterval(0.5) button.hover = Color.New(1, 0, 0, 1) "
      "button:SetButtonLabelFontSize(20) "
      "input.Value = 'abc' UGUIInput.selection = input "
      "widget:SetDepth(9) depth:SetDepth(4) clean.IsClear = true");
  EXPECT_EQ(button->ClickInterval, 0.5f);
  // The script wrote `hover`, and the value arrives in the normal colour of the button's colour
  // block.
  EXPECT_EQ(button->colors().normalColor, (host::Color{1, 0, 0, 1}));
  // Invokes the event directly, without a pointer, which is enough to run the Lua closure and
  // raise `hits`.
  button->onClick().Invoke();
  EXPECT_EQ(Eval("hits"), "1");
  EXPECT_EQ(input->Value(), "abc");
  EXPECT_EQ(UGUIInput::selection(), input);
  // This was the first selection since the reset, so there is no earlier input to remember.
  EXPECT_EQ(Eval("UGUIInput.lastSelected == nil"), "true");
  // With no widget above it, the root depth is the widget's own, and both read 9.
  EXPECT_EQ(Eval("widget:GetDepth() .. ',' .. widget:GetRootDepth()"), "9,9");
  // UIDepth does not keep the depth to itself: it shows up as the sorting order of a Canvas on the
  // same object.
  EXPECT_EQ(depth->GetComponent<host::Canvas>()->sortingOrder(), 4);
  EXPECT_TRUE(clean->IsClear);
  // Catches an error in a script that the value checks above would not show.
  EXPECT_TRUE(lua_errors_.empty());
}

// Asks each entry twice to see that the second call returns the first component, then goes through
// the numeric codes for creating and for looking up.
TEST_F(ControlsLuaTest, ToolkitEntriesGetOrAddAndLookUpByCode) {
  auto go = Add<host::Image>("o")->gameObject();
  auto w = P::AddWidget(go);
  ASSERT_TRUE(w);
  EXPECT_EQ(P::AddWidget(go), w);
  EXPECT_EQ(P::GetWidget(go), w);
  // The plain getter does not add: an object without a widget answers null.
  EXPECT_EQ(P::GetWidget(Add<host::Image>("none")->gameObject()), nullptr);
  auto d = P::AddUIDepth(go);
  EXPECT_EQ(P::AddUIDepth(go), d);
  auto c = P::AddCleanlyEffect(go);
  EXPECT_EQ(P::AddCleanlyEffect(go), c);

  auto holder = host::SceneObject::Create("holder");
  holder->AddComponent<host::RectTransform>();
  // Creating and looking up use two separate enums, ComponentType here and CanGetCompTypes below,
  // so a code of one should not be passed as the other without care.
  auto made = UGUITool::CreateUIComponent("btn", static_cast<int>(ComponentType::BUTTON), holder);
  // The result comes back as a base pointer, and the cast proves which component was really made.
  auto button = std::dynamic_pointer_cast<UGUIButton>(made);
  ASSERT_TRUE(button);
  EXPECT_EQ(P::GetComponentEx(button->gameObject(), static_cast<int>(CanGetCompTypes::BUTTON)),
            made);
  EXPECT_EQ(
      UGUITool::CreateUIComponent("input", static_cast<int>(CanGetCompTypes::UGUIINPUT), holder),
      nullptr);
  // The call above returned null, yet its object exists under the holder. The last two arguments
  // search from the front and take in inactive objects.
  auto input_go = P::GetChild(holder, "input", false, true);
  ASSERT_TRUE(input_go);
  // Added by hand, so that the lookup by code has something to find.
  auto input = input_go->AddComponent<UGUIInput>();
  EXPECT_EQ(P::GetComponentEx(input_go, static_cast<int>(CanGetCompTypes::UGUIINPUT)), input);

  // The button form of ExpandEventArea enlarges the button's own hit area.
  UGUITool::ExpandEventArea(button->gameObject(), 2.0f, true, button);
  // The enlarged area is a UIRayListen that has become the button's target graphic.
  EXPECT_TRUE(std::dynamic_pointer_cast<UIRayListen>(button->targetGraphic()));
}

}  // namespace
}  // namespace orv
