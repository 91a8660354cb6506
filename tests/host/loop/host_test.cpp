/*
 * Checks the order in which Host::Frame calls component callbacks and how it advances time. Most
 * tests build objects with Recorder components, step a frame and compare the shared Events() list
 * with the exact lines expected. A frame runs starts, updates, fixed steps, late updates and GUI
 * callbacks in that order, and then removes objects marked for destruction. Other tests cover
 * elapsed time, exceptions, pausing and shutdown.
 */
#include "host/loop/host.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "tests/host/loop/recorder.h"

namespace orv::host {
namespace {

using test::Events;
using test::Recorder;
using Lines = std::vector<std::string>;

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::Reset();
    HostLog::SetConsoleEnabled(false);
    // The list is shared by the whole process, so lines from an earlier test would otherwise still
    // be in it.
    Events().clear();
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  // Runs one 0.02 s frame (exactly one fixed step) and returns what it recorded.
  Lines Frame() {
    // This also drops lines recorded since the last frame, for example by AddComponent or
    // SetActive. Compare Events() before calling Frame() if those matter.
    Events().clear();
    Host::Frame(0.02);
    return Events();
  }
};

TEST_F(HostTest, LifeCycleOrderOverFramesWithAdditionsAndDestructions) {
  auto a = SceneObject::Create("a");
  auto ra = a->AddComponent<Recorder>();
  EXPECT_EQ(Events(), (Lines{"a:Awake", "a:OnEnable"}));  // at once on an active object

  std::shared_ptr<Recorder> rb;
  // The hook acts from inside a's Update, keyed on the frame number: it creates b in frame 2 and
  // destroys a in frame 3.
  ra->on_update = [&](Recorder&) {
    if (Time::frameCount() == 2) {
      auto b = SceneObject::Create("b");
      rb = b->AddComponent<Recorder>();
    }
    if (Time::frameCount() == 3) Object::Destroy(a);  // still called this frame
  };

  // One entry per frame. In the third, a still gets its update, fixed and late callbacks after
  // Destroy, and is disabled and destroyed at the end of the frame.
  struct Step {
    Lines want;
  } steps[] = {
      {{"a:Start", "a:Update", "a:FixedUpdate", "a:LateUpdate"}},
      // b wakes inside a's Update and starts only in the next frame.
      {{"a:Update", "b:Awake", "b:OnEnable", "a:FixedUpdate", "a:LateUpdate"}},
      {{"b:Start", "a:Update", "b:Update", "a:FixedUpdate", "b:FixedUpdate", "a:LateUpdate",
        "b:LateUpdate", "a:OnDisable", "a:OnDestroy"}},
      {{"b:Update", "b:FixedUpdate", "b:LateUpdate"}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(Frame(), steps[i].want);
  }
  // The test still holds shared pointers to both, so Alive reports the destroyed state and not
  // whether the memory is gone.
  EXPECT_FALSE(Alive(a));
  EXPECT_FALSE(Alive(ra));
  EXPECT_EQ(Time::frameCount(), 4);
}

// The loop leaves out the callbacks a type keeps at the empty default; the others run in wake
// order, an override inherited from a base class included.
class LateOnly : public Component {
 public:
  void LateUpdate() override { Events().push_back(name() + ":LateUpdate"); }
};
// Overrides nothing itself; it must still be called through the LateUpdate of its base.
class LateInherited : public LateOnly {};
class GuiOnly : public Component {
 public:
  void OnGui() override { Events().push_back(name() + ":OnGui"); }
};
class Silent : public Component {};

TEST_F(HostTest, OnlyOverriddenCallbacksRunAndKeepWakeOrder) {
  SceneObject::Create("l")->AddComponent<LateOnly>();
  SceneObject::Create("s")->AddComponent<Silent>();
  auto g = SceneObject::Create("g");
  g->AddComponent<GuiOnly>();
  auto i = SceneObject::Create("i");
  i->AddComponent<LateInherited>();
  SceneObject::Create("r")->AddComponent<Recorder>();
  // Result ignored: this frame holds r:Start, which would get in the way of the steady order
  // checked next.
  Frame();
  // Wake order is l, s, g, i, r. The order holds within each callback, so g's OnGui comes after
  // every LateUpdate although g woke before i and r.
  EXPECT_EQ(Frame(), (Lines{"r:Update", "r:FixedUpdate", "l:LateUpdate", "i:LateUpdate",
                            "r:LateUpdate", "g:OnGui"}));
  Object::Destroy(i);
  g->SetActive(false);
  // Destroy takes effect at the end of a frame, so i would still appear in this one. Its lines are
  // dropped and the next frame is compared.
  Frame();
  EXPECT_EQ(Frame(), (Lines{"r:Update", "r:FixedUpdate", "l:LateUpdate", "r:LateUpdate"}));
  g->SetActive(true);
  EXPECT_EQ(Frame(), (Lines{"r:Update", "r:FixedUpdate", "l:LateUpdate", "r:LateUpdate",
                            "g:OnGui"}));
}

// b woke after a, so its Update was still to come in this frame. Its absence shows the loop copes
// with an object removed while it runs, unlike Destroy, which waits for the end of the frame.
TEST_F(HostTest, DestroyImmediateDuringUpdateStopsCallbacksAtOnce) {
  auto a = SceneObject::Create("a");
  auto b = SceneObject::Create("b");
  auto ra = a->AddComponent<Recorder>();
  b->AddComponent<Recorder>();
  Frame();
  ra->on_update = [&](Recorder&) { Object::DestroyImmediate(b); };
  EXPECT_EQ(Frame(),
            (Lines{"a:Update", "b:OnDisable", "b:OnDestroy", "a:FixedUpdate", "a:LateUpdate"}));
}

// A component added to an inactive object gets no callback until activation, and then Awake and
// OnEnable at once. Start follows in the next frame and does not repeat after later toggles.
TEST_F(HostTest, InactiveObjectsWakeWhenActivatedAndStartOnce) {
  auto a = SceneObject::Create("a");
  a->SetActive(false);
  auto r = a->AddComponent<Recorder>();
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(Frame().empty());
  a->SetActive(true);
  EXPECT_EQ(Events(), (Lines{"a:Awake", "a:OnEnable"}));
  EXPECT_EQ(Frame(), (Lines{"a:Start", "a:Update", "a:FixedUpdate", "a:LateUpdate"}));
  Events().clear();
  r->SetEnabled(false);
  r->SetEnabled(true);
  a->SetActive(false);
  EXPECT_EQ(Events(), (Lines{"a:OnDisable", "a:OnEnable", "a:OnDisable"}));
  a->SetActive(true);
  EXPECT_EQ(Frame(), (Lines{"a:Update", "a:FixedUpdate", "a:LateUpdate"}));  // no second Start

  // A component disabled before its first frame starts when first enabled.
  auto c = SceneObject::Create("c");
  auto rc = c->AddComponent<Recorder>();
  // c is already awake but has not started, so the frame below must pass without calling its
  // Start.
  rc->SetEnabled(false);
  Frame();
  rc->SetEnabled(true);
  // a is active again and woke first, yet c:Start leads the list because starts run before any
  // Update.
  EXPECT_EQ(Frame()[0], "c:Start");
}

TEST_F(HostTest, FixedStepsFollowElapsedTime) {
  auto a = SceneObject::Create("a");
  a->AddComponent<Recorder>();
  struct Case {
    double dt;
    int fixed_steps;
  } cases[] = {{0.05, 2}, {0.05, 3}, {0.001, 0}, {0.019, 1}, {0.0, 0}, {0.1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    Events().clear();
    Host::Frame(c.dt);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "a:FixedUpdate"), c.fixed_steps);
  }
  EXPECT_NEAR(Time::time(), 0.22f, 1e-5f);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 0.22f, 1e-5f);  // the stepped clock
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

// With scale 0.5 a 0.1 s frame gives Update 0.05 s. Inside a fixed step deltaTime is the step
// length, 0.02 s, and the unscaled value keeps the full 0.1 s.
TEST_F(HostTest, TimeInsideAFixedStepAndTimeScale) {
  struct Probe : Component {
    float fixed_delta = 0;
    float update_delta = 0;
    void FixedUpdate() override { fixed_delta = Time::deltaTime(); }
    void Update() override { update_delta = Time::deltaTime(); }
  };
  auto p = SceneObject::Create("p")->AddComponent<Probe>();
  Time::SetTimeScale(0.5f);
  Host::Frame(0.1);
  EXPECT_FLOAT_EQ(p->update_delta, 0.05f);
  EXPECT_FLOAT_EQ(p->fixed_delta, 0.02f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
}

// Regression: a clock-timed frame after a long stall (the process stopped for 12 s) ran the whole
// stall as one frame's time, and the game jumped ahead by it.
TEST_F(HostTest, AClockTimedFrameAfterAStallCountsAtMostTheMaximumDeltaTime) {
  auto a = SceneObject::Create("a");
  a->AddComponent<Recorder>();
  Frame();
  SteppedClock* clock = Host::steppedClock();
  ASSERT_NE(clock, nullptr);
  clock->Advance(12.0);
  Events().clear();
  // Without an argument the frame takes its length from the clock, which was just moved on by 12
  // s.
  Host::Frame();
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1.0f / 3);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3);
  EXPECT_EQ(Time::frameCount(), 2);
  // Game time is now 0.02 + 0.3333 = 0.3533 s, which holds 17 fixed steps of 0.02 s. One ran in
  // the first frame, so 16 are left for this one.
  EXPECT_NEAR(Time::time(), 0.02 + 1.0 / 3, 1e-6);
  // The fixed steps follow the capped time, not the stall.
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "a:FixedUpdate"), 16);
  EXPECT_GE(Time::realtimeSinceStartup(), 12.0f);  // real time itself is not capped

  clock->Advance(0.05);
  Host::Frame();
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);  // shorter frames count in full
}

// The thrower is created first, so its Update fails before a's turn. a must still get all its
// callbacks, and the log entry must name the callback, the object and the exception text.
TEST_F(HostTest, CallbackExceptionsAreLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  std::vector<std::string> logged;
  HostLog::Subscribe([&](std::string_view text, std::string_view, LogType t) {
    if (t == LogType::Exception) logged.emplace_back(text);
  });
  SceneObject::Create("t")->AddComponent<Thrower>();
  SceneObject::Create("a")->AddComponent<Recorder>();
  EXPECT_EQ(Frame(), (Lines{"a:Start", "a:Update", "a:FixedUpdate", "a:LateUpdate"}));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Update on 't' threw: boom"), std::string::npos);
}

// Events are compared once, after Shutdown, so the list covers the whole sequence: focus and pause
// changes, then the quit callback, then disable and destroy.
TEST_F(HostTest, PauseQuitAndShutdown) {
  auto a = SceneObject::Create("a");
  a->AddComponent<Recorder>();
  Frame();
  Events().clear();
  Host::SetApplicationFocus(false);
  Host::SetApplicationPause(true);
  EXPECT_TRUE(Host::applicationPaused());
  EXPECT_FALSE(Host::applicationFocused());
  Host::SetApplicationPause(false);
  Host::SetApplicationFocus(true);
  EXPECT_FALSE(Host::quitRequested());
  Host::Quit();
  EXPECT_TRUE(Host::quitRequested());
  Host::Shutdown();
  EXPECT_EQ(Events(), (Lines{"a:Blur", "a:Pause", "a:Resume", "a:Focus", "a:Quit", "a:OnDisable",
                             "a:OnDestroy"}));
  EXPECT_FALSE(Alive(a));
}

}  // namespace
}  // namespace orv::host
