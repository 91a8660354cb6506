// Curves against the closed Hermite form, and clips made at run time whose curves the clip
// animation writes into a light's intensity on the stepped clock.
#include "host/anim/animation_curve.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host/anim/animation.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/render/light.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// The cubic Hermite segment from (t0, v0) leaving with slope m0 to (t1, v1) arriving with m1,
// written out in the Bernstein form rather than the basis the curve uses.
float Hermite(const Keyframe& a, const Keyframe& b, float t) {
  const float dt = b.time - a.time;
  const float s = (t - a.time) / dt;
  const float p0 = a.value;
  const float p1 = a.value + a.outTangent * dt / 3;
  const float p2 = b.value - b.inTangent * dt / 3;
  const float p3 = b.value;
  const float u = 1 - s;
  return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
}

TEST(AnimationCurve, MatchesHermiteAtKeysAndBetweenAndHoldsTheEnds) {
  const std::vector<Keyframe> keys = {{0, 0, 0, 2}, {1, 1, -1, 0.5f}, {3, -2, 4, 0}};
  // Given out of order: the curve sorts them.
  const AnimationCurve curve({keys[2], keys[0], keys[1]});
  ASSERT_EQ(curve.length(), 3);
  for (const Keyframe& k : keys) EXPECT_FLOAT_EQ(curve.Evaluate(k.time), k.value) << k.time;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    for (float s : {0.25f, 0.5f, 0.75f}) {
      const float t = keys[i].time + s * (keys[i + 1].time - keys[i].time);
      SCOPED_TRACE(t);
      EXPECT_NEAR(curve.Evaluate(t), Hermite(keys[i], keys[i + 1], t), 1e-5f);
    }
  }
  // Midpoint of the first segment: (v0 + v1) / 2 + dt (m0 - m1) / 8.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f + (2 - -1) / 8.0f, 1e-6f);
  EXPECT_FLOAT_EQ(curve.Evaluate(-5), 0);
  EXPECT_FLOAT_EQ(curve.Evaluate(10), -2);
  EXPECT_FLOAT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(AnimationCurve, EdgeShapes) {
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
  EXPECT_EQ(AnimationCurve({{2, 7}}).Evaluate(0), 7);
  EXPECT_EQ(AnimationCurve({{2, 7}}).Evaluate(9), 7);
  // An infinite tangent makes a step.
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve step({{0, 1, 0, inf}, {1, 5, inf, 0}});
  EXPECT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_EQ(step.Evaluate(1), 5);
  // Keys of equal time: AddKey refuses the second, the constructor keeps both without dividing
  // by their zero distance.
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1, 1), 0);
  EXPECT_EQ(c.AddKey(0, 3), 0);
  EXPECT_EQ(c.AddKey(1, 9), -1);
  EXPECT_EQ(c.AddKey(std::numeric_limits<float>::quiet_NaN(), 9), -1);
  EXPECT_EQ(c.length(), 2);
  const AnimationCurve twin({{0, 0}, {1, 2}, {1, 4}, {2, 4}});
  EXPECT_TRUE(std::isfinite(twin.Evaluate(1)));
}

// A fade of a light: up along a line to `peak` at `in` seconds, down along a line to 0 at
// `total`, each key's tangents the slope of its line (the middle one leaving with the fall's).
AnimationCurve Fade(float peak, float in, float total) {
  const float up = peak / in;
  const float down = -peak / (total - in);
  return AnimationCurve({{0, 0, up, up}, {in, peak, up, down}, {total, 0, down, down}});
}

float FadeAt(float peak, float in, float total, float t) {
  t = std::clamp(t, 0.0f, total);
  return t <= in ? peak * t / in : peak * (total - t) / (total - in);
}

class RuntimeClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
};

TEST_F(RuntimeClipTest, DrivesTheLightsIntensityUpAndDownAndRestartsOnReactivation) {
  auto object = SceneObject::Create("fx");
  auto light = object->AddComponent<Light>();
  light->SetIntensity(2);
  auto anim = object->AddComponent<Animation>();
  auto clip = AnimationClip::Create("", 0);
  clip->SetCurve<Light>("", "m_Intensity", Fade(2, 0.3f, 1));
  EXPECT_FLOAT_EQ(clip->length(), 1);
  anim->SetClip(clip);
  clip->SetName("light_fade");
  object->SetActive(false);
  object->SetActive(true);
  ASSERT_TRUE(anim->IsPlaying("light_fade"));
  for (int f = 1; f <= 12; ++f) {
    Host::Frame(0.1);
    SCOPED_TRACE(f);
    EXPECT_NEAR(light->intensity(), FadeAt(2, 0.3f, 1, 0.1f * f), 1e-4f);
    EXPECT_EQ(anim->isPlaying(), f < 10);  // stopped on the step that reaches the end
  }
  // Played again from its start each time the object comes back.
  object->SetActive(false);
  object->SetActive(true);
  Host::Frame(0.1);
  EXPECT_NEAR(light->intensity(), FadeAt(2, 0.3f, 1, 0.1f), 1e-4f);
}

TEST_F(RuntimeClipTest, TheDefaultClipComesFromDataAndPlaysOnTheCopyWhenItWakes) {
  auto fade = AnimationClip::Create("fade", 0);
  fade->SetCurve<Light>("", "m_Intensity", Fade(4, 0.5f, 1));
  auto original = SceneObject::Create("fx");
  original->SetActive(false);
  original->AddComponent<Light>();
  auto anim = original->AddComponent<Animation>();
  {
    TemplateAssets::Scope scope([&](std::string_view name, std::string_view kind) {
      return name == "fade" && kind == "clip" ? fade : nullptr;
    });
    ASSERT_TRUE(anim->OnMessage("OnDeserialize", R"({"clip": "fade"})"));
  }
  EXPECT_EQ(anim->clip(), fade);
  EXPECT_TRUE(anim->playAutomatically());
  auto copy = Object::Instantiate(original);
  copy->SetActive(true);
  Host::Frame(0.25);
  EXPECT_NEAR(copy->GetComponent<Light>()->intensity(), 2, 1e-4f);
  EXPECT_FLOAT_EQ(original->GetComponent<Light>()->intensity(), 1);
  // Without playing automatically the copy waits for Play().
  ASSERT_TRUE(anim->OnMessage("OnDeserialize", R"({"playAutomatically": false})"));
  auto idle = Object::Instantiate(original);
  idle->SetActive(true);
  Host::Frame(0.25);
  EXPECT_FLOAT_EQ(idle->GetComponent<Light>()->intensity(), 1);
  ASSERT_TRUE(idle->GetComponent<Animation>()->Play());
  Host::Frame(0.25);
  EXPECT_NEAR(idle->GetComponent<Light>()->intensity(), 2, 1e-4f);
}

TEST_F(RuntimeClipTest, BindsByRelativePathAndExactTypeAndSkipsWhatIsMissing) {
  auto object = SceneObject::Create("fx");
  auto glow = SceneObject::Create("glow");
  glow->transform()->SetParent(object->transform(), false);
  auto own = object->AddComponent<Light>();
  auto child = glow->AddComponent<Light>();
  auto anim = object->AddComponent<Animation>();
  auto clip = AnimationClip::Create("pulse", 0, WrapMode::Loop);
  clip->SetCurve<Light>("glow", "m_Intensity", AnimationCurve({{0, 0, 4, 4}, {2, 8, 4, 4}}));
  clip->SetCurve<Light>("glow", "m_Color.g", AnimationCurve({{0, 1}, {2, 1}}));
  clip->SetCurve<Light>("missing/child", "m_Intensity", AnimationCurve({{0, 5}}));
  clip->SetCurve<Animation>("", "m_Intensity", AnimationCurve({{0, 5}}));
  clip->SetCurve<Light>("glow", "m_Color.g", AnimationCurve({{0, 0.5f}, {2, 0.5f}}));  // replaces
  anim->AddClip(clip, "pulse");
  child->SetColor(Color(0, 0, 0, 1));
  ASSERT_TRUE(anim->Play("pulse"));
  for (int f = 0; f < 5; ++f) Host::Frame(0.5);  // 2.5 s into a looping 2 s clip
  EXPECT_NEAR(child->intensity(), 2, 1e-4f);
  EXPECT_FLOAT_EQ(child->color().g, 0.5f);
  EXPECT_FLOAT_EQ(own->intensity(), 1);  // untouched: no curve names the object's own light
  // A curve without keys removes its binding.
  clip->SetCurve<Light>("glow", "m_Intensity", AnimationCurve());
  Host::Frame(0.5);
  EXPECT_NEAR(child->intensity(), 2, 1e-4f);
  EXPECT_EQ(clip->curves().size(), 3u);
}

}  // namespace
}  // namespace orv::host
