// The touch camera control over the scene world: a camera at z = 10 looking along +z, a target to
// pan, and scripted touches, mouse moves and wheel turns one frame at a time.

#include "engine/scene/drag_scale_translate_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/log/q_log.h"
#include "engine/lua_api/vexil_static_funciton.h"
#include "engine/ui/ugui_event_listener.h"
#include "host/input/input.h"
#include "host/input/input_injector.h"
#include "tests/support/scene_world.h"

namespace orv {
namespace {

// Every test starts with a live control on its own object, a target to pan and an area of -1 to 1
// on x and y. Log texts are collected in lines_, so a test can also prove that nothing was logged.
class CameraControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::InputInjector::Reset();
    world_.camera()->transform()->SetPosition({0, 0, 10});
    auto go = host::SceneObject::Create("control");
    ctl_ = VexilStaticFunciton::AddDragScaleComp(go);
    ASSERT_TRUE(ctl_);
    target_ = host::SceneObject::Create("target")->transform();
    ctl_->SetCamera(world_.camera());
    ctl_->SetTargetTransform(target_);
    // Both bounds have z at 0, so a clamped position always ends on z = 0, whatever z was asked
    // for.
    ctl_->SetSmoothMinDistance({-1, -1, 0});
    ctl_->SetSmoothMaxDistance({1, 1, 0});
    // The observer holds this, so TearDown must remove it before the fixture goes away.
    observer_ = QLog::AddObserver([this](int, std::string_view t) { lines_.emplace_back(t); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    host::InputInjector::Reset();
  }

  // Pans with the mouse: the first frame takes the start, each later frame one move.
  void MouseDrag(host::Vector2 from, host::Vector2 step, int frames,
                 const std::function<void()>& each = nullptr) {
    host::InputScript::MouseMove(from);
    world_.Step();
    // Raised only after a frame at the start position, so the first dragging frame measures one
    // step and not the jump from wherever the mouse was before.
    ctl_->isStart = true;
    for (int i = 0; i < frames; ++i) {
      from = from + step;
      host::InputScript::MouseMove(from);
      world_.Step();
      if (each) each();
    }
  }

  // Declared first and so destroyed last: the control and target handles below are released while
  // the world still exists.
  test::SceneWorld world_;
  std::shared_ptr<DragScaleTranslateScript> ctl_;
  std::shared_ptr<host::Transform> target_;
  int observer_ = 0;
  std::vector<std::string> lines_;
};

TEST_F(CameraControlTest, DefaultsAndTheComponentIsAddedOnce) {
  EXPECT_EQ(VexilStaticFunciton::AddDragScaleComp(ctl_->gameObject()), ctl_);
  EXPECT_EQ(VexilStaticFunciton::AddDragScaleComp(nullptr), nullptr);
  // Made without a scene object, so the values checked here are the plain defaults, untouched by
  // SetUp or a frame.
  DragScaleTranslateScript d;
  EXPECT_EQ(d.scale_factor, 5);
  EXPECT_EQ(d.rotate_factor, 1);
  EXPECT_EQ(d.minDis, 15);
  EXPECT_EQ(d.maxDis, 40);
  EXPECT_EQ(d.distance, 40);
  EXPECT_TRUE(d.UseMouse);
  EXPECT_EQ(d.m_SmoothFactor, 1);
  EXPECT_FLOAT_EQ(d.m_SmoothTime, 0.3f);
  // The safe area is the screen's when the control is made.
  EXPECT_EQ(ctl_->m_SafeArea.width, 1080);
  EXPECT_EQ(ctl_->m_SafeArea.height, 1920);
}

TEST_F(CameraControlTest, TheWheelStaysInsideTheFieldOfViewRange) {
  ctl_->OnEnableScrollWheel(true);
  struct Case {
    float scroll, max, min, expect;
  };
  // One wheel unit is worth 5 degrees and the result is clamped to min and max. From 40, a scroll
  // of 1 gives 35; a scroll of 10 would give -10 and stops at 15; -100 would give 540 and stops at
  // 40.
  for (const Case& c : {Case{1, 40, 15, 35}, Case{10, 40, 15, 15}, Case{-100, 40, 15, 40},
                        Case{-100, 60, 5, 60}, Case{100, 60, 5, 5}}) {
    SCOPED_TRACE(c.scroll);
    ctl_->SetMaxAndMin(c.max, c.min);
    // Each case starts from 40 again, because the distance carries over from the case before.
    ctl_->SetDistanceFieldOfView(40);
    host::InputScript::Scroll(c.scroll);
    world_.Step();
    EXPECT_FLOAT_EQ(ctl_->distance, c.expect);
    EXPECT_FLOAT_EQ(world_.camera()->fieldOfView(), c.expect);  // applied in the late step
  }
  // A value set outside the range stands until the next zoom step (every frame with the wheel).
  ctl_->OnEnableScrollWheel(false);
  ctl_->SetDistanceFieldOfView(90);
  world_.Step();
  EXPECT_FLOAT_EQ(world_.camera()->fieldOfView(), 90);
  ctl_->OnEnableScrollWheel(true);
  world_.Step();
  // The range is still 5 to 60 from the last case. The wheel was not turned in this frame, so the
  // step only clamps 90 down to 60.
  EXPECT_FLOAT_EQ(ctl_->distance, 60);
}

TEST_F(CameraControlTest, LeavingTheSafeAreaEndsAStoredDragOnce) {
  auto listener = UGUIEventListener::Get(ctl_->gameObject());
  int ended = 0;
  listener->SetEndDragsHandler(
      [&ended](const UGUIEventListener::EventData&, const UGUIEventListener::GoPtr&) { ++ended; },
      0);
  ctl_->isStart = true;
  // x = -5 lies left of the safe area. That alone does not end the drag; a stored drag event is
  // needed as well.
  host::InputScript::MouseMove({-5, 400});
  world_.Step();
  EXPECT_TRUE(ctl_->isStart);  // no drag event stored yet
  ctl_->DragingPointerEventData = std::make_shared<host::PointerEventData>(nullptr);
  world_.Step();
  EXPECT_FALSE(ctl_->isStart);
  EXPECT_EQ(ended, 1);
  // The pointer is still outside, but the drag has already ended, so the handler must not run a
  // second time.
  world_.Step();
  EXPECT_EQ(ended, 1);
}

TEST_F(CameraControlTest, LockingXPansAlongYOnly) {
  ctl_->OnEnableSmoothTranslate(true);
  // The area is made far wider than the drag can reach, so x staying at 0 can come only from the
  // lock and not from the clamp.
  ctl_->SetSmoothMinDistance({-100, -100, 0});
  ctl_->SetSmoothMaxDistance({100, 100, 0});
  ctl_->SetLockAxis(2);
  ctl_->SetSmoothFactor(5);
  MouseDrag({500, 900}, {20, 20}, 10);
  EXPECT_FLOAT_EQ(target_->position().x, 0);
  EXPECT_GT(target_->position().y, 0.1f);
  // An unknown lock value changes nothing; 0 frees both axes.
  ctl_->SetLockAxis(7);
  // The lock on x set by the value 2 above is still there after the 7.
  EXPECT_TRUE(ctl_->m_lockX);
  ctl_->SetLockAxis(0);
  EXPECT_FALSE(ctl_->m_lockX || ctl_->m_lockY);
}

TEST_F(CameraControlTest, TheAreaHoldsAndTheMarginSpringsBack) {
  ctl_->OnEnableSmoothTranslate(true);
  ctl_->OnRestrictedArea(true);
  ctl_->SetSmoothFactor(10);
  float max_x = 0;
  // The largest x over all frames is kept, since the final position alone would hide an overshoot
  // that was pulled back.
  auto track = [&] { max_x = std::max(max_x, target_->position().x); };
  MouseDrag({300, 900}, {40, 0}, 30, track);
  EXPECT_LE(max_x, 1.0f + 1e-4f);
  // Without this lower bound the check above would also pass for a target that never moved.
  EXPECT_GT(max_x, 0.9f);

  // Unrestricted with a margin of 0.5: the drag pulls past the area, never past the margin.
  ctl_->OnRestrictedArea(false);
  // The area ends at 1, so a margin of 0.5 puts the furthest reach at 1.5.
  ctl_->SetSmoothBackOffset(0.5f);
  max_x = 0;
  MouseDrag({300, 900}, {40, 0}, 30, track);
  EXPECT_GT(max_x, 1.2f);
  EXPECT_LE(max_x, 1.5f + 1e-4f);
  // After release it glides back to the edge.
  ctl_->isStart = false;
  // 60 frames of 0.033 s are about two seconds, enough for the glide to come within 0.01 of the
  // edge.
  world_.Steps(60);
  EXPECT_NEAR(target_->position().x, 1.0f, 1e-2);
}

TEST_F(CameraControlTest, AOneFingerMoveTurnsTheView) {
  ctl_->OnEnableRotate(true);
  ctl_->SetTargetOrigin({0, 0, 20});
  ctl_->SetTargetTransform(nullptr);
  struct Case {
    const char* name;
    host::Vector2 move;
    float turn;
  };
  for (const Case& c :
       {Case{"up", {0, 60}, -1}, Case{"right", {60, 0}, 1}, Case{"left", {-60, 0}, -1}}) {
    SCOPED_TRACE(c.name);
    auto cam = world_.camera()->transform();
    // Position and rotation are put back for each case, otherwise the turns would add up.
    cam->SetPosition({0, 0, 10});
    cam->SetRotation(host::Quaternion::identity());
    ctl_->isStart = false;
    host::InputInjector::Down(0, {500, 900});
    world_.Step();
    ctl_->isStart = true;
    host::InputInjector::MoveTo(0, host::Vector2(500, 900) + c.move);
    world_.Step();
    host::InputInjector::Up(0, host::Vector2(500, 900) + c.move);
    world_.Step();
    // DeltaAngle gives the signed shortest difference, so a yaw of 359 compares as -1.
    EXPECT_NEAR(host::Mathf::DeltaAngle(0, cam->eulerAngles().y), c.turn, 1e-3);
  }
}

TEST_F(CameraControlTest, SpreadingFingersLowersTheFieldOfView) {
  ctl_->OnEnableScale(true);
  host::InputInjector::Down(0, {500, 900});
  host::InputInjector::Down(1, {600, 900});
  world_.Step();
  ctl_->isStart = true;
  // The first two-finger frame of the drag takes the fingers' start.
  host::InputInjector::MoveTo(0, {490, 900});
  host::InputInjector::MoveTo(1, {610, 900});
  world_.Step();
  // The fingers went from 100 to 120 pixels apart, yet nothing changes: this frame only records
  // where the drag begins.
  EXPECT_FLOAT_EQ(ctl_->distance, 40);
  host::InputInjector::MoveTo(0, {480, 900});
  host::InputInjector::MoveTo(1, {620, 900});
  world_.Step();
  // 20 pixels wider, 5 per pixel per second, one 0.033 s frame.
  EXPECT_NEAR(ctl_->distance, 40 - 20 * 5 * 0.033f, 1e-3);
  EXPECT_NEAR(world_.camera()->fieldOfView(), ctl_->distance, 1e-5);
}

TEST_F(CameraControlTest, MoveClampsAndWarnsWithoutTargetOrCamera) {
  struct Case {
    const char* name;
    uint8_t lock;
    host::Vector3 pos;
    host::Vector3 expect;
  };
  target_->SetPosition({0.5f, 0.25f, 0});
  // The cases build on each other. The locked one asks for x = -5 but keeps the 0.5 left by the
  // case before it, while y = 5 is clamped to 1.
  for (const Case& c : {Case{"free", 0, {5, -7, 3}, {1, -1, 0}},
                        Case{"inside", 0, {0.5f, 0.25f, 9}, {0.5f, 0.25f, 0}},
                        Case{"x locked", 2, {-5, 5, 0}, {0.5f, 1, 0}}}) {
    SCOPED_TRACE(c.name);
    ctl_->SetLockAxis(c.lock);
    ctl_->Move(c.pos);
    EXPECT_EQ(target_->position(), c.expect);
  }
  EXPECT_TRUE(lines_.empty());

  // With no camera, Move logs a warning and leaves the target where the last case put it.
  ctl_->m_Camera = nullptr;
  ctl_->Move({-1, -1, 0});
  EXPECT_EQ(target_->position(), host::Vector3(0.5f, 1, 0));  // the glide target as it was
  ctl_->SetTargetTransform(nullptr);
  ctl_->Move({-1, -1, 0});
  // One warning for each of the two calls; the assert also guards the indexing below.
  ASSERT_EQ(lines_.size(), 2u);
  // The word after m_Target matches the name SetUp gave the target object, and a missing reference
  // reads null.
  EXPECT_EQ(lines_[0],
            "DragScaleTranslateScript.UpdateLockAxisPosition warning: this.m_Target = target , "
            "this.m_Camera = null");
  EXPECT_EQ(lines_[1],
            "DragScaleTranslateScript.UpdateLockAxisPosition warning: this.m_Target = null , "
            "this.m_Camera = null");
}

}  // namespace
}  // namespace orv
