// The blit effects on the main camera, read from the draw log and their materials on the stepped
// clock: what each pass draws, the timed ones' curves and endings, and their temporaries.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/blur_screen_effect.h"
#include "engine/effects/gray_screen_effect.h"
#include "engine/effects/image_effects.h"
#include "engine/effects/motion_blur_screen_effect.h"
#include "engine/effects/red_screen_effect.h"
#include "engine/effects/screen_distortion_effect.h"
#include "engine/effects/twirl_effect.h"
#include "host/image/image_codec.h"
#include "host/loop/time.h"
#include "host/lua/ref.h"
#include "tests/engine/screen_effects/screen_effect_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

// The half-sine fades and the degree-to-radian checks below share this constant.
constexpr float kPi = std::numbers::pi_v<float>;

// Adds a Lua state to the camera world, for the effects that call a script back when they end. The
// state is a member, so it is ready before SetUp and closes only after the inherited TearDown has
// run.
class ScreenBlitTest : public test::ScreenEffectEnv {
 protected:
  void SetUp() override {
    ScreenEffectEnv::SetUp();
    // Each test starts with a fresh counter at zero, so Calls() counts only what its own effects
    // did.
    lua_.Run("calls = 0; function done() calls = calls + 1 end");
  }
  // The Lua function `done`, which counts its calls in `calls`.
  host::lua::FunctionRef Done() {
    // The function is read at the top of the stack and popped after the reference is made, so the
    // stack ends as it began.
    lua_getglobal(lua_.L(), "done");
    auto fn = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return fn;
  }
  // Eval hands back text, which is turned into a number so that tests can compare counts.
  int Calls() { return std::stoi(lua_.Eval("calls")); }
  // The one copy of this frame, through the effect's material onto the screen.
  template <typename E>
  void ExpectOneBlitThrough(const E& effect) {
    // A failed ASSERT in here leaves only this helper. The calling test carries on with its next
    // line.
    const auto blits = Blits();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0]->source, CameraFrame());
    EXPECT_EQ(blits[0]->target, nullptr);
    // Asserted, not just expected, because the next line reads the shader through it.
    ASSERT_TRUE(blits[0]->material);
    EXPECT_EQ(blits[0]->material->shader()->name(), E::kShaderName);
  }

  test::LuaTestState lua_;
};

TEST_F(ScreenBlitTest, EachPlainEffectCopiesTheFrameThroughItsOwnShader) {
  // The effect comes in as a shared pointer and its type is taken from element_type, which gives
  // access to the static shader name. Each effect is added in the call's argument, so it joins the
  // camera after the one before has been destroyed.
  auto check = [&](auto effect) {
    using E = typename decltype(effect)::element_type;
    SCOPED_TRACE(E::kShaderName);
    Frame();
    ExpectOneBlitThrough(*effect);
    // Whatever temporary textures the pass took must be given back within the same frame.
    EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
    effect->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Blits().empty());  // the camera draws straight to the screen
    // Takes the component off the camera, so that the next effect is the only one there and the
    // count of one blit stays true.
    host::Object::DestroyImmediate(effect);
  };
  check(camera_object_->AddComponent<GrayScreenEffect>());
  check(camera_object_->AddComponent<BlurScreenEffect>());
  check(camera_object_->AddComponent<RedScreenEffect>());
  check(camera_object_->AddComponent<TwirlEffect>());
  check(camera_object_->AddComponent<ScreenDistortionEffect>());
}

// Compares each frame of a fade with a table of expected shader values, then runs one frame more
// to see the effect switch itself off.
TEST_F(ScreenBlitTest, GrayFadesFollowHalfSinesAndEnd) {
  struct Step {
    float percent;
    float intensity;
  };
  // Frames of 1/16 s: a 0.5 s fade is eight frames; twice, four frames at 1 / 1.3, then eight.
  auto single = std::vector<Step>{};
  // After k frames k/8 of the fade is over, so k = 2 gives sin(pi/4) = 0.707 and k = 4 the peak of
  // 1. The eighth frame is not listed, because the effect is off by then.
  for (int k = 1; k < 8; ++k) single.push_back({std::sin(k / 8.0f * kPi), 1});
  auto twice = std::vector<Step>{};
  // The first flash takes half the time, 0.25 s or four frames, and peaks at k = 2. Its intensity
  // is 1 / 1.3, about 0.77.
  for (int k = 1; k < 4; ++k) twice.push_back({std::sin(k / 4.0f * kPi), 1 / 1.3f});
  // The frame that ends the first flash already draws the start of the second: share 0 at full
  // intensity. That makes 3 + 1 + 7 = 11 frames to check.
  twice.push_back({0, 1});
  for (int k = 1; k < 8; ++k) twice.push_back({std::sin(k / 8.0f * kPi), 1});
  struct Case {
    bool flashTwice;
    std::vector<Step> steps;
  };
  for (const Case& c : {Case{false, single}, Case{true, twice}}) {
    SCOPED_TRACE(c.flashTwice ? "twice" : "once");
    auto gray = camera_object_->AddComponent<GrayScreenEffect>();
    // Off first, so that the enabled() check in the loop proves that FadeGrayScreen itself
    // switches the effect on.
    gray->SetEnabled(false);
    gray->FadeGrayScreen(0.5f, 1, c.flashTwice);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      // 1/16 is exact in binary, so eight frames add up to exactly 0.5 s and the end cannot slip
      // by a frame through rounding.
      Frame(0.0625);
      ASSERT_TRUE(gray->enabled());
      ExpectOneBlitThrough(*gray);
      const auto& m = Blits()[0]->material;
      EXPECT_NEAR(m->GetFloat("_GrayPercent"), c.steps[i].percent, 1e-5);
      EXPECT_NEAR(m->GetFloat("_intensity"), c.steps[i].intensity, 1e-5);
    }
    // The eighth frame of a single fade, the twelfth of a double one. The effect goes off before
    // it draws, so this frame has no blit at all.
    Frame(0.0625);
    EXPECT_FALSE(gray->enabled());
    EXPECT_TRUE(Blits().empty());
    host::Object::DestroyImmediate(gray);
  }
}

// The fade flag used to outlive its fade: a later plain enable then ran out like a fade.
TEST_F(ScreenBlitTest, APlainEnableAfterAFadeStaysOn) {
  auto gray = camera_object_->AddComponent<GrayScreenEffect>();
  gray->FadeGrayScreen(0.2f, 1, false);
  // 20 frames of 0.02 s are 0.4 s, twice the length of the fade.
  Frames(20);
  ASSERT_FALSE(gray->enabled());
  gray->SetEnabled(true);
  // A whole second, five times the fade, so a fade still running in secret would have ended the
  // effect by now.
  Frames(50);
  EXPECT_TRUE(gray->enabled());
  // The share is the shader's default: no fade writes it.
  EXPECT_FALSE(Blits()[0]->material->HasProperty("_GrayPercent"));

  // Switched off mid-fade and on again: plain too.
  gray->FadeGrayScreen(0.2f, 1, true);
  // One frame is 0.02 s of a 0.2 s fade, so the switch below falls in the middle of it.
  Frame();
  gray->SetEnabled(false);
  gray->SetEnabled(true);
  Frames(50);
  EXPECT_TRUE(gray->enabled());
}

// A length of zero must not reach a division: the speed stays finite, and each of the two flashes
// is over within one frame.
TEST_F(ScreenBlitTest, AFadeOfNoLengthEndsAtItsFirstFrame) {
  auto gray = camera_object_->AddComponent<GrayScreenEffect>();
  gray->FadeGrayScreen(0, 1, true);
  EXPECT_TRUE(std::isfinite(gray->mSpeed));
  Frame();
  Frame();  // the second, doubled flash
  EXPECT_FALSE(gray->enabled());
}

// Follows the speed given to the shader through two enables: a pulse until kSplashTime, then a
// steady fall until the effect switches itself off.
TEST_F(ScreenBlitTest, TheRedScreenPulsesOnEveryEnable) {
  // Two by two pixels of four bytes each make the 16 bytes.
  host::image::Image picture{2, 2, std::vector<uint8_t>(16, 200)};
  // Served before the component exists, so the file is there whenever the effect first asks for
  // it.
  ServeFile("/misc/textures/RedScreen.png", host::image::EncodePng(picture));
  auto red = camera_object_->AddComponent<RedScreenEffect>();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // In the first round the new component is already on and no frame has run, so `start` still
    // marks its beginning. In the second round this call wakes an effect that had ended.
    red->SetEnabled(true);
    float pulse_end = 0, off = 0;
    const float start = host::Time::time();
    float last_speed = 0;
    // 400 frames are 8 s. The bound makes an effect that does not end fail the checks below
    // instead of hanging the test.
    for (int i = 0; i < 400 && red->enabled(); ++i) {
      Frame();
      // The frame that switches the effect off has no blit, so there would be no material to read.
      if (!red->enabled()) break;
      const auto& m = Blits()[0]->material;
      const float speed = m->GetFloat("_Speed");
      const float t = host::Time::time() - start;
      // Frames within a millisecond of kSplashTime match neither branch, since float rounding
      // decides on which side of the change they fall.
      if (t < RedScreenEffect::kSplashTime - 1e-3f) {
        // The wave runs on the absolute clock, not on the time since the enable, so the two rounds
        // may start at different phases. The speed stays between 0.3 and 0.8.
        EXPECT_NEAR(speed, std::fabs(std::cos(host::Time::time() * 5)) * 0.5f + 0.3f, 1e-5) << t;
        pulse_end = t;
      } else if (t > RedScreenEffect::kSplashTime + 1e-3f) {
        EXPECT_NEAR(speed, last_speed - 0.01f, 1e-5) << t;  // 0.5 a second
      }
      // Kept on every frame, also on one that neither branch checks, so the first check of the
      // fall has the frame just before it to compare with.
      last_speed = speed;
      off = t;
      ASSERT_TRUE(m->GetTexture("_RedScreen"));
      EXPECT_EQ(m->GetTexture("_RedScreen"), red->redScreenTexture());
    }
    EXPECT_FALSE(red->enabled());
    // Shows that the pulse branch was really taken until late in the splash, and not skipped by an
    // early end.
    EXPECT_GT(pulse_end, 1.3f);
    EXPECT_GT(off, RedScreenEffect::kSplashTime);
    // The fall starts from 0.8 at most and loses 0.5 a second, so it lasts up to 1.6 s. The 0.03
    // leaves room for a frame and a half.
    EXPECT_LT(off, RedScreenEffect::kSplashTime + 1.6f + 0.03f);
  }
  EXPECT_EQ(red->redScreenTexture()->width(), 2);
}

// The texture used to be read and decoded at every copy.
TEST_F(ScreenBlitTest, AMissingRedScreenTextureIsAskedForOnce) {
  // No file is served here. The effect still copies the frame each time, and ten frames leave a
  // single line in the log.
  auto red = camera_object_->AddComponent<RedScreenEffect>();
  Frames(10);
  EXPECT_EQ(Blits().size(), 1u);
  EXPECT_EQ(Logged("SyncResLoader: Load Texture Failed. filePath = /misc/textures/RedScreen.png"),
            1);
}

TEST_F(ScreenBlitTest, TheTwirlSwingsAboutItsCentre) {
  auto twirl = camera_object_->AddComponent<TwirlEffect>();
  twirl->factor = 0.7f;
  twirl->center = {0.75f, 0.4f};
  twirl->radius = {0.3f, 0.8f};
  Frames(3);
  ExpectOneBlitThrough(*twirl);
  // The angle swings between -1.3 and 1.3 degrees. At a factor of 0.7 a full swing takes 2 * pi /
  // 0.7, about 9 s.
  const float angle = std::sin(host::Time::time() * 0.7f) * 1.3f;
  EXPECT_NEAR(twirl->angle, angle, 1e-6);
  const auto& m = Blits()[0]->material;
  // The component keeps degrees and the shader gets radians, so the peak of 1.3 arrives as about
  // 0.0227.
  EXPECT_NEAR(m->GetFloat("_Angle"), angle * kPi / 180, 1e-6);
  // One vector carries both pairs: the centre in x and y, the radius in z and w.
  const host::Vector4 cr = m->GetVector("_CenterRadius");
  EXPECT_FLOAT_EQ(cr.x, 0.75f);
  EXPECT_FLOAT_EQ(cr.y, 0.4f);
  EXPECT_FLOAT_EQ(cr.z, 0.3f);
  EXPECT_FLOAT_EQ(cr.w, 0.8f);
}

// Calls the static helper without a camera or the fixture, so the test resets the host itself
// before and after.
TEST(ImageEffects, RenderDistortionMirrorsAnUpsideDownSource) {
  host::Host::Reset();
  auto material = host::Material::Create(host::Shader::Create("Test/Twirl"));
  auto target = host::RenderTexture::Create(64, 64, 0, host::RenderTextureFormat::ARGB32);
  for (bool upsideDown : {false, true}) {
    SCOPED_TRACE(upsideDown);
    auto source = host::RenderTexture::Create(64, 32, 0, host::RenderTextureFormat::ARGB32);
    source->SetStoredUpsideDown(upsideDown);
    ImageEffects::RenderDistortion(material, source, target, 90, {0.25f, 0.2f}, {0.3f, 0.3f});
    // For an upside-down source the centre is mirrored, 1 - 0.2 = 0.8, and the turn goes the other
    // way. Flipping only one of the two would twist the wrong spot or in the wrong direction.
    const float angle = upsideDown ? -90.0f : 90.0f;
    EXPECT_FLOAT_EQ(material->GetVector("_CenterRadius").y, upsideDown ? 0.8f : 0.2f);
    EXPECT_FLOAT_EQ(material->GetFloat("_Angle"), angle * kPi / 180);
    // The rotation turns x into y (or -y).
    const host::Vector3 turned = material->GetMatrix("_RotationMatrix").MultiplyVector({1, 0, 0});
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, upsideDown ? -1 : 1, 1e-6);
    // The log still holds the blit of the first round, so the last entry is the one to look at.
    EXPECT_EQ(host::DrawLog::OfKind(host::DrawOpKind::Blit).back()->material, material);
  }
  host::Host::Reset();
}

// Drives one whole run, a hold at full distance followed by a fade, and then enables the effect
// again to see that the callback was used up.
TEST_F(ScreenBlitTest, TheMotionBlurHoldsThenFadesAndCallsBackOnce) {
  auto blur = camera_object_->AddComponent<MotionBlurScreenEffect>();
  // Off while init sets the values, so that the enable below starts the run with all of them in
  // place.
  blur->SetEnabled(false);
  blur->init(4, 0.26f, 2.94f, 0.2f, 0, Done());
  blur->SetEnabled(true);
  EXPECT_FLOAT_EQ(blur->material()->GetFloat("_SampleStrength"), 2.94f);
  std::vector<float> dists;
  int frames = 0;
  while (blur->enabled() && frames < 100) {
    // Frames of 0.03 s put the end of the 0.2 s hold between two frames, after 0.18 and before
    // 0.21, away from any rounding.
    Frame(0.03);
    ++frames;
    if (!blur->enabled()) break;
    const auto blits = Blits();
    // Two passes work on small textures and the third brings the result to the screen. A
    // down-sample count of 4 makes 1280 x 720 into 320 x 180.
    ASSERT_EQ(blits.size(), 3u);
    for (const auto* b : {blits[0], blits[1]}) {
      EXPECT_EQ(b->target->width(), 320);
      EXPECT_EQ(b->target->height(), 180);
    }
    EXPECT_EQ(blits[1]->pass, 0);
    EXPECT_EQ(blits[2]->pass, 1);
    EXPECT_EQ(blits[2]->target, nullptr);
    dists.push_back(blits[2]->material->GetFloat("_SampleDist"));
    EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
  }
  // Seven frames of 0.03 s pass 0.2 s; then 0.24 ... 0.02 and off at the 13th fading frame.
  ASSERT_EQ(dists.size(), 7u + 12u);
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(dists[i], 0.26f) << i;
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(dists[7 + i], 0.24f - 0.02f * i, 1e-5) << i;
  // 7 held frames, 12 fading ones and the one that switches off.
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(Calls(), 1);
  // The fade does not eat into the configured distance, so the next enable starts from 0.26 again.
  EXPECT_FLOAT_EQ(blur->mSampleDist, 0.26f);
  // Again without a new init: the callback is gone.
  blur->SetEnabled(true);
  // 40 frames are 0.8 s, longer than the 0.6 s of the first run, so this one ends as well.
  Frames(40);
  EXPECT_FALSE(blur->enabled());
  EXPECT_EQ(Calls(), 1);
}

// A count of 0 used to divide the screen by zero.
TEST_F(ScreenBlitTest, AMotionBlurCountOfNoneCountsAsOne) {
  auto blur = camera_object_->AddComponent<MotionBlurScreenEffect>();
  // The duration of 10 s keeps the blur on for the frame below, and the empty reference stands for
  // no callback.
  blur->init(0, 0.26f, 2.94f, 10, 0, {});
  EXPECT_EQ(blur->mDownSampleCount, 1);
  // The size is static, so it belongs to the class and not to one blur. Divided by 1 it stays the
  // whole screen.
  EXPECT_EQ(MotionBlurScreenEffect::mWidth, 1280);
  EXPECT_EQ(MotionBlurScreenEffect::mHeight, 720);
  Frame();
  EXPECT_EQ(Blits()[0]->target->width(), 1280);
}

// The ring's radius grows by a step that itself grows, and the run ends once a drawn radius has
// reached the limit.
TEST_F(ScreenBlitTest, TheDistortionRingSpreadsThenCallsBackOnce) {
  auto ring = camera_object_->AddComponent<ScreenDistortionEffect>();
  ring->SetEnabled(false);
  ring->Init({0.3f, 0.6f}, 0.01f, 1.34f, 0.2f, 0, Done());
  ring->SetEnabled(true);
  std::vector<float> radii;
  for (int i = 0; i < 100 && ring->enabled(); ++i) {
    Frame();
    if (!ring->enabled()) break;
    ExpectOneBlitThrough(*ring);
    const auto& m = Blits()[0]->material;
    radii.push_back(m->GetFloat("_Radius"));
    EXPECT_FLOAT_EQ(m->GetFloat("_CenterX"), 0.3f);
    EXPECT_FLOAT_EQ(m->GetFloat("_CenterY"), 0.6f);
    EXPECT_FLOAT_EQ(m->GetFloat("_WaveSize"), 0.2f);
  }
  // The steps are 0.015, 0.02, 0.025 and so on, which makes radius n equal to 0.01 + 0.01n +
  // 0.0025n(n + 1). Radius 20 is 1.26 and radius 21 is 1.375, the first past 1.34. It is still
  // drawn, and the frame after it switches the ring off.
  ASSERT_EQ(radii.size(), 22u);
  const float first[] = {0.01f, 0.025f, 0.045f, 0.07f, 0.1f};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(radii[i], first[i], 1e-5) << i;
  EXPECT_LT(radii[20], 1.34f);
  EXPECT_GE(radii[21], 1.34f);
  EXPECT_FALSE(ring->enabled());
  EXPECT_EQ(Calls(), 1);

  // A second ring with a new centre.
  ring->Init({0.8f, 0.1f}, 0.01f, 1.34f, 0.2f, 0, {});
  ring->SetEnabled(true);
  Frame();
  const auto& m = Blits()[0]->material;
  EXPECT_FLOAT_EQ(m->GetFloat("_CenterX"), 0.8f);
  EXPECT_FLOAT_EQ(m->GetFloat("_CenterY"), 0.1f);
  // The radius starts over and does not go on from where the first ring ended.
  EXPECT_NEAR(m->GetFloat("_Radius"), 0.01f, 1e-6);
}

// The ring used to take one more step after its end, so a ring its callback started began a
// step late; and a material made anew (the camera switched off and on) lacked the centre.
TEST_F(ScreenBlitTest, ARingStartedByTheCallbackBeginsAtItsFirstStep) {
  // A lambda turned into a plain Lua C function cannot capture, so it reaches the ring through
  // this static.
  static ScreenDistortionEffect* ring_for_callback = nullptr;
  auto ring = camera_object_->AddComponent<ScreenDistortionEffect>();
  ring_for_callback = ring.get();
  lua_pushcfunction(lua_.L(), [](lua_State*) -> int {
    // Runs while the first ring is ending and only sets up the next one; the test enables it
    // further down.
    ring_for_callback->Init({0.5f, 0.5f}, 0.01f, 0.05f, 0.1f, 0, {});
    return 0;
  });
  auto restart = host::lua::FunctionRef::FromStack(lua_.L(), -1);
  lua_pop(lua_.L(), 1);
  ring->Init({0.2f, 0.2f}, 0.01f, 0.05f, 0.1f, 0, restart);
  // The radii drawn are 0.01, 0.025, 0.045 and 0.07. The last is past 0.05, so the fifth frame
  // ends the ring and runs the callback.
  Frames(5);
  ASSERT_FALSE(ring->enabled());
  // Zero means that no step was taken after the callback's Init, so the first frame of the new
  // ring shows 0.01.
  EXPECT_FLOAT_EQ(ring->mCurRadius, 0);
  ring->SetEnabled(true);
  Frame();
  EXPECT_NEAR(Blits()[0]->material->GetFloat("_Radius"), 0.01f, 1e-6);

  camera_object_->SetActive(false);
  camera_object_->SetActive(true);
  Frame();
  ASSERT_TRUE(ring->enabled());
  // The centre of the callback's Init, written again to the new material.
  EXPECT_FLOAT_EQ(Blits()[0]->material->GetFloat("_CenterX"), 0.5f);
  // The static outlives the test and the ring does not, so the pointer must not stay behind.
  ring_for_callback = nullptr;
}

}  // namespace
}  // namespace orv
