/*
 * Checks the event listener that maps pointer events on one object to handlers stored under
 * numeric ids. A test registers engine callbacks or Lua functions, lets Update() run, then plays
 * scripted input and reads what was recorded: calls_ for engine callbacks, Lua globals for
 * scripts, and the fixture's logs for the rest. An id holds one handler, and passing 0 asks the
 * listener to pick the id; several tests depend on how these ids are given out, reused and
 * overwritten.
 */
#include "engine/ui/ugui_event_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ugui_tool.h"
#include "engine/ui/ui_ray_listen.h"
#include "tests/engine/ui/ui_event_fixture.h"

namespace orv {
namespace {

using host::InputInjector;
using Log = std::vector<std::string>;

class UGUIEventListenerTest : public UiEventFixture {
 protected:
  // A recording engine-side handler of the object form.
  UGUIEventListener::P1 Note(const std::string& what) {
    // Entries read "<object>:<what>", so one list shows both which object was hit and the order of
    // the calls.
    return [this, what](const auto&, const auto& go) { calls_.push_back(go->name() + ":" + what); };
  }
  static constexpr host::Vector2 kCentre{400, 300};
  Log calls_;
};

TEST_F(UGUIEventListenerTest, ClicksWithinTheIntervalAreDropped) {
  Run("clicks = 0 function f() clicks = clicks + 1 end");
  auto l = Listener("b");
  // Quick taps count up as double clicks: both kinds count here.
  l->SetClickEventHandler(true, 0, Fn("f"));
  l->SetDoubleClickEventHandler(true, 0, Fn("f"));
  l->SetClickInterval(0.5f);
  Update();
  Step(1.0);
  Tap(kCentre);  // t
  Step(0.2);
  Tap(kCentre);  // t + 0.3
  Step(0.2);
  // The tap at 0.3 s is dropped and must not restart the interval. Measured from the accepted tap
  // this one is 0.6 s late and passes; measured from the dropped one it would be 0.3 s and fail,
  // leaving a count of 1.
  Tap(kCentre);  // t + 0.6
  EXPECT_EQ(Eval("clicks"), "2");
  EXPECT_EQ(log_capture_.Count("click  too quick"), 1);
}

// A fault once: the last click time started at 0, so every click in the first ClickInterval
// seconds after start-up was dropped.
TEST_F(UGUIEventListenerTest, FirstClickRightAfterStartUpIsAccepted) {
  auto l = Listener("b");
  l->SetClickEventHandler(Note("click"), 0);
  l->SetClickInterval(0.5f);
  Update();
  Tap(kCentre);
  EXPECT_EQ(calls_, (Log{"b:click"}));
  EXPECT_FALSE(log_capture_.Contains("too quick"));
}

TEST_F(UGUIEventListenerTest, DoubleClickWithOnlyClickHandlersRunsNothing) {
  auto l = Listener("b");
  l->SetClickEventHandler(Note("click"), 0);
  Update();
  Tap(kCentre);
  // The second tap arrives as a double click and looks for double click handlers only. None is
  // registered, so the list keeps its single entry.
  Tap(kCentre);  // click count 2
  EXPECT_EQ(calls_, (Log{"b:click"}));
}

TEST_F(UGUIEventListenerTest, ClickHandlerUnderADragIdReplacesTheDragHandler) {
  // At 300 x 300 around the centre the object covers x from 250 to 550, so the drag to (430, 310)
  // starts and ends inside it.
  auto l = Listener("b", {0, 0}, {300, 300});
  std::vector<host::Vector3> steps;
  l->SetDragHandler([&](const auto&, const auto&, const host::Vector3& v) { steps.push_back(v); },
                    1);
  Update();
  auto drag = [] {
    InputInjector::Down(0, kCentre);
    Step();
    InputInjector::MoveTo(0, {430, 310});
    Step();
    InputInjector::Up(0, {430, 310});
    Step();
  };
  drag();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().z, 0);
  EXPECT_GT(steps.back().x, 0);
  const size_t before = steps.size();
  // Registering under id 1 overwrites the drag handler. The second drag therefore adds no steps,
  // and it does not count as a click either: the single recorded call comes from the tap.
  l->SetClickEventHandler(Note("click"), 1);
  drag();
  Tap(kCentre);
  EXPECT_EQ(steps.size(), before);
  EXPECT_EQ(*l->OnDragHandler(), (std::vector<uint8_t>{1}));  // the id stays in the drag list
  EXPECT_EQ(calls_, (Log{"b:click"}));
}

TEST_F(UGUIEventListenerTest, AutomaticIdsAreUniqueAndRestartAfterAClear) {
  auto l = Listener("b");
  // The argument 0 asks for an automatic id, and in an empty listener the first one given out is
  // also 0. A clear brings the numbering back to that point.
  EXPECT_EQ(l->SetClickEventHandler(true, 0, {}), 0);
  EXPECT_EQ(l->SetPointerDownHandler(true, 0, {}), 1);
  EXPECT_EQ(l->SetPointerUpHandler(true, 0, {}), 2);
  l->ClearALLEventListener();
  EXPECT_EQ(l->SetClickEventHandler(true, 0, {}), 0);

  // A fault once: after an explicit id 1 every automatic registration overwrote handler 1.
  auto m = Listener("m");
  EXPECT_EQ(m->SetClickEventHandler(true, 1, {}), 1);
  EXPECT_EQ(m->SetPointerDownHandler(true, 0, {}), 2);
  EXPECT_EQ(m->SetPointerUpHandler(true, 0, {}), 3);
  // Handler 1 must still be the click after the two automatic registrations that followed it.
  EXPECT_EQ(m->eventTables.at(1)->eventType, EventHandleType::Click);
}

TEST_F(UGUIEventListenerTest, AutomaticIdIsRefusedWhenEveryIdIsTaken) {
  auto l = Listener("b");
  // The loop starts at 1 because 0 would request an automatic id. The counter is an int since a
  // uint8_t can never exceed 255 and the loop would not end.
  for (int id = 1; id <= 255; ++id) l->SetClickEventHandler(true, static_cast<uint8_t>(id), {});
  EXPECT_EQ(l->SetClickEventHandler(true, 0, {}), -1);
  EXPECT_TRUE(log_capture_.Contains("registration refused"));
  // Freeing one id in the middle is enough: the next automatic registration finds the gap and
  // takes 17.
  l->RemoveEventListenerByID(17);
  EXPECT_EQ(l->SetClickEventHandler(true, 0, {}), 17);
}

TEST_F(UGUIEventListenerTest, PressRepeatsAfterExitOnlyWithoutExitReset) {
  for (bool exit_reset : {false, true}) {
    SCOPED_TRACE(exit_reset);
    auto l = Listener("p");
    int presses = 0;
    // Adding the bool counts only the calls that report a held press; calls with false leave the
    // number alone.
    l->SetPressedHandler([&](const auto&, const auto&, bool flag) { presses += flag; }, 0,
                         exit_reset);
    Update();
    InputInjector::Down(0, kCentre);
    Step();
    Step();
    EXPECT_GT(presses, 0);
    InputInjector::MoveTo(0, {790, 590});  // off the object: exit
    Step();
    const int at_exit = presses;
    Step();
    Step();
    // Off the object the count must keep growing without the exit reset and stand still with it.
    // Letting go ends the repeats in both cases, which the last comparison checks.
    EXPECT_EQ(presses > at_exit, !exit_reset);
    InputInjector::Up(0, {790, 590});
    Step();
    const int at_up = presses;
    Step();
    EXPECT_EQ(presses, at_up);
    // Hidden so that the listener of the next round, placed at the same spot, is the one that is
    // hit.
    l->sceneObject()->SetActive(false);
  }
}

TEST_F(UGUIEventListenerTest, PenetrationPassesTheEventToTheObjectUnderneath) {
  // Alone over the canvas: one hit, nothing is passed.
  auto top = Listener("top");
  top->EnableEventPenetration = true;
  Update();
  Tap(kCentre);
  EXPECT_EQ(top->m_LastEventObject, nullptr);

  // Over another object: the lower one gets the event too.
  top->sceneObject()->SetActive(false);
  auto lower = Rec("lower");
  // Made after "lower", so it lies on top and is hit first. "lower" writes to the fixture's log_,
  // not to calls_, which keeps the two receivers apart.
  auto upper = Listener("upper");
  upper->EnableEventPenetration = true;
  upper->SetClickEventHandler(Note("click"), 0);
  Update();
  log_.clear();
  Tap(kCentre);
  EXPECT_EQ(calls_, (Log{"upper:click"}));
  EXPECT_EQ(upper->m_LastEventObject, lower->gameObject());
  EXPECT_NE(std::find(log_.begin(), log_.end(), "lower:down"), log_.end());
  EXPECT_NE(std::find(log_.begin(), log_.end(), "lower:click"), log_.end());
}

TEST_F(UGUIEventListenerTest, EngineCallbackTakesPrecedenceOverLuaUnderTheSameId) {
  Run("lua_ran = false function f() lua_ran = true end");
  auto l = Listener("b");
  l->SetClickEventHandler(Note("click"), 1, Fn("f"));
  Update();
  Tap(kCentre);
  EXPECT_EQ(calls_, (Log{"b:click"}));
  EXPECT_EQ(Eval("lua_ran"), "false");
}

TEST_F(UGUIEventListenerTest, LuaErrorInOneHandlerIsLoggedAndTheNextRuns) {
  Run("second = nil function bad() error('boom') end function good(d, o) second = o end");
  auto l = Listener("b");
  // The failing handler has the lower id and runs first, so the result of "good" proves that the
  // error did not end the dispatch.
  l->SetClickEventHandler(true, 1, Fn("bad"));
  l->SetClickEventHandler(true, 2, Fn("good"));
  Update();
  Tap(kCentre);
  ASSERT_EQ(lua_errors_.size(), 1u);
  EXPECT_NE(lua_errors_[0].find("boom"), std::string::npos);
  EXPECT_EQ(Eval("second and second.name"), "b");
}

TEST_F(UGUIEventListenerTest, DestroyingTheListenerReleasesItsLuaFunctions) {
  Run("function f() end function g() end");
  auto l = Listener("b");
  auto f = Fn("f");
  auto g = Fn("g");
  l->SetClickEventHandler(true, 0, f);
  l->SetDragHandler(true, 0, g);
  l->RemoveEventListenerByID(0);  // removed handlers keep their functions until the end
  // Both the removed handler's function and the active one must be let go here. The test's own
  // copies f and g turn unset too, so they show the release directly, and the local pointer keeps
  // the listener readable for the last check.
  host::Object::DestroyImmediate(l->gameObject());
  EXPECT_FALSE(f.IsSet());
  EXPECT_FALSE(g.IsSet());
  EXPECT_TRUE(l->m_LuaFuncMapByIDs.empty());
}

TEST_F(UGUIEventListenerTest, PressFeedbackScalesTheObjectAndBack) {
  auto l = Listener("b");
  l->SetPlayDefaultState(true);
  Update();
  const auto& t = l->sceneObject()->transform();
  InputInjector::Down(0, kCentre);
  // Several steps give the scale animation time to finish; only the end value is checked, not the
  // way there.
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_NEAR(t->localScale().x, 0.9f, 1e-4);
  InputInjector::Up(0, kCentre);
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_NEAR(t->localScale().x, 1.0f, 1e-4);
}

TEST_F(UGUIEventListenerTest, GetAddsAnInvisibleRayTargetToAnObjectWithoutGraphic) {
  auto go = host::SceneObject::Create("area");
  go->transform()->SetParent(root_->transform(), false);
  go->AddComponent<host::RectTransform>();
  RectOf(*go)->SetSizeDelta({100, 100});
  // A raycast needs a graphic to hit and this object has none, so Get() adds a ray target. Its
  // alpha is 0 and it produces no vertices: it takes taps but draws nothing.
  auto l = UGUIEventListener::Get(go);
  l->SetClickEventHandler(Note("click"), 0);
  auto ray = go->GetComponent<UIRayListen>();
  ASSERT_NE(ray, nullptr);
  EXPECT_EQ(UGUIEventListener::Get(go), l);  // one per object
  Update();
  Tap(kCentre);
  EXPECT_EQ(calls_, (Log{"area:click"}));
  EXPECT_EQ(ray->color().a, 0);
  EXPECT_TRUE(Verts(*ray).empty());
}

// End to end: a script registers a click on an object it made; a tap calls it with (data, object).
TEST_F(UGUIEventListenerTest, ScriptClickRegistrationRunsOnATap) {
  // The script reads this global as the parent, so it must be set before Run().
  SetGlobal("canvas", root_);
  // The script leaves "got" and "btn" as globals, so the test can compare the object passed to the
  // handler with the one that was created.
  Run(R"(
    local go = UGUITool.CreateScenode(5, "btn", canvas.transform, 0)
    go:AddComponent("Image")
    go.transform.sizeDelta = Vector2.New(100, 100)
    UGUITool.RegisterClickEventListener(go, function(data, obj)
      got = {data = data, obj = obj}
    end, 0, false, false)
    btn = go
  )");
  Update();
  Tap(kCentre);
  EXPECT_EQ(Eval("got ~= nil and got.obj == btn"), "true");
  EXPECT_EQ(Eval("got.data.clickCount"), "1");
}

}  // namespace
}  // namespace orv
