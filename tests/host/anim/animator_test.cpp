// The animator: its data, the recorded Play calls, the current state's length (and the queries
// that fail), its clock and its copy.
#include "host/anim/animator.h"

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

// Feeds an Animator JSON through its OnDeserialize message and then asks each layer for its
// current state. Normalized time is a fraction of the state's length, and a frame advances it by
// the frame's seconds times the speed, divided by that length. Play calls are recorded even when
// they change nothing, so the record and the current state are checked separately.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    animator_ = SceneObject::Create("fx")->AddComponent<Animator>();
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  void Load(const char* data) { ASSERT_TRUE(animator_->OnMessage("OnDeserialize", data)); }
  std::shared_ptr<Animator> animator_;
};

// The first state of a layer is its default, here "idle" and "blink". The last two entries of the
// first layer are malformed on purpose and must be dropped without failing the load.
constexpr const char* kTwoLayers = R"({"speed": 0.5, "layers": [
    {"states": [{"name": "idle", "length": 2}, {"name": "attack", "length": 0.5},
                {"name": 4}, {"name": "bad", "length": -1}]},
    {"states": [{"name": "blink", "length": 1}]}]})";

TEST_F(AnimatorTest, ReadsItsDataAndAnswersTheCurrentStateAndItsLength) {
  Load(kTwoLayers);
  EXPECT_FLOAT_EQ(animator_->speed(), 0.5f);
  ASSERT_EQ(animator_->layerCount(), 2);
  EXPECT_EQ(animator_->layers()[0].states.size(), 2u);  // the nameless and the negative left out
  auto info = animator_->GetCurrentAnimatorStateInfo(0);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->shortNameHash, Animator::StringToHash("idle"));
  EXPECT_FLOAT_EQ(info->length, 2);
  animator_->Play("attack", 0, 0.25f);
  info = animator_->GetCurrentAnimatorStateInfo(0);
  EXPECT_FLOAT_EQ(info->length, 0.5f);
  EXPECT_FLOAT_EQ(info->normalizedTime, 0.25f);
  // Speed 0.5 over 0.1 s of a 0.5 s state: a tenth of it.
  Host::Frame(0.1);
  EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(0)->normalizedTime, 0.35f, 1e-5f);
  // Layer 1 runs on the same clock: 0.1 s at speed 0.5 is 0.05 of the 1 s "blink".
  EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(1)->normalizedTime, 0.05f, 1e-5f);
}

TEST_F(AnimatorTest, StateLengthQueriesFail) {
  struct Case {
    const char* name;
    const char* data;
    int layer;
  };
  for (const Case c : {Case{"no controller", "{}", 0}, Case{"layer out of range", kTwoLayers, 2},
                       Case{"negative layer", kTwoLayers, -1},
                       Case{"layer without states", R"({"layers": [{"states": []}]})", 0}}) {
    SCOPED_TRACE(c.name);
    // The cases share one animator, so the layers of the case before are cleared first.
    animator_->SetLayers({});
    Load(c.data);
    EXPECT_FALSE(animator_->GetCurrentAnimatorStateInfo(c.layer));
    // A layer with an empty state list still counts as a controller, though it has no state to
    // report.
    EXPECT_EQ(animator_->hasController(), c.data != std::string_view("{}"));
  }
}

TEST_F(AnimatorTest, RecordsEveryPlayAndPlaysTheDefaultStateOnAllLayers) {
  Load(kTwoLayers);
  animator_->Play("attack", 0, 0.5f);
  animator_->Play("nowhere", 0, 0);  // unknown: recorded, nothing changes
  animator_->Play("idle", 7, 0);     // no such layer: likewise
  // The two calls that matched nothing have left "attack" current.
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(0)->shortNameHash,
            Animator::StringToHash("attack"));
  // A name hash of 0 stands for the default state and a layer of -1 for all layers.
  animator_->Play(0, -1, 0);  // the default state of every layer, from the start
  const auto& calls = animator_->playCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].stateNameHash, Animator::StringToHash("nowhere"));
  EXPECT_EQ(calls[2].layer, 7);
  EXPECT_EQ(calls[3].stateNameHash, 0);
  EXPECT_EQ(calls[3].layer, -1);
  EXPECT_FLOAT_EQ(calls[3].normalizedTime, 0);
  for (int layer : {0, 1}) {
    auto info = animator_->GetCurrentAnimatorStateInfo(layer);
    EXPECT_FLOAT_EQ(info->normalizedTime, 0);
    EXPECT_EQ(info->shortNameHash, Animator::StringToHash(layer == 0 ? "idle" : "blink"));
  }
  // From the start unless it is already the current state.
  Host::Frame(1);
  animator_->Play("idle", 0);
  // One second at speed 0.5 is 0.5 s of the 2 s "idle", so 0.25. Play without a time keeps that
  // progress because "idle" is already current.
  EXPECT_FLOAT_EQ(animator_->GetCurrentAnimatorStateInfo(0)->normalizedTime, 0.25f);
  animator_->Play("attack", 0);
  EXPECT_FLOAT_EQ(animator_->GetCurrentAnimatorStateInfo(0)->normalizedTime, 0);
}

TEST_F(AnimatorTest, CopyKeepsSpeedAndLayersButNotThePlayRecord) {
  Load(kTwoLayers);
  animator_->Play("attack", 0, 0.5f);
  auto copy = Object::Instantiate(animator_->gameObject())->GetComponent<Animator>();
  ASSERT_TRUE(copy);
  EXPECT_FLOAT_EQ(copy->speed(), 0.5f);
  EXPECT_EQ(copy->layerCount(), 2);
  // The copy takes over the state that was current, not the layer's default.
  EXPECT_EQ(copy->GetCurrentAnimatorStateInfo(0)->shortNameHash, Animator::StringToHash("attack"));
  EXPECT_TRUE(copy->playCalls().empty());
}

}  // namespace
}  // namespace orv::host
