/*
 * Exercises the UGUITool helpers that register listeners, fire event kinds and widen touch areas,
 * first from C++ and finally through Lua. The C++ tests put listeners or recorders on the
 * fixture's canvas, call a helper, and read back the listener's flags, the recorded log or a click
 * count. The script test relies on the bindings made in the fixture's SetUp and receives the
 * canvas root as a Lua global.
 */
#include "engine/ui/ugui_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ui/clipboard.h"
#include "tests/engine/ui/ui_event_fixture.h"

namespace orv {
namespace {

class UGUIToolTest : public UiEventFixture {};

TEST_F(UGUIToolTest, RegistrationFormsTouchPenetrationOnlyWhenAsked) {
  using Form = void (*)(const UGUITool::GoPtr&, const host::lua::FunctionRef&, uint8_t, bool);
  // Captures the flag by value, since the returned callable outlives this call, and hides the
  // fifth argument so that the click form fits the same table as the others.
  auto with_flag = [](bool flag) {
    return [flag](const UGUITool::GoPtr& go, const host::lua::FunctionRef& fn, uint8_t id,
                  bool anim) { UGUITool::RegisterClickEventListener(go, fn, id, anim, flag); };
  };
  struct Case {
    const char* form;
    std::function<void(const UGUITool::GoPtr&, const host::lua::FunctionRef&, uint8_t, bool)> reg;
    bool start, want;
  };
  // Registration can switch penetration on but does not switch it off: a row that passes false, or
  // has no flag to pass, ends with the value it started with.
  const Case cases[] = {
      {"click, penetration on", with_flag(true), false, true},
      {"click, penetration off", with_flag(false), true, true},  // left on
      {"click, penetration off", with_flag(false), false, false},
      {"penetration form", Form(&UGUITool::RegisterClickEventListenerPenetration), false, false},
      {"penetration form", Form(&UGUITool::RegisterClickEventListenerPenetration), true, true},
      {"pass form", Form(&UGUITool::RegisterClickPassEventListener), false, false},
      {"exit, penetration on",
       [](const UGUITool::GoPtr& go, const host::lua::FunctionRef& fn, uint8_t id, bool anim) {
         UGUITool::RegisterPointerExitEventListener(go, fn, id, anim, true);
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + (c.start ? " (was on)" : ""));
    auto l = Listener("b");
    l->EnableEventPenetration = c.start;
    // An empty function and id 0 are enough here, because only the two flags are examined.
    c.reg(l->gameObject(), {}, 0, false);
    EXPECT_EQ(l->EnableEventPenetration, c.want);
    EXPECT_FALSE(l->playDefalutAnim);
    c.reg(l->gameObject(), {}, 0, true);
    EXPECT_TRUE(l->playDefalutAnim);
    c.reg(l->gameObject(), {}, 0, false);
    EXPECT_TRUE(l->playDefalutAnim);  // false leaves it on
    host::Object::DestroyImmediate(l->gameObject());
  }
}

TEST_F(UGUIToolTest, ExecuteObjectEventsRunsTheKindOnTheObjectItself) {
  auto rec = Rec("r");
  // The child records as well, so an event that also reached it would add a second entry and break
  // the exact comparison below.
  auto kid = Rec("kid", {10, 10}, rec->gameObject());
  struct Case {
    int kind;
    const char* want;
  };
  for (const Case& c : {Case{0, "r:click"}, Case{1, "r:down"}, Case{2, "r:up"}, Case{3, "r:begin"},
                        Case{5, "r:end"}}) {
    SCOPED_TRACE(c.kind);
    log_.clear();
    UGUITool::ExecuteObjectEvents(rec->gameObject(), c.kind);
    EXPECT_EQ(log_, (std::vector<std::string>{c.want}));
  }
  log_.clear();
  UGUITool::ExecuteObjectEvents(rec->gameObject(), 4);
  UGUITool::ExecuteObjectEvents(rec->gameObject(), 42);
  // Kinds 4 and 42 log the message once each; the null call uses the valid kind 0 and adds
  // nothing, so the count stays at 2.
  UGUITool::ExecuteObjectEvents(nullptr, 0);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(log_capture_.Count("No Find excute event types!"), 2);
}

TEST_F(UGUIToolTest, ExpandEventAreaCatchesTapsAroundTheObject) {
  auto l = Listener("small", {0, 0}, {40, 40});
  int clicks = 0;
  l->SetClickEventHandler([&](const auto&, const auto&) { ++clicks; }, 0);
  UGUITool::ExpandEventArea(l->gameObject(), 3, false, nullptr);
  Update();
  Tap({450, 300});  // 50 px right of the centre: outside 40 x 40, inside 120 x 120
  EXPECT_EQ(clicks, 1);
  auto ray = l->gameObject()->transform()->Find("UIRayListen");
  ASSERT_NE(ray, nullptr);
  EXPECT_EQ(ray->localScale(), host::Vector3(3, 3, 1));
}

TEST_F(UGUIToolTest, ScriptsDriveTheToolkitThroughTheBindings) {
  SetGlobal("canvas", root_);
  // Order matters in the chunk: GetEventListener must answer nil before ClickPointClickInterval
  // gives the node a listener. A failed assert comes back as a Lua error, which Run turns into a
  // test failure.
  Run(R"(
    local go = UGUITool.CreateScenode(5, "panel", canvas.transform, 0)
    UGUITool.SetLocalPosition(go.transform, Vector2.New(10, 20))
    local p = UGUITool.GetRectLocalPosition(go)
    assert(p.x == 10 and p.y == 20 and p.z == 1)
    assert(UGUITool.GetChild(canvas, "panel", false) == go)
    assert(UGUITool.ReGetChild(canvas, "panel", false) == go)
    assert(UGUITool.GetEventListener(go) == nil)
    UGUITool.ClickPointClickInterval(go, 0.5)
    assert(UGUITool.GetEventListener(go) ~= nil)
    UGUITool.SetCopyBuffer("copied")
    assert(StaticObjectsCommand.CheckObjectIsNull(nil))
    assert(not StaticObjectsCommand.CheckObjectIsNull(go))
    local ray = UIRayListen.Create(go.transform)
    ray:ExpandEventRange(2)
    assert(ray.ObjectRect.localScale.x == 2)
  )");
  EXPECT_EQ(host::Clipboard::text(), "copied");
}

}  // namespace
}  // namespace orv
