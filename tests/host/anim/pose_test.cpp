// Clips that pose bones: bundle clips with transform curves, weights and cross-fades, layers,
// queued clips, the end pose, sampling once, and the animator driving the same sampling. Every
// expected value is worked out by hand in the comment beside it.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/anim/animation.h"
#include "host/anim/animator.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::shared_ptr<AnimationClip> Decode(const std::string& json, std::string* why = nullptr) {
  std::string ignored;
  return AnimationClip::Decode("clip", Bytes(json), why ? why : &ignored);
}

// A clip of one constant local position x of the bone at `path`.
std::shared_ptr<AnimationClip> HoldX(const std::string& name, const std::string& path, float x,
                                     WrapMode wrap = WrapMode::Loop) {
  auto clip = AnimationClip::Create(name, 1, wrap);
  clip->SetCurve<Transform>(path, "m_LocalPosition.x", AnimationCurve({{0, x}, {1, x}}));
  return clip;
}

class PoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    // model / Bip / Hand / Weapon, the weapon one unit along the hand's x.
    model_ = SceneObject::Create("model");
    auto bip = SceneObject::Create("Bip");
    bip->transform()->SetParent(model_->transform(), false);
    hand_ = SceneObject::Create("Hand");
    hand_->transform()->SetParent(bip->transform(), false);
    weapon_ = SceneObject::Create("Weapon");
    weapon_->transform()->SetParent(hand_->transform(), false);
    weapon_->transform()->SetLocalPosition({1, 0, 0});
    anim_ = model_->AddComponent<Animation>();
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  Vector3 HandAt() const { return hand_->transform()->localPosition(); }

  std::shared_ptr<SceneObject> model_, hand_, weapon_;
  std::shared_ptr<Animation> anim_;
};

// The hand moves along x from 0 to 2 (tangents of slope 2: a straight line) and turns about z
// from 0 to 90 degrees (quaternion z 0 -> sin 45, w 1 -> cos 45, flat tangents).
constexpr const char* kSwing = R"({"length": 1, "wrapMode": 1, "curves": [
  {"path": "Bip/Hand", "type": "Transform", "property": "m_LocalPosition.x",
   "keys": [[0, 0, 2, 2], [1, 2, 2, 2]]},
  {"path": "Bip/Hand", "property": "m_LocalRotation.z", "keys": [[0, 0], [1, 0.70710678]]},
  {"path": "Bip/Hand", "property": "m_LocalRotation.w", "keys": [[0, 1], [1, 0.70710678]]}]})";

TEST_F(PoseTest, ABundleClipMovesTheHandAndTheWeaponOnIt) {
  auto clip = Decode(kSwing);
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->curves().size(), 3u);
  anim_->AddClip(clip, "swing");
  ASSERT_TRUE(anim_->Play("swing"));
  Host::Frame(0.5);
  // x: the line at 0.5 s is 1. Rotation at s = 0.5 with flat tangents: z = 0.5 x 0.70711 =
  // 0.35355, w = 0.5 + 0.35355 = 0.85355, normalised (length 0.92388): z 0.38268, w 0.92388,
  // a turn of 45 degrees.
  EXPECT_NEAR(HandAt().x, 1, 1e-5);
  const Quaternion q = hand_->transform()->localRotation();
  EXPECT_NEAR(q.z, 0.38268f, 1e-4);
  EXPECT_NEAR(q.w, 0.92388f, 1e-4);
  // The weapon, one unit along the hand's x turned 45 degrees: (1 + 0.70711, 0.70711, 0).
  const Vector3 w = weapon_->transform()->position();
  EXPECT_NEAR(w.x, 1.70711f, 1e-4);
  EXPECT_NEAR(w.y, 0.70711f, 1e-4);
  // The step that ends the Once clip writes its last frame: x 2, 90 degrees.
  Host::Frame(0.75);
  EXPECT_FALSE(anim_->isPlaying());
  EXPECT_NEAR(HandAt().x, 2, 1e-5);
  EXPECT_NEAR(hand_->transform()->localEulerAngles().z, 90, 1e-3);
  // Stopped: nothing is written any more.
  hand_->transform()->SetLocalPosition({7, 0, 0});
  Host::Frame(0.25);
  EXPECT_FLOAT_EQ(HandAt().x, 7);
}

TEST_F(PoseTest, ACrossFadeBlendsByTheFadingWeights) {
  anim_->AddClip(HoldX("idle", "Bip/Hand", 0), "idle");
  anim_->AddClip(HoldX("run", "Bip/Hand", 10), "run");
  anim_->Play("idle");
  Host::Frame(0.1);
  EXPECT_FLOAT_EQ(HandAt().x, 0);
  ASSERT_TRUE(anim_->CrossFade("run", 1.0f));
  // Weights after 0.25 s of a 1 s fade: idle 0.75, run 0.25: x = 2.5; after 0.5 s: 5.
  Host::Frame(0.25);
  EXPECT_NEAR(HandAt().x, 2.5, 1e-5);
  Host::Frame(0.25);
  EXPECT_NEAR(HandAt().x, 5, 1e-5);
  Host::Frame(0.5);
  EXPECT_NEAR(HandAt().x, 10, 1e-5);
  EXPECT_FALSE(anim_->IsPlaying("idle"));
}

TEST_F(PoseTest, LayersOverrideWhatTheyAnimateAndLeaveTheRest) {
  struct Case {
    const char* name;
    float upper_weight;
    bool upper_moves_x;
    float x, y;
  } cases[] = {
      // The upper layer at full weight takes x (10); y only the lower one animates (3).
      {"full", 1, true, 10, 3},
      // At half weight the upper layer takes half of x: 0.5 x 10 + 0.5 x 2 = 6.
      {"half", 0.5f, true, 6, 3},
      // An upper layer that animates only y: x stays the lower layer's 2, y 0.5 x 8 + 0.5 x 3.
      {"y only", 0.5f, false, 2, 5.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto base = AnimationClip::Create("base", 1, WrapMode::Loop);
    base->SetCurve<Transform>("Bip/Hand", "m_LocalPosition.x", AnimationCurve({{0, 2}}));
    base->SetCurve<Transform>("Bip/Hand", "m_LocalPosition.y", AnimationCurve({{0, 3}}));
    auto upper = AnimationClip::Create("upper", 1, WrapMode::Loop);
    upper->SetCurve<Transform>("Bip/Hand", c.upper_moves_x ? "m_LocalPosition.x" : "m_LocalPosition.y",
                               AnimationCurve({{0, c.upper_moves_x ? 10.0f : 8.0f}}));
    anim_->AddClip(base, "base");
    anim_->AddClip(upper, "upper");
    anim_->state("upper")->SetLayer(1);
    anim_->Play("base");
    anim_->Play("upper");  // another layer: base keeps playing
    anim_->state("upper")->SetWeight(c.upper_weight);
    Host::Frame(0.1);
    EXPECT_TRUE(anim_->IsPlaying("base"));
    EXPECT_NEAR(HandAt().x, c.x, 1e-5);
    EXPECT_NEAR(HandAt().y, c.y, 1e-5);
    TearDown();
  }
}

TEST_F(PoseTest, WeightBelowOneKeepsTheRestOfTheCurrentValue) {
  anim_->AddClip(HoldX("lean", "Bip/Hand", 10), "lean");
  hand_->transform()->SetLocalPosition({4, 0, 0});
  anim_->Play("lean");
  anim_->state("lean")->SetWeight(0.5f);
  anim_->Sample();
  // 0.5 x 10 + 0.5 x 4.
  EXPECT_NEAR(HandAt().x, 7, 1e-5);
}

TEST_F(PoseTest, AQueuedClipStartsWhenTheOthersOfItsLayerAreDone) {
  anim_->AddClip(HoldX("attack", "Bip/Hand", 1, WrapMode::Once), "attack");
  auto idle = AnimationClip::Create("idle", 1, WrapMode::Loop);
  // idle moves x from 5 at its start by 1 per second.
  idle->SetCurve<Transform>("Bip/Hand", "m_LocalPosition.x", AnimationCurve({{0, 5, 1, 1}, {1, 6, 1, 1}}));
  anim_->AddClip(idle, "idle");
  anim_->Play("attack");
  ASSERT_TRUE(anim_->PlayQueued("idle"));
  EXPECT_FALSE(anim_->PlayQueued("nothing"));
  Host::Frame(0.6);
  EXPECT_TRUE(anim_->IsPlaying("attack"));
  EXPECT_FALSE(anim_->IsPlaying("idle"));
  EXPECT_FLOAT_EQ(HandAt().x, 1);
  Host::Frame(0.6);  // attack ends (its last frame written), idle starts from 0
  EXPECT_FALSE(anim_->IsPlaying("attack"));
  EXPECT_TRUE(anim_->IsPlaying("idle"));
  EXPECT_FLOAT_EQ(HandAt().x, 1);
  Host::Frame(0.25);  // idle at 0.25 s: 5.25
  EXPECT_NEAR(HandAt().x, 5.25, 1e-5);
}

TEST_F(PoseTest, SampleOncePosesAStateThatIsNotStepping) {
  auto clip = Decode(kSwing);
  anim_->AddClip(clip, "swing");
  auto state = anim_->state("swing");
  state->SetNormalizedTime(0.25f);
  state->SetEnabled(true);
  state->SetWeight(1);
  anim_->Sample();
  state->SetEnabled(false);
  EXPECT_NEAR(HandAt().x, 0.5, 1e-5);
  ASSERT_EQ(anim_->lastSample().size(), 1u);
  // A copy of the model (an afterimage) keeps the pose of its moment while the model goes on.
  auto ghost = Object::Instantiate(model_);
  state->SetNormalizedTime(0.75f);
  state->SetEnabled(true);
  anim_->Sample();
  EXPECT_NEAR(HandAt().x, 1.5, 1e-5);
  EXPECT_NEAR(ghost->transform()->Find("Bip/Hand")->localPosition().x, 0.5, 1e-5);
  // The copy's animation poses its own bones.
  auto ghost_anim = ghost->GetComponent<Animation>();
  auto ghost_state = ghost_anim->state("swing");
  ghost_state->SetNormalizedTime(1);
  ghost_state->SetEnabled(true);
  ghost_anim->Sample();
  EXPECT_NEAR(ghost->transform()->Find("Bip/Hand")->localPosition().x, 2, 1e-5);
  EXPECT_NEAR(HandAt().x, 1.5, 1e-5);
}

TEST_F(PoseTest, TheAnimatorPosesItsCurrentStatesClip) {
  auto clip = Decode(kSwing);
  clip->SetWrapMode(WrapMode::Loop);
  const TemplateAssets::Scope scope(
      [&](std::string_view name, std::string_view kind) -> std::shared_ptr<Object> {
        return name == "swing" && kind == "clip" ? clip : nullptr;
      });
  auto animator = model_->AddComponent<Animator>();
  ASSERT_TRUE(animator->OnMessage(
      "OnDeserialize", R"({"layers": [{"states": [{"name": "idle"}, {"name": "swing",
                          "clip": "swing"}]}]})"));
  ASSERT_EQ(animator->layers()[0].states[1].length, 1);  // the clip's length
  animator->Play("swing", 0, 0);
  Host::Frame(0.25);
  EXPECT_NEAR(HandAt().x, 0.5, 1e-5);
  Host::Frame(1.0);  // loops: 1.25 s is 0.25 s into the clip
  EXPECT_NEAR(HandAt().x, 0.5, 1e-5);
  animator->Play("idle", 0, 0);  // a state without a clip writes nothing
  hand_->transform()->SetLocalPosition({9, 0, 0});
  Host::Frame(0.25);
  EXPECT_FLOAT_EQ(HandAt().x, 9);
}

TEST_F(PoseTest, ABoneDestroyedOrMissingIsSkipped) {
  auto clip = AnimationClip::Create("c", 1, WrapMode::Loop);
  clip->SetCurve<Transform>("Bip/Hand", "m_LocalPosition.x", AnimationCurve({{0, 3}}));
  clip->SetCurve<Transform>("Bip/Nowhere", "m_LocalPosition.x", AnimationCurve({{0, 4}}));
  clip->SetCurve<Transform>("Bip/Hand", "m_NotAProperty", AnimationCurve({{0, 4}}));
  anim_->AddClip(clip, "c");
  anim_->Play("c");
  Host::Frame(0.1);
  EXPECT_FLOAT_EQ(HandAt().x, 3);
  Object::DestroyImmediate(hand_);
  Host::Frame(0.1);  // rebinds, finds no hand, writes nothing and does not fail
  EXPECT_TRUE(anim_->isPlaying());
}

TEST(ClipDecodeTest, CurvesAreReadOrRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* why;  // empty: accepted
  } cases[] = {
      {R"({"length": 1, "curves": [{"property": "m_LocalScale.y", "keys": [[0, 1, null, null], [2, 3]]}]})", ""},
      {R"({"length": 1, "curves": {}})", "curves are not a list"},
      {R"({"length": 1, "curves": [{"keys": [[0, 1]]}]})", "a curve has no property"},
      {R"({"length": 1, "curves": [{"property": "p", "keys": []}]})", "a curve has no keys"},
      {R"({"length": 1, "curves": [{"property": "p", "keys": [[0]]}]})",
       "a key is not [time, value, in, out]"},
      {R"({"length": 1, "curves": [{"property": "p", "keys": [[0, 1, "x"]]}]})",
       "a key's tangent is not a number or null"},
      {R"({"length": 1, "curves": [{"property": "p", "keys": [[-1, 1]]}]})",
       "a key's time or value is out of range"},
      {R"({"length": 1, "curves": [{"property": "p", "keys": [[0, 1], [0, 2]]}]})",
       "two keys of a curve share a time"},
      {R"({"length": 1, "curves": [{"property": "p", "path": 3, "keys": [[0, 1]]}]})",
       "a curve's path is not text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string why;
    auto clip = Decode(c.json, &why);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(clip != nullptr, std::string(c.why).empty());
  }
  auto clip = Decode(cases[0].json);
  ASSERT_EQ(clip->curves().size(), 1u);
  const auto& b = clip->curves()[0];
  EXPECT_EQ(b.typeName, "Transform");
  EXPECT_EQ(b.path, "");
  EXPECT_FLOAT_EQ(clip->length(), 2);  // lengthened to the last key
  // The null tangents make the first segment a step.
  EXPECT_FLOAT_EQ(b.curve.Evaluate(1.5f), 1);
}

}  // namespace
}  // namespace orv::host
