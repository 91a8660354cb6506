// The animator's cross-fades (both states' poses shared by the fade's progress) and the clip
// events its states send as they play. Expected values are worked out in the comments.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/anim/animator.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "tests/host/anim/clip_event_log.h"

namespace orv::host {
namespace {

class AnimatorCrossFadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    model_ = SceneObject::Create("model");
    hand_ = SceneObject::Create("Hand");
    hand_->transform()->SetParent(model_->transform(), false);
    animator_ = model_->AddComponent<Animator>();
    log_ = model_->AddComponent<ClipEventLog>();
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  // One frame of `dt` seconds, counted for the event log.
  void Step(float dt) {
    ++log_->frame;
    Host::Frame(dt);
  }
  float HandX() const { return hand_->transform()->localPosition().x; }

  std::shared_ptr<SceneObject> model_, hand_;
  std::shared_ptr<Animator> animator_;
  std::shared_ptr<ClipEventLog> log_;
};

// A 1 s clip moving the hand's x linearly from `x0` to `x1` (tangents the slope).
std::shared_ptr<AnimationClip> Ramp(const std::string& name, float x0, float x1,
                                    WrapMode wrap = WrapMode::Loop) {
  auto clip = AnimationClip::Create(name, 1, wrap);
  const float slope = x1 - x0;
  clip->SetCurve<Transform>("Hand", "m_LocalPosition.x",
                            AnimationCurve({{0, x0, slope, slope}, {1, x1, slope, slope}}));
  return clip;
}

std::vector<AnimatorLayer> OneLayer(std::shared_ptr<AnimationClip> idle,
                                    std::shared_ptr<AnimationClip> run, float weight = 1) {
  AnimatorLayer layer;
  layer.weight = weight;
  layer.states.push_back({"idle", idle ? idle->length() : 1.0f, std::move(idle)});
  layer.states.push_back({"run", run ? run->length() : 1.0f, std::move(run)});
  return {std::move(layer)};
}

TEST_F(AnimatorCrossFadeTest, ACrossFadeSharesTheLayerBetweenBothStatesPoses) {
  struct Case {
    const char* name;
    bool fixed;  // CrossFadeInFixedTime 0.5 s, else CrossFade 0.5 of idle's 1 s
  };
  for (const Case c : {Case{"in seconds", true}, Case{"in lengths of the current state", false}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    // idle: x = 2t; run: x from 10 to 14 over its second.
    animator_->SetLayers(OneLayer(Ramp("idle", 0, 2), Ramp("run", 10, 14)));
    Step(0.5f);
    EXPECT_NEAR(HandX(), 1, 1e-5);  // idle at 0.5 s
    if (c.fixed) {
      animator_->CrossFadeInFixedTime("run", 0.5f);
    } else {
      animator_->CrossFade("run", 0.5f);
    }
    EXPECT_TRUE(animator_->IsInTransition(0));
    Step(0.25f);
    // Halfway: idle at 0.75 s is 1.5, run at 0.25 s is 11; each takes half: 6.25.
    EXPECT_NEAR(HandX(), 6.25f, 1e-5);
    EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(0)->shortNameHash,
              Animator::StringToHash("idle"));
    ASSERT_TRUE(animator_->GetNextAnimatorStateInfo(0));
    EXPECT_NEAR(animator_->GetNextAnimatorStateInfo(0)->normalizedTime, 0.25f, 1e-6);
    Step(0.125f);
    // Three quarters: idle 0.875 s is 1.75, run 0.375 s is 11.5: 0.25 x 1.75 + 0.75 x 11.5.
    EXPECT_NEAR(HandX(), 9.0625f, 1e-5);
    Step(0.125f);
    // Over: run alone at 0.5 s, the current state, at its own time.
    EXPECT_NEAR(HandX(), 12, 1e-5);
    EXPECT_FALSE(animator_->IsInTransition(0));
    EXPECT_FALSE(animator_->GetNextAnimatorStateInfo(0));
    auto info = animator_->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info->shortNameHash, Animator::StringToHash("run"));
    EXPECT_NEAR(info->normalizedTime, 0.5f, 1e-6);
  }
}

TEST_F(AnimatorCrossFadeTest, LayerWeightFadeInterruptionsAndBadCalls) {
  // Layer weight 0.5 over a hand parked at x = 4: run alone (constant 10) gives 7; halfway from
  // idle (constant 0) to run: 0.25 x 0 + 0.25 x 10 + 0.5 x 4 = 4.5 from a hand reset to 4.
  auto idle = Ramp("idle", 0, 0);
  auto run = Ramp("run", 10, 10);
  animator_->SetLayers(OneLayer(idle, run, 0.5f));
  animator_->CrossFadeInFixedTime("run", 1);
  hand_->transform()->SetLocalPosition({4, 0, 0});
  Step(0.5f);
  EXPECT_NEAR(HandX(), 4.5f, 1e-5);

  // A fade to the state already faded to goes on; Play ends it at once.
  animator_->CrossFadeInFixedTime("run", 1);
  EXPECT_NEAR(animator_->GetNextAnimatorStateInfo(0)->normalizedTime, 0.5f, 1e-6);
  animator_->Play("idle", 0);
  EXPECT_FALSE(animator_->IsInTransition(0));

  // A fade asked for during another fades from that one's next state.
  animator_->CrossFadeInFixedTime("run", 1);
  Step(0.5f);
  animator_->CrossFadeInFixedTime("idle", 1);
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(0)->shortNameHash,
            Animator::StringToHash("run"));
  EXPECT_EQ(animator_->GetNextAnimatorStateInfo(0)->shortNameHash,
            Animator::StringToHash("idle"));

  // No fade time plays at once; unknown states, layers and fade times change nothing.
  animator_->CrossFadeInFixedTime("run", 0);
  EXPECT_FALSE(animator_->IsInTransition(0));
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(0)->shortNameHash,
            Animator::StringToHash("run"));
  animator_->CrossFadeInFixedTime("nowhere", 1);
  animator_->CrossFadeInFixedTime("idle", 1, 3);
  animator_->CrossFade("idle", std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(animator_->IsInTransition(0));
  EXPECT_FALSE(animator_->IsInTransition(5));
  // A fade to the current state from the start, no fade under way, changes nothing.
  animator_->CrossFadeInFixedTime("run", 1);
  EXPECT_FALSE(animator_->IsInTransition(0));
}

TEST_F(AnimatorCrossFadeTest, EventsFireOncePerCrossingAsTheStatePlays) {
  struct Case {
    const char* name;
    WrapMode wrap;
    float start;  // normalised; < 0: the layer's own start
    float dt;
    int frames;
    std::vector<std::string> calls;
  };
  // Events OnEarly at 0.1 s and OnLate at 0.9 s of a 1 s clip.
  const std::vector<Case> cases = {
      {"a held clip fires each event once", WrapMode::Once, -1, 0.25f, 8,
       {"OnEarly(e)@1", "OnLate(l)@4"}},
      {"a looping clip fires every cycle, across the wrap", WrapMode::Loop, -1, 0.25f, 8,
       {"OnEarly(e)@1", "OnLate(l)@4", "OnEarly(e)@5", "OnLate(l)@8"}},
      {"one step over the wrap fires both in the order crossed", WrapMode::Loop, 0.75f, 0.5f, 1,
       {"OnLate(l)@1", "OnEarly(e)@1"}},
      // 0.5 -> 1.5: 0.9 going, then 0.9 again (at 1.1) coming back.
      {"ping-pong fires going and coming back", WrapMode::PingPong, 0.5f, 1.0f, 1,
       {"OnLate(l)@1", "OnLate(l)@1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto run = Ramp("run", 0, 1, c.wrap);
    run->AddEvent({"OnEarly", "e", 0.1f});
    run->AddEvent({"OnLate", "l", 0.9f});
    animator_->SetLayers(OneLayer(nullptr, run));
    animator_->Play("run", 0, c.start < 0 ? Animator::kFromStart : c.start);
    for (int i = 0; i < c.frames; ++i) Step(c.dt);
    EXPECT_EQ(log_->calls, c.calls);
  }
}

TEST_F(AnimatorCrossFadeTest, EventsAtTheStartFireAndBothFadingStatesSendTheirs) {
  auto idle = Ramp("idle", 0, 0, WrapMode::Once);
  idle->AddEvent({"OnIdleStart", "", 0});
  idle->AddEvent({"OnIdle", "", 0.6f});
  auto run = Ramp("run", 0, 0);
  run->AddEvent({"OnRun", "", 0.1f});
  animator_->SetLayers(OneLayer(idle, run));  // idle starts: its event at 0 comes first
  Step(0.5f);
  animator_->CrossFadeInFixedTime("run", 0.5f);
  Step(0.25f);  // idle 0.5 -> 0.75 crosses 0.6, run 0 -> 0.25 crosses 0.1
  Step(0.5f);   // the fade ends; idle is held past its end, run crosses nothing
  Step(0.5f);   // run alone, 0.75 -> 1.25: its event again, in the next cycle
  EXPECT_EQ(log_->calls, (std::vector<std::string>{"OnIdleStart()@1", "OnIdle()@2", "OnRun()@2",
                                                   "OnRun()@4"}));
}

TEST_F(AnimatorCrossFadeTest, AnEventHandlerMayDestroyTheAnimatedObject) {
  auto run = Ramp("run", 0, 0, WrapMode::Once);
  run->AddEvent({"OnDie", "", 0.25f});
  run->AddEvent({"OnAfter", "", 0.25f});
  log_->destroy_on = "OnDie";
  animator_->SetLayers(OneLayer(run, nullptr));
  Step(0.5f);
  EXPECT_EQ(log_->calls, (std::vector<std::string>{"OnDie()@1"}));
  EXPECT_TRUE(model_->destroyed());
  Step(0.5f);
}

}  // namespace
}  // namespace orv::host
