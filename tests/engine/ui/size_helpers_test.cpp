// The content size fitter, the parent size follow, the toggle and the slider widgets.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "engine/ui/c_size_fitter.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_size_follow.h"
#include "engine/ui/ugui_slider.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_toggle.h"
#include "engine/ui/ugui_tool.h"
#include "host/lua/ref.h"
#include "host/lua/state.h"
#include "host/ui/layout_element.h"
#include "host/ui/rect_transform.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {
namespace {

using host::DrivenTransformProperties::SizeDeltaX;
using host::DrivenTransformProperties::SizeDeltaY;

// The Lua state is a member, so each test starts with a fresh one, and it outlives the test body
// and the teardown. parent_ stays null until ChildLabel() is called.
class SizeHelpersTest : public test::UiWidgetFixture {
 protected:
  // The result is a plain pointer that owns nothing, so use it only while the component's object
  // lives.
  static host::RectTransform* RectOf(const host::Component& c) {
    return host::RectTransform::Of(c.transform().get());
  }
  // A parent rect under the canvas with a child label of preferred size 100 x 30.
  std::shared_ptr<UGUILabel> ChildLabel() {
    // The parent starts at 10 x 10, which matches neither the child nor the child plus offsets, so
    // a followed size can't be mistaken for the starting one.
    parent_ = UGUITool::AddChild(canvas_root_, "panel");
    parent_->SetSizeDelta({10, 10});
    auto go = host::SceneObject::Create("text");
    go->transform()->SetParent(parent_, false);
    auto label = go->AddComponent<UGUILabel>();
    label->Setcontent("sized by its element");
    auto element = PluginStaticFunction::SetLayoutElement(go);
    element->SetPreferredWidth(100);
    element->SetPreferredHeight(30);
    // The text has a size of its own; the element gets priority 2 so that its 100 x 30 is what the
    // layout reads.
    element->SetLayoutPriority(2);
    return label;
  }
  // A Lua function that counts its calls in the global `calls` and keeps its last argument.
  host::lua::FunctionRef Counter() {
    // Running the chunk also sets calls back to 0, so Counter() starts a new count. EXPECT is used
    // here because ASSERT works only in functions that return void.
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer("calls = 0; function counter(a) calls = calls + 1; last = a end",
                              "=test", &error))
        << error;
    lua_getglobal(lua_.L(), "counter");
    auto fn = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    // Balances the push by lua_getglobal; the reference keeps the function reachable from here on.
    lua_pop(lua_.L(), 1);
    return fn;
  }
  int Calls() {
    // Before Counter() has run the global is nil, which lua_tointeger reads as 0.
    lua_getglobal(lua_.L(), "calls");
    const int n = static_cast<int>(lua_tointeger(lua_.L(), -1));
    lua_pop(lua_.L(), 1);
    return n;
  }
  // Looks at direct children, not deeper ones, and skips those that are destroyed but still
  // listed.
  int ChildrenNamed(const host::SceneObject& go, const std::string& name) const {
    int n = 0;
    for (const auto& child : go.transform()->children())
      if (host::Alive(child) && child->name() == name) ++n;
    return n;
  }

  std::shared_ptr<host::RectTransform> parent_;
  host::lua::State lua_;
};

TEST_F(SizeHelpersTest, ParentFollowsItsFittedChildPlusOffsetsAfterALayoutPass) {
  auto label = ChildLabel();
  auto fitter = UGUITool::AddLayoutSizeFitter(label->gameObject());
  // Adding a second time hands back the component already there, so callers need not check first.
  // The follow below keeps the same rule.
  EXPECT_EQ(UGUITool::AddLayoutSizeFitter(label->gameObject()), fitter);
  auto follow = PluginStaticFunction::AddParentSizeFollow(label->gameObject());
  EXPECT_EQ(PluginStaticFunction::AddParentSizeFollow(label->gameObject()), follow);
  label->SetHorizontalFitter(true);
  label->SetVerticalFitter(true);
  follow->SetOffsetX(20);
  follow->SetOffsetY(10);
  Frame();
  EXPECT_EQ(RectOf(*label)->sizeDelta(), host::Vector2(100, 30));
  // Child size plus offset on each axis: 100 + 20 and 30 + 10.
  EXPECT_EQ(parent_->sizeDelta(), host::Vector2(120, 40));
  // There are two drivers in the chain: the fitter owns the label's size, and the follow owns the
  // parent's.
  EXPECT_EQ(parent_->drivenByObject(), follow.get());
  EXPECT_EQ(parent_->drivenProperties(), SizeDeltaX | SizeDeltaY);
  EXPECT_EQ(RectOf(*label)->drivenByObject(), fitter.get());

  // A new offset is followed at the next pass; one switch off leaves that axis alone.
  follow->SetOffsetX(4);
  fitter->SetVerticalScaling(false);
  Frame();
  // The width is 100 + 4. The height keeps the 40 of the earlier pass: a switched-off axis is no
  // longer driven, but it is not reset either.
  EXPECT_EQ(parent_->sizeDelta(), host::Vector2(104, 40));
  EXPECT_EQ(parent_->drivenProperties(), SizeDeltaX);
}

TEST_F(SizeHelpersTest, FitterFitsAtOnceEvenForAnUnchangedSwitch) {
  auto label = ChildLabel();
  auto fitter = PluginStaticFunction::AddCSizeFitter(label->gameObject());
  // There is no Frame() in this test; the setter itself has to resize the rect.
  fitter->SetHorizontalScaling(true);
  EXPECT_FLOAT_EQ(RectOf(*label)->sizeDelta().x, 100);
  EXPECT_EQ(RectOf(*label)->drivenProperties(), SizeDeltaX);

  label->GetComponent<host::LayoutElement>()->SetPreferredWidth(140);
  // The switch is already on, yet setting it again must refit, since this is how a changed
  // preferred width gets applied without a layout pass.
  fitter->SetHorizontalScaling(true);
  EXPECT_FLOAT_EQ(RectOf(*label)->sizeDelta().x, 140) << "no frame needed";

  // Switched off it records no driven axis; disabled it gives them all back.
  fitter->SetVerticalScaling(true);
  EXPECT_EQ(RectOf(*label)->drivenProperties(), SizeDeltaX | SizeDeltaY);
  fitter->SetHorizontalScaling(false);
  EXPECT_EQ(RectOf(*label)->drivenProperties(), 0) << "the horizontal step clears the tracker";
  // The vertical switch was never turned off, but its axis was dropped with the horizontal one.
  // Setting it again puts just the height back under the fitter.
  fitter->SetVerticalScaling(true);
  EXPECT_EQ(RectOf(*label)->drivenProperties(), SizeDeltaY);
  fitter->SetEnabled(false);
  EXPECT_EQ(RectOf(*label)->drivenProperties(), 0);
  EXPECT_FALSE(fitter->IsActive());
}

// The follow needs both a fitter on its own object and a parent rect. The first half leaves out
// the fitter, the second the parent.
TEST_F(SizeHelpersTest, FollowDrivesNothingWithoutAFitterOrAParent) {
  auto label = ChildLabel();
  auto follow = PluginStaticFunction::AddParentSizeFollow(label->gameObject());
  follow->SetOffsetX(20);
  Frame();
  EXPECT_EQ(parent_->sizeDelta(), host::Vector2(10, 10));
  EXPECT_TRUE(follow->tracker().empty());

  auto lone = host::SceneObject::Create("lone");
  lone->AddComponent<host::RectTransform>();
  PluginStaticFunction::AddCSizeFitter(lone)->SetHorizontalScaling(true);
  auto orphan = PluginStaticFunction::AddParentSizeFollow(lone);
  // The lone object is under no canvas, so the two layout steps are called by hand. It does have a
  // fitter, which leaves the missing parent as the reason for the empty tracker.
  orphan->SetLayoutHorizontal();
  orphan->SetLayoutVertical();
  EXPECT_TRUE(orphan->tracker().empty());
}

TEST_F(SizeHelpersTest, EachToggleBindingAddsAListener) {
  auto go = host::SceneObject::Create("toggle");
  go->transform()->SetParent(canvas_root_->transform(), false);
  // Type number 7 yields a UGUIToggle; the lookup below uses the same number to find it again.
  auto toggle =
      std::dynamic_pointer_cast<UGUIToggle>(PluginStaticFunction::AddComponentExtend(go, 7));
  ASSERT_TRUE(toggle);
  EXPECT_EQ(PluginStaticFunction::GetComponentEx(go, 7), toggle);
  auto fn = Counter();
  toggle->SetToggleCheckCallBack(fn);
  toggle->SetToggleCheckCallBack(fn);
  toggle->SetIsOn(true);
  EXPECT_EQ(Calls(), 2) << "two bindings, two calls per change";
  // The Lua function receives the new state as its argument, here true.
  lua_getglobal(lua_.L(), "last");
  EXPECT_TRUE(lua_toboolean(lua_.L(), -1));
  lua_pop(lua_.L(), 1);

  // Destroying the toggle releases its function.
  host::Object::DestroyImmediate(go);
  // This is the test's own handle, and it reads as unset too, so a function given to a toggle
  // can't be called through it once the toggle is gone.
  EXPECT_FALSE(fn.IsSet());

  // A null function leaves the listeners without a Lua call.
  auto other = Widget<UGUIToggle>("other");
  other->SetToggleCheckCallBack({});
  other->SetIsOn(true);
  EXPECT_EQ(Calls(), 2);
}

TEST_F(SizeHelpersTest, ToggleGathersChildTogglesIntoItsGroup) {
  auto parent = Widget<UGUIToggle>("tabs");
  auto first = Widget<UGUIToggle>("first");
  auto second = Widget<UGUIToggle>("second");
  // Without a group the call is ignored: nothing is listed, and the child joins no group.
  parent->AppendChildToggle(first);
  EXPECT_TRUE(parent->childToggles().empty()) << "no group yet";
  EXPECT_FALSE(first->group());

  parent->SetGroup(true);
  auto group = parent->groups();
  ASSERT_TRUE(group);
  parent->SetGroup(true);
  EXPECT_EQ(parent->groups(), group);
  parent->AppendChildToggle(first);
  parent->AppendChildToggle(second);
  // A null child is skipped, so the count stays at the two real ones.
  parent->AppendChildToggle(nullptr);
  EXPECT_EQ(parent->childToggles().size(), 2u);
  EXPECT_EQ(first->transform()->parent(), parent->transform());
  first->SetIsOn(true);
  second->SetIsOn(true);
  EXPECT_FALSE(first->isOn()) << "one toggle on in the group";

  parent->SetGroup(false);
  EXPECT_FALSE(parent->groups());
  // groups() is empty at once, while the component's removal is checked after a frame has passed.
  Frame();
  EXPECT_FALSE(parent->GetComponent<host::ToggleGroup>());

  // A toggle created on an object that has a group takes it when it is created.
  auto go = host::SceneObject::Create("grouped");
  auto own = go->AddComponent<host::ToggleGroup>();
  // The order matters: the group must be on the object before the toggle is added.
  EXPECT_EQ(go->AddComponent<UGUIToggle>()->groups(), own);
}

TEST_F(SizeHelpersTest, SliderBuildsItsDefaultHierarchyOnce) {
  auto slider =
      std::dynamic_pointer_cast<UGUISlider>(UGUITool::CreateUIComponent("slider", 8, canvas_root_));
  ASSERT_TRUE(slider);
  EXPECT_FALSE(slider->FillSprite());
  slider->Initialized();
  // The second call rebuilds the background but finds the fill and handle areas in place, hence
  // two children of one name and one of the others.
  slider->Initialized();
  const host::SceneObject& go = *slider->sceneObject();
  EXPECT_EQ(ChildrenNamed(go, "backGround"), 2) << "the background is built again";
  EXPECT_EQ(ChildrenNamed(go, "Area"), 1);
  EXPECT_EQ(ChildrenNamed(go, "Handle Slide Area"), 1);
  EXPECT_EQ(RectOf(*slider)->sizeDelta(), host::Vector2(160, 20));
  ASSERT_TRUE(slider->FillSprite());
  ASSERT_TRUE(slider->HandleSprite());
  EXPECT_EQ(slider->FillSprite()->transform()->parent(), slider->fillAreaRect());
  EXPECT_EQ(slider->targetGraphic(), slider->BackGround());
  EXPECT_EQ(slider->BackGround()->color(), host::Color::black());
  const auto* bg = RectOf(*slider->BackGround());
  EXPECT_EQ(bg->offsetMax(), host::Vector2(0, -5));
  EXPECT_EQ(bg->offsetMin(), host::Vector2(0, 5));
  // The fill area spans the full width and the middle half of the height.
  EXPECT_EQ(slider->fillAreaRect()->anchorMin(), host::Vector2(0, 0.25f));
  EXPECT_EQ(slider->fillAreaRect()->anchorMax(), host::Vector2(1, 0.75f));

  // The value drives the fill through the built rects.
  slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(RectOf(*slider->FillSprite())->anchorMax().x, 0.5f);

  auto bare =
      std::dynamic_pointer_cast<UGUISlider>(UGUITool::CreateUIComponent("bare", 8, canvas_root_));
  // Must be cleared before Initialized(), which decides there whether to build the handle.
  bare->mHandleSliderArea = false;
  bare->Initialized();
  EXPECT_FALSE(bare->HandleSprite());
  EXPECT_EQ(ChildrenNamed(*bare->sceneObject(), "Handle Slide Area"), 0);
  EXPECT_TRUE(bare->FillSprite());
}

TEST_F(SizeHelpersTest, SliderCallbackReplacesTheRunTimeListeners) {
  auto slider = Widget<UGUISlider>("slider");
  int native = 0;
  slider->onValueChanged().AddListener([&](float) { ++native; });
  auto fn = Counter();
  slider->BindOnValueChangedCallBack({});
  slider->SetValue(0.3f);
  EXPECT_EQ(native, 1) << "a null function changes no listener";

  slider->BindOnValueChangedCallBack(fn);
  // Unlike the toggle, binding replaces: the native listener and the first binding are both gone,
  // so one change makes one Lua call and native stays at 1.
  slider->BindOnValueChangedCallBack(fn);
  // Raising the maximum leaves 0.3 in range and notifies nobody; the single call counted below
  // comes from SetValue(4).
  slider->SetMaxValue(10);
  slider->SetValue(4);
  EXPECT_EQ(Calls(), 1);
  EXPECT_EQ(native, 1);
  EXPECT_FLOAT_EQ(slider->GetValue(), 4);
  // The value 4 falls below the new minimum, so it moves to 5 and the listener runs a second time.
  slider->SetMinValue(5);
  EXPECT_FLOAT_EQ(slider->GetValue(), 5) << "clamped, and notified";
  EXPECT_EQ(Calls(), 2);
}

}  // namespace
}  // namespace orv
