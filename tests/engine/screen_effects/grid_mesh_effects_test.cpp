// The screen effects drawn on a grid mesh: the distortion ring, the masked distortion, the screen
// wave and the rain lightning, read from the draw log and their material values on the stepped
// clock.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/image_effect_manager.h"
#include "engine/effects/mask_screen_distortion_effect.h"
#include "engine/effects/plane_shadow_camera.h"
#include "engine/effects/rain_light_screen_effect.h"
#include "engine/effects/screen_distortion_effect2.h"
#include "engine/effects/screen_effect_base.h"
#include "engine/effects/screen_wave_effect.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "host/lua/stack_guard.h"
#include "host/math/random.h"
#include "host/render/mesh.h"
#include "tests/engine/screen_effects/screen_effect_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

using M = ImageEffectManager;

// Runs screen effects on a clock of 0.02 s frames and checks the draws they log, their material
// values and the render textures they borrow. A test opens an effect through the manager's static
// switches, advances frames, then reads the component that the manager or the camera holds. The
// ring is enabled by the manager's Update, so its tests use Step, while the wave, the mask and the
// flash run on plain frames. The manager, the shadow camera and the texture loader are static
// state, so the fixture puts them back after each test. The last test drives Lua hooks instead.
class GridMeshEffectsTest : public test::ScreenEffectEnv {
 protected:
  void SetUp() override {
    ScreenEffectEnv::SetUp();
    M::ResetForTests();
    CommonConst::AirWallLayer = 9;
    // The count of borrowed textures is static, so TexturesHeld compares against this baseline and
    // reports the change since setup.
    in_use_ = host::RenderTexture::temporaryInUse();
  }
  // These statics outlive the fixture. The loader installed by the mask tests captures its
  // fixture's this pointer, so leaving it set would let a later test call into a destroyed object.
  void TearDown() override {
    PlaneShadowCamera::EnabledShadow = false;
    PlaneShadowCamera::PlaneShadowCam = nullptr;
    PlaneShadowCamera::planeShadowObject = nullptr;
    CommonProxy::LoadTextureFromBundleFun = nullptr;
    M::ResetForTests();
    ScreenEffectEnv::TearDown();
  }
  // A frame with the switchboard's update, as the scripts run it.
  static void Step() {
    // The frame runs first, so an effect that Update enables here draws in the next frame at the
    // earliest.
    Frame();
    M::Update();
  }
  int TexturesHeld() const { return host::RenderTexture::temporaryInUse() - in_use_; }
  static std::vector<const host::DrawOp*> MeshDraws() {
    return host::DrawLog::OfKind(host::DrawOpKind::DrawMesh);
  }

  int in_use_ = 0;
};

TEST_F(GridMeshEffectsTest, TheRingStartsAtItsRadiusPlusOneStepAndResetsWhenItEnds) {
  // After the centre come the radius step 0.25, the end radius 1.2, the value 2 behind _WaveSize,
  // and the delay. This short form starts from a radius of 0.1, so the first drawn frame already
  // shows 0.35.
  M::ScreenDistortionEffect2(true, {0.4f, 0.6f}, 0.25f, 1.2f, 2, 0, {});
  auto ring = M::HeldScreenDistortionEffect2();
  ASSERT_TRUE(ring);
  Step();  // enabled by the update
  ASSERT_TRUE(ring->enabled());
  Frame();
  const auto& m = ring->mDistortionMaterial;
  EXPECT_FLOAT_EQ(m->GetFloat("_Radius"), 0.1f + 0.25f);
  EXPECT_FLOAT_EQ(m->GetFloat("_CenterX"), 0.4f);
  EXPECT_FLOAT_EQ(m->GetFloat("_WaveSize"), static_cast<float>(M_PI));
  // Drawn to the screen on the fine grid from a half-size texture, given back at once.
  auto draws = MeshDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->mesh, M::PolygonMesh());
  EXPECT_EQ(draws[0]->target, nullptr);
  auto frame = CameraFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 640);
  EXPECT_EQ(frame->depth(), 16);
  EXPECT_EQ(m->GetTexture("_MainTex"), frame);
  EXPECT_EQ(TexturesHeld(), 0);

  // 0.35, 0.605, 0.865, 1.13, 1.4: the frame after the radius passed 1.2 ends the ring.
  for (float radius : {0.605f, 0.865f, 1.13f, 1.4f}) {
    // The step itself grows by 0.005 a frame: 0.35 + 0.255 = 0.605, + 0.26 = 0.865, + 0.265 =
    // 1.13, + 0.27 = 1.4.
    Frame();
    EXPECT_NEAR(m->GetFloat("_Radius"), radius, 1e-5);
  }
  // 1.4 is past the limit, yet the ring is still on, because the limit is checked before a step
  // and not after it.
  EXPECT_TRUE(ring->enabled());
  Frame();
  EXPECT_FALSE(ring->enabled());
  EXPECT_FLOAT_EQ(m->GetFloat("_Radius"), 0.1f + 0.25f) << "reset before that frame's step";
  EXPECT_EQ(TexturesHeld(), 0);
}

TEST_F(GridMeshEffectsTest, AZeroWaveSizeOrDownSampleDoesNotDivideByZero) {
  // The long form also takes the start radius, ahead of the step, and a down-sample after the
  // delay. The wave value and the down-sample are the zeros under test.
  M::ScreenDistortionEffect2(true, {0.5f, 0.5f}, 0.1f, 0.01f, 1.34f, 0, 0, 0, {});
  Step();
  Frame();
  auto ring = M::HeldScreenDistortionEffect2();
  EXPECT_TRUE(std::isfinite(ring->mDistortionMaterial->GetFloat("_WaveSize")));
  ASSERT_TRUE(CameraFrame());
  EXPECT_EQ(CameraFrame()->width(), 1280) << "a divisor of 0 counts as the full screen";

  M::ScreenWaveEffect(true, 0, {0.5f, 0.5f}, 1, 1, 1, 1);
  Frame();
  EXPECT_EQ(M::HeldScreenWaveEffect()->mMainRT->width(), 1280);
}

TEST_F(GridMeshEffectsTest, TheWaveDepthFollowsThePlanarShadowsAndItsTextureIsGivenBack) {
  // The second pass reopens the wave after a close, so the depth has to be chosen anew at each
  // opening: 16 without shadows, 24 with them.
  for (bool shadows : {false, true}) {
    SCOPED_TRACE(shadows);
    PlaneShadowCamera::EnabledShadow = shadows;
    M::ScreenWaveEffect(true, 1, {0.5f, 0.5f}, 1, 2, 3, 0.1f);
    auto wave = M::HeldScreenWaveEffect();
    ASSERT_TRUE(wave && wave->mMainRT);
    EXPECT_EQ(wave->mMainRT->depth(), shadows ? 24 : 16);
    EXPECT_EQ(wave->mMainRT->filterMode(), host::FilterMode::Point);
    Frame();
    EXPECT_EQ(CameraFrame(), wave->mMainRT);
    ASSERT_EQ(MeshDraws().size(), 1u);
    EXPECT_EQ(MeshDraws()[0]->target, nullptr);
    // Unlike the ring, the wave keeps its texture between frames, because the camera renders into
    // it for as long as the effect is open.
    EXPECT_EQ(TexturesHeld(), 1);
    M::ScreenWaveEffect(false, 1, {0.5f, 0.5f}, 1, 2, 3, 0.1f);
    EXPECT_EQ(TexturesHeld(), 0);
    EXPECT_EQ(camera_->targetTexture(), nullptr);
  }
}

// While open, the wave switches the shadow camera off and renders it by hand into its own texture,
// so the shadows are part of the picture being distorted. Without the switch back on closing, the
// shadow camera would stay off.
TEST_F(GridMeshEffectsTest, TheWaveRendersThePlanarShadowCameraAndSwitchesItBackOn) {
  auto holder = host::SceneObject::Create("planeShadowCamera");
  PlaneShadowCamera::planeShadowObject = holder;
  PlaneShadowCamera::PlaneShadowCam = holder->AddComponent<host::Camera>();
  M::ScreenWaveEffect(true, 1, {0.5f, 0.5f}, 1, 2, 3, 0.1f);
  Frame();
  EXPECT_FALSE(PlaneShadowCamera::PlaneShadowCam->enabled());
  auto renders = host::DrawLog::OfKind(host::DrawOpKind::Render);
  ASSERT_FALSE(renders.empty());
  EXPECT_EQ(renders.back()->camera, PlaneShadowCamera::PlaneShadowCam);
  EXPECT_EQ(renders.back()->target, M::HeldScreenWaveEffect()->mMainRT);
  M::ScreenWaveEffect(false, 1, {0.5f, 0.5f}, 1, 2, 3, 0.1f);
  EXPECT_TRUE(PlaneShadowCamera::PlaneShadowCam->enabled());
}

class MaskDistortionTest : public GridMeshEffectsTest {
 protected:
  void SetUp() override {
    GridMeshEffectsTest::SetUp();
    noise_ = host::Texture2D::Create(4, 4);
    CommonProxy::LoadTextureFromBundleFun = [this](const std::string& path) {
      requested_.push_back(path);
      return noise_;
    };
  }
  static void Open(float delay, float duration = 1) {
    M::MaskScreenDistortionEffect(true, 0.2f, 0.03f, delay, duration, false, "noise01", 4, 1);
  }
  std::shared_ptr<host::Texture2D> noise_;
  std::vector<std::string> requested_;
};

TEST_F(MaskDistortionTest, AfterItsDelayAMaskCameraDrawsTheLayerAndTheFrameIsDistorted) {
  // Four frames make 0.08 s, short of the 0.09 s delay, and the fifth reaches 0.10 s and begins
  // the effect. The 0.2 s duration is ten frames, which the eleven run after that exceed.
  Open(0.09f, 0.2f);
  auto mask = M::HeldMaskScreenDistortionEffect();
  ASSERT_TRUE(mask);
  EXPECT_EQ(requested_, std::vector<std::string>{"model/auxTexture/commonTexture/noise01.assetpk"});
  Frames(4);  // 0.08 s: still waiting, nothing redirected
  EXPECT_FALSE(mask->mBegined);
  EXPECT_TRUE(MeshDraws().empty());
  Frame();
  ASSERT_TRUE(mask->mBegined);
  auto cam = mask->mAdditionalCam;
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->gameObject()->name(), "additionalDistortCam");
  EXPECT_EQ(cam->cullingMask(), 1 << 9);
  // One below the main camera's depth puts the mask camera earlier in the render order, so the
  // mask is ready when the frame is distorted.
  EXPECT_EQ(cam->depth(), camera_->depth() - 1);
  EXPECT_EQ(cam->replacementShader()->name(), "K7/ScreenEffect/MaskObj");
  ASSERT_TRUE(mask->mMaskRT);
  EXPECT_EQ(mask->mMaskRT->width(), 320);
  EXPECT_EQ(cam->targetTexture(), mask->mMaskRT);
  const auto& m = mask->mDistortionMaterial;
  EXPECT_EQ(m->GetTexture("_NoiseTex"), noise_);
  EXPECT_EQ(m->GetTexture("_MaskTex"), mask->mMaskRT);
  EXPECT_FLOAT_EQ(m->GetFloat("_DistortStrength"), 0.03f);

  Frame();
  auto draws = MeshDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->material, m);
  EXPECT_EQ(draws[0]->mesh, M::PolygonMesh());
  // One texture is the mask and the other the redirected frame.
  EXPECT_EQ(TexturesHeld(), 2);
  Frames(10);  // past its duration
  EXPECT_FALSE(mask->enabled());
  EXPECT_FALSE(cam->enabled());
  EXPECT_EQ(TexturesHeld(), 0);
  EXPECT_EQ(camera_->targetTexture(), nullptr);
}

// A second run on the component used to find its grid dropped by the first run's end and draw
// nothing over the redirected frame.
TEST_F(MaskDistortionTest, ASecondRequestReusesTheComponentRestartsTheDelayAndDrawsAgain) {
  Open(0, 0.1f);
  auto mask = M::HeldMaskScreenDistortionEffect();
  Frames(10);
  ASSERT_FALSE(mask->enabled());
  Open(0.05f);
  EXPECT_EQ(M::HeldMaskScreenDistortionEffect(), mask);
  EXPECT_EQ(camera_object_->GetComponents<MaskScreenDistortionEffect>().size(), 1u);
  EXPECT_FALSE(mask->mBegined);
  // Two frames are 0.04 s, under the new 0.05 s delay, and two more pass it. The first run's delay
  // of 0 would have begun already.
  Frames(2);
  EXPECT_FALSE(mask->mBegined) << "the delay restarted";
  Frames(2);
  ASSERT_TRUE(mask->mBegined);
  Frame();
  ASSERT_EQ(MeshDraws().size(), 1u);
  EXPECT_EQ(MeshDraws()[0]->mesh, M::PolygonMesh());
}

TEST_F(MaskDistortionTest, ASecondMaskComponentOnTheCameraIsRefused) {
  Open(0);
  Frame();
  ASSERT_TRUE(M::HeldMaskScreenDistortionEffect()->mBegined);
  auto second = camera_object_->AddComponent<MaskScreenDistortionEffect>();
  second->SetArg(0.2f, 0.03f, 0, 1, false, "noise01", 4, 1);
  Frame();
  EXPECT_FALSE(second->enabled());
  EXPECT_EQ(Logged("Already have one MaskScreenDistortionEffect running, not support multiple "
                   "MaskScreenDistortionEffect instance!"),
            1);
  // The one child is the running effect's mask camera; the refused component must not add another.
  EXPECT_EQ(camera_object_->transform()->childCount(), 1);
}

class RainLightTest : public GridMeshEffectsTest {
 protected:
  void SetUp() override {
    GridMeshEffectsTest::SetUp();
    auto light = host::SceneObject::Create("light");
    light->transform()->SetParent(camera_object_->transform(), false);
    sprite_ = light->AddComponent<host::MeshRenderer>();
    sprite_->SetSharedMaterial(host::Material::Create(Shader("K7/Default")));
    sprite_->SetEnabled(false);
  }
  // Starts a flash with the first seed from 1 whose draw picks the wanted pattern.
  std::shared_ptr<RainLightScreenEffect> Flash(bool thrice, float total, float intensity) {
    // The loop has no bound of its own and ends when a seed's first value falls on the wanted side
    // of 0.5.
    for (int seed = 1;; ++seed) {
      host::Random::InitState(seed);
      if ((host::Random::value() > 0.5f) != thrice) continue;
      // The probe used up the seed's first value, so the seed is set again for the flash to draw
      // the same one. This relies on the pattern being the flash's first draw from the generator.
      host::Random::InitState(seed);
      M::RainLightEffect(total, intensity, 4);
      return camera_object_->GetComponent<RainLightScreenEffect>();
    }
  }
  std::shared_ptr<host::MeshRenderer> sprite_;
};

// With a total of 3 s, the pattern of three takes all 150 frames, and the pattern of two ends
// after two thirds of it, 2 s or 100 frames.
TEST_F(RainLightTest, ThePatternsLastTheirTimeAndPeakAtOnePlusTheIntensity) {
  struct Case {
    bool thrice;
    int frames;  // of 0.02 s until it ends
  };
  for (const Case& c : {Case{true, 150}, Case{false, 100}}) {
    SCOPED_TRACE(c.thrice ? "thrice" : "twice");
    auto flash = Flash(c.thrice, 3, 2);
    ASSERT_TRUE(flash);
    int frames = 0;
    float at_half = 0;
    bool sprite_after_half = false;
    while (flash->enabled() && frames < 400) {
      Frame();
      ++frames;
      // Frame 75 is 1.5 s, half of the total, where the pattern of three peaks at 1 + 2 = 3. Two
      // frames later it is already falling.
      if (frames == 75) at_half = flash->intensity;
      if (frames == 77) sprite_after_half = sprite_->enabled();
    }
    EXPECT_NEAR(frames, c.frames, 1);
    // The intensity rests at 1 and not at 0, which is why the peak is one plus the argument.
    EXPECT_FLOAT_EQ(flash->intensity, 1);
    EXPECT_FALSE(sprite_->enabled());
    if (c.thrice) {
      EXPECT_NEAR(at_half, 1 + 2, 1e-2);
      EXPECT_TRUE(sprite_after_half) << "falling from the peak shows the sprite";
    }
    EXPECT_EQ(TexturesHeld(), 0);
  }
}

TEST_F(RainLightTest, TheSpriteShowsOneOfTheFirstFramesOfItsSheet) {
  std::set<float> offsets;
  for (int i = 0; i < 12; ++i) {
    auto flash = Flash(i % 2 == 0, 1, 1);
    while (flash->enabled()) {
      Frame();
      // Sampled after every frame, so an offset that lasts for a single frame is still caught.
      offsets.insert(sprite_->material()->GetTextureOffset("_MainTex").x);
    }
  }
  EXPECT_TRUE(std::includes(std::set<float>{0, 0.25f, 0.5f}.begin(),
                            std::set<float>{0, 0.25f, 0.5f}.end(), offsets.begin(), offsets.end()));
  EXPECT_GT(offsets.size(), 1u);
}

TEST_F(RainLightTest, TheFlashDrawsTheFrameOnTheSquareGridBrightened) {
  auto flash = Flash(true, 1, 1);
  Frame();
  Frame();
  auto draws = MeshDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->mesh, M::SquareMesh());
  EXPECT_EQ(draws[0]->material->shader()->name(), "K7/ScreenEffect/FlashScreen_Effect_Shader");
  EXPECT_EQ(draws[0]->material->GetTexture("_MainTex"), CameraFrame());
  EXPECT_EQ(CameraFrame()->width(), 1280);
  EXPECT_FLOAT_EQ(draws[0]->material->GetFloat("_intensity"), flash->intensity);
  EXPECT_EQ(TexturesHeld(), 1);
}

TEST_F(GridMeshEffectsTest, LuaScreenHooksRunWithTheirTableAtTheCamerasMoments) {
  test::LuaTestState lua;
  host::lua::StackGuard guard(lua.L());
  // Each hook records its own name and self.name, so the log shows both the order of the calls and
  // that the table arrives as self.
  lua.Run(R"(
    calls = {}
    t = { name = "hooks" }
    local function hook(what) return function(self) calls[#calls + 1] = what .. ":" .. self.name end end
    pre, enable, disable, destroy = hook("pre"), hook("enable"), hook("disable"), hook("destroy")
    post, update, late = hook("post"), hook("update"), hook("late")
  )");
  auto global = [&](const char* name) {
    lua_getglobal(lua.L(), name);
    auto f = host::lua::FunctionRef::FromStack(lua.L(), -1);
    lua_pop(lua.L(), 1);
    return f;
  };
  lua_getglobal(lua.L(), "t");
  auto table = host::lua::TableRef::FromStack(lua.L(), -1);
  lua_pop(lua.L(), 1);
  auto create = [&] {
    return ScreenEffectBase::Create(table, global("pre"), global("enable"), global("disable"),
                                    global("destroy"), global("post"), global("update"),
                                    global("late"));
  };
  // Without a main camera Create returns nothing, and the final call list shows that no hook ran
  // for this attempt.
  camera_object_->SetTag("Untagged");
  EXPECT_FALSE(create());
  camera_object_->SetTag("MainCamera");
  auto hooks = create();
  ASSERT_TRUE(hooks);
  ASSERT_TRUE(host::Alive(ScreenEffectBase::meshObj));
  EXPECT_TRUE(ScreenEffectBase::meshObj->activeSelf());
  const auto& quad = *ScreenEffectBase::mesh;
  // The two triangles share no indices, so the corners on their common diagonal are stored twice,
  // as 0 and 5 and as 2 and 3.
  ASSERT_EQ(quad.vertexCount(), 6);
  EXPECT_EQ(quad.vertices()[0], quad.vertices()[5]);
  EXPECT_EQ(quad.vertices()[2], quad.vertices()[3]);
  // The quad is fitted to the view at distance 1, with vertex 2 on the top right corner of the
  // 1280 by 720 screen.
  EXPECT_EQ(quad.vertices()[2], camera_->ScreenToWorldPoint({1280, 720, 1}));
  EXPECT_EQ(quad.uv()[4], host::Vector2(1, 0));
  Frame();
  hooks->SetEnabled(false);
  EXPECT_FALSE(ScreenEffectBase::meshObj->activeSelf());
  // Destroyed at once, so the destroy hook has run before the log is read. The component is
  // already disabled, so the disable hook must not run again.
  host::Object::DestroyImmediate(hooks);
  lua.Run(R"(
    assert(table.concat(calls, " ") ==
           "enable:hooks update:hooks late:hooks pre:hooks post:hooks disable:hooks destroy:hooks",
           table.concat(calls, " "))
  )");
  EXPECT_TRUE(guard.Balanced());
}

}  // namespace
}  // namespace orv
