// The clip animation on the stepped clock: wrap modes at the clip's end, speed, play and
// cross-fade weights, clip events and the recorded pose.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/anim/animation.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"
#include "tests/host/anim/clip_event_log.h"

namespace orv::host {
namespace {

// Steps an Animation through frames of chosen length and compares each state's time, weight,
// sampled pose and sent events with fixed values. Clips are added under their own names, so a test
// fetches the state by the clip's name, sets it up and calls Play before stepping. The event log
// sits on the same object as the animation and stamps each event with the frame counter that Step
// raises. The table tests call SetUp again for each case, which gives them a new object, animation
// and log.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    object_ = SceneObject::Create("model");
    anim_ = object_->AddComponent<Animation>();
    log_ = object_->AddComponent<ClipEventLog>();
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  // With the default length of 1 s a state's time in seconds equals its normalized time, which the
  // wrap mode cases rely on.
  std::shared_ptr<AnimationClip> Clip(const std::string& name, WrapMode wrap, float length = 1) {
    auto clip = AnimationClip::Create(name, length, wrap);
    anim_->AddClip(clip, name);
    return clip;
  }
  void Step(double dt = 0.25) {
    // Raised before the frame runs, so an event sent in the first step is logged as @1.
    ++log_->frame;
    Host::Frame(dt);
  }
  std::shared_ptr<SceneObject> object_;
  std::shared_ptr<Animation> anim_;
  std::shared_ptr<ClipEventLog> log_;
};

TEST_F(AnimationTest, WrapModesAndSpeedOnTheSteppedClock) {
  struct Frame {
    bool playing;
    // The state's own time. It runs on past the clip's length in the looping, ping-pong and
    // clamped modes, and is back at 0 once a clip has stopped at its end.
    float time;
    float pose;  // the sampled position within the clip
  };
  struct Case {
    const char* name;
    WrapMode wrap;
    float speed;
    float start;
    std::vector<Frame> frames;  // after each 0.25 s frame
  };
  // At speed 2 each 0.25 s frame adds 0.5 s, so the loop's times 0.5, 1.0, 1.5, 2.0 give poses
  // 0.5, 0, 0.5, 0. Ping-pong at 1.25 s is on its way back at 2 - 1.25 = 0.75, and the long last
  // frame takes it to 2.25 s, forward again at 0.25.
  const std::vector<Case> cases = {
      {"once stops and rewinds at its end",
       WrapMode::Once,
       1,
       0,
       {{true, 0.25f, 0.25f}, {true, 0.5f, 0.5f}, {true, 0.75f, 0.75f}, {false, 0, 0}}},
      {"default behaves as once",
       WrapMode::Default,
       1,
       0.5f,
       {{true, 0.75f, 0.75f}, {false, 0, 0}}},
      {"loop keeps playing past its length",
       WrapMode::Loop,
       2,
       0,
       {{true, 0.5f, 0.5f}, {true, 1.0f, 0}, {true, 1.5f, 0.5f}, {true, 2.0f, 0}}},
      {"ping-pong runs back",
       WrapMode::PingPong,
       1,
       0.5f,
       {{true, 0.75f, 0.75f}, {true, 1.0f, 1.0f}, {true, 1.25f, 0.75f}, {true, 2.25f, 0.25f}}},
      {"clamp forever holds the last frame and keeps playing",
       WrapMode::ClampForever,
       2,
       0,
       {{true, 0.5f, 0.5f}, {true, 1.0f, 1.0f}, {true, 1.5f, 1.0f}, {true, 2.0f, 1.0f}}},
      {"speed 0 pauses", WrapMode::Once, 0, 0.4f, {{true, 0.4f, 0.4f}, {true, 0.4f, 0.4f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Clip("run", c.wrap);
    auto state = anim_->state("run");
    state->SetSpeed(c.speed);
    // Set before Play, which starts from the time the state already has.
    state->SetTime(c.start);
    ASSERT_TRUE(anim_->Play("run"));
    for (size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      // The ping-pong case's last frame is a whole second long.
      Step(c.wrap == WrapMode::PingPong && i == 3 ? 1.0 : 0.25);
      EXPECT_EQ(anim_->isPlaying(), c.frames[i].playing);
      EXPECT_EQ(state->enabled(), c.frames[i].playing);
      EXPECT_FLOAT_EQ(state->time(), c.frames[i].time);
      EXPECT_FLOAT_EQ(state->normalizedTime(), c.frames[i].time);
      // Refreshes lastSample, which holds one entry for each state that takes part in the pose.
      anim_->Sample();
      if (c.frames[i].playing) {
        ASSERT_EQ(anim_->lastSample().size(), 1u);
        EXPECT_EQ(anim_->lastSample()[0].clip, state->clip());
        EXPECT_EQ(anim_->lastSample()[0].state, "run");
        EXPECT_NEAR(anim_->lastSample()[0].normalizedTime, c.frames[i].pose, 1e-6);
        EXPECT_FLOAT_EQ(anim_->lastSample()[0].weight, 1);
      } else {
        EXPECT_TRUE(anim_->lastSample().empty());
      }
    }
  }
}

TEST_F(AnimationTest, PlayKeepsTheSetTimeAndStopsTheOthers) {
  Clip("idle", WrapMode::Loop);
  Clip("run", WrapMode::Loop, 2);
  anim_->Play("idle");
  Step();
  // Half of a 2 s clip, so the state stands at 1.0 s when Play is called.
  anim_->state("run")->SetNormalizedTime(0.5f);
  ASSERT_TRUE(anim_->Play("run"));
  // Starting "run" both stops "idle" and rewinds it to 0.
  EXPECT_FALSE(anim_->IsPlaying("idle"));
  EXPECT_FLOAT_EQ(anim_->state("idle")->time(), 0);
  EXPECT_FLOAT_EQ(anim_->state("run")->time(), 1.0f);
  Step();
  EXPECT_FLOAT_EQ(anim_->state("run")->time(), 1.25f);
  // An unknown name returns false and leaves the playing clip alone.
  EXPECT_FALSE(anim_->Play("jump"));
  EXPECT_TRUE(anim_->IsPlaying("run"));
  anim_->Stop();
  EXPECT_FALSE(anim_->isPlaying());
  EXPECT_FLOAT_EQ(anim_->state("run")->time(), 0);
  EXPECT_EQ(anim_->GetClipCount(), 2);
}

TEST_F(AnimationTest, CrossFadeMovesWeightsLinearlyAndDisablesTheFadedOut) {
  Clip("idle", WrapMode::Loop);
  Clip("run", WrapMode::Loop);
  anim_->Play("idle");
  Step(0.1);
  ASSERT_TRUE(anim_->CrossFade("run", 0.3f));
  // The call only begins the fade; the weight first moves on the next step.
  EXPECT_FLOAT_EQ(anim_->state("run")->weight(), 0);
  // Each 0.1 s step is a third of the 0.3 s fade, and the two weights add up to 1 while it lasts.
  const float expected_run[] = {1.0f / 3, 2.0f / 3, 1.0f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("after " + std::to_string(i + 1) + " x 0.1 s");
    Step(0.1);
    EXPECT_NEAR(anim_->state("run")->weight(), expected_run[i], 1e-5);
    // The third step completes the fade and disables "idle", so only the first two steps find both
    // states in the sample.
    if (i < 2) {
      EXPECT_TRUE(anim_->IsPlaying("idle"));
      EXPECT_NEAR(anim_->state("idle")->weight(), 1 - expected_run[i], 1e-5);
      anim_->Sample();
      EXPECT_EQ(anim_->lastSample().size(), 2u);
    }
  }
  EXPECT_FALSE(anim_->IsPlaying("idle"));
  EXPECT_FLOAT_EQ(anim_->state("idle")->time(), 0);
  EXPECT_TRUE(anim_->IsPlaying("run"));
  EXPECT_NEAR(anim_->state("run")->time(), 0.3f, 1e-5);
}

TEST_F(AnimationTest, EventsFireOncePerCrossingAsMessages) {
  struct Case {
    const char* name;
    WrapMode wrap;
    float event_time;
    int frames;  // of 0.25 s
    std::vector<std::string> calls;
  };
  // The loop's event at 0.6 s falls in frame 3 (0.5 to 0.75) and, a cycle later at 1.6 s, in frame
  // 7 (1.5 to 1.75). Ping-pong passes 0.4 in frame 2 and again on the way back at 2 - 0.4 = 1.6 s,
  // also frame 7. An event exactly on a frame's end belongs to that frame and is not sent again by
  // the next.
  const std::vector<Case> cases = {
      {"loop fires every cycle", WrapMode::Loop, 0.6f, 8, {"OnHit(a)@3", "OnHit(a)@7"}},
      {"an event at an exact frame time fires once", WrapMode::Loop, 0.5f, 4, {"OnHit(a)@2"}},
      {"once fires at its end and stops", WrapMode::Once, 1.0f, 6, {"OnHit(a)@4"}},
      {"an event at time 0 fires as the clip starts", WrapMode::Once, 0.0f, 6, {"OnHit(a)@1"}},
      {"ping-pong fires going and coming back",
       WrapMode::PingPong,
       0.4f,
       8,
       {"OnHit(a)@2", "OnHit(a)@7"}},
      {"clamp forever fires once", WrapMode::ClampForever, 0.9f, 12, {"OnHit(a)@4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log also starts the frame count at 0 again, which the @ numbers depend on.
    SetUp();
    auto clip = Clip("attack", c.wrap);
    clip->AddEvent({"OnHit", "a", c.event_time});
    anim_->Play("attack");
    for (int i = 0; i < c.frames; ++i) Step();
    EXPECT_EQ(log_->calls, c.calls);
  }
}

TEST_F(AnimationTest, AnEventHandlerMayDestroyTheAnimatedObject) {
  auto clip = Clip("die", WrapMode::Once);
  clip->AddEvent({"OnDie", "", 0.25f});
  // Due at the same moment as "OnDie", but the handler of that one has destroyed the object by
  // then, so this one must not arrive.
  clip->AddEvent({"OnAfter", "", 0.25f});
  log_->destroy_on = "OnDie";
  anim_->Play("die");
  Step();
  EXPECT_EQ(log_->calls, (std::vector<std::string>{"OnDie()@1"}));
  // The fixture's shared pointer keeps the destroyed object alive in memory, so it can still be
  // asked.
  EXPECT_TRUE(object_->destroyed());
  Step();  // the destroyed component left the list of live ones
}

// Records, in its late callback, the time the clip state reached in this frame.
class LateReader : public Component {
 public:
  void Update() override {
    // Tries again each frame until Play succeeds, then leaves the state to run on.
    if (!played) played = GetComponent<Animation>()->Play("run");
  }
  void LateUpdate() override { seen = GetComponent<Animation>()->state("run")->time(); }
  bool played = false;
  // A negative start value tells a callback that has not run from a state standing at 0.
  float seen = -1;
};

TEST_F(AnimationTest, StatesAdvanceAfterTheFrameScriptsAndBeforeTheLateCallbacks) {
  Clip("run", WrapMode::Loop);
  auto reader = object_->AddComponent<LateReader>();
  Host::Frame(0.25);  // the reader starts and plays in its first Update
  // Play came in this frame's Update and LateUpdate already reads 0.25, so the state advanced
  // between the two.
  EXPECT_FLOAT_EQ(reader->seen, 0.25f);
  Time::SetTimeScale(2);
  Host::Frame(0.25);
  // The doubled time scale turns the 0.25 s frame into 0.5 s: 0.25 + 0.5 = 0.75.
  EXPECT_FLOAT_EQ(reader->seen, 0.75f);
}

}  // namespace
}  // namespace orv::host
