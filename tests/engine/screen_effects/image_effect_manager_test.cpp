// The image-effect switchboard: the shared grids, the switches with their camera rules, the
// delayed starts, clearing, and the Lua surface.
#include "engine/effects/image_effect_manager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/bloom_optimized.h"
#include "engine/effects/blur_screen_effect.h"
#include "engine/effects/gray_screen_effect.h"
#include "engine/effects/image_effect_base.h"
#include "engine/effects/mask_screen_distortion_effect.h"
#include "engine/effects/mipmap_visualization.h"
#include "engine/effects/motion_blur_screen_effect.h"
#include "engine/effects/over_draw.h"
#include "engine/effects/rain_light_screen_effect.h"
#include "engine/effects/red_screen_effect.h"
#include "engine/effects/screen_distortion_effect.h"
#include "engine/effects/screen_distortion_effect2.h"
#include "engine/effects/screen_wave_effect.h"
#include "engine/effects/twirl_effect.h"
#include "host/log/host_log.h"
#include "host/lua/stack_guard.h"
#include "tests/engine/resources/lua_res_env.h"
#include "tests/engine/screen_effects/screen_effect_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

using M = ImageEffectManager;
using host::Vector2;
using host::Vector3;

// Calls the manager's static switches and checks which components appear on the main camera, when
// they are enabled and what they draw. A switch works on the object tagged as main camera and
// reuses a component it finds there. The ring, the motion blur and the distortion stay disabled
// until the manager's Update finds their delay run out. The shared grids are static and made on
// request, so the manager is reset on both sides of a test. Count also matches base types, so
// ImageEffectBase stands for the whole family of blit effects. The last tests use the same
// switches from Lua.
class ImageEffectManagerTest : public test::ScreenEffectEnv {
 protected:
  void SetUp() override {
    ScreenEffectEnv::SetUp();
    M::ResetForTests();
  }
  void TearDown() override {
    M::ResetForTests();
    ScreenEffectEnv::TearDown();
  }
  template <typename T>
  size_t Count() const {
    return camera_object_->GetComponents<T>().size();
  }
  // Opens the ring in its long form with `delay`.
  static void OpenRing(float delay) {
    // After the centre come the start radius 0.1, the step 0.01 and the end radius 1.34; the 2
    // after the delay is the down-sample.
    M::ScreenDistortionEffect2(true, {0.5f, 0.5f}, 0.1f, 0.01f, 1.34f, 1, delay, 2, {});
  }
};

TEST_F(ImageEffectManagerTest, TheSquareGridCoversTheScreenWithTwoTriangles) {
  auto square = M::SquareMesh();
  EXPECT_EQ(square->name(), "SquareMesh");
  EXPECT_EQ(square->vertices(),
            (std::vector<Vector3>{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}));
  // Both triangles start at corner 0 and share the diagonal from 0 to 3. The fine grid's cells
  // keep this order with a row length of 30 in place of 2, so 0, 2, 3 becomes k, k + 30, k + 31.
  EXPECT_EQ(square->triangles(), (std::vector<int>{0, 2, 3, 0, 3, 1}));
  EXPECT_TRUE(square->uv().empty());
  EXPECT_TRUE(square->normals().empty());
  EXPECT_EQ(M::SquareMesh(), square) << "made once";

  auto grid = M::PolygonMesh();
  EXPECT_EQ(grid->name(), "PolygonMesh");
  // 30 columns by 25 rows give 750 vertices, and 29 by 24 cells of two triangles give 1392
  // triangles.
  EXPECT_EQ(grid->vertexCount(), 750);
  EXPECT_EQ(grid->triangleCount(), 1392);
  // Column 29 of row 24 is the top right corner; cell (1, 1) starts at index 6 * (29 + 1).
  EXPECT_EQ(grid->vertices()[29 + 24 * 30], Vector3(1, 1, 0));
  EXPECT_EQ(grid->vertices()[1 + 30], Vector3(2.0f / 29 - 1, 2.0f / 24 - 1, 0));
  const auto t = grid->triangles();
  const int k = 1 + 30;
  EXPECT_EQ(std::vector<int>(t.begin() + 6 * 30, t.begin() + 6 * 31),
            (std::vector<int>{k, k + 30, k + 31, k, k + 31, k + 1}));
}

TEST_F(ImageEffectManagerTest, TheGridSettersAcceptOnlyNone) {
  auto grid = M::PolygonMesh();
  // A mesh other than null is logged and ignored. Null drops the shared grid, and the next getter
  // call makes a new one.
  M::SetPolygonMesh(host::Mesh::Create("other"));
  EXPECT_EQ(Logged("Do not set ImageEffectManager m_PolygonMesh any other null value"), 1);
  EXPECT_EQ(M::PolygonMesh(), grid);
  M::SetPolygonMesh(nullptr);
  auto fresh = M::PolygonMesh();
  EXPECT_NE(fresh, grid);
  EXPECT_EQ(fresh->name(), "PolygonMesh");

  auto square = M::SquareMesh();
  M::SetSquareMesh(host::Mesh::Create("other"));
  EXPECT_EQ(Logged("Do not set ImageEffectManager m_SquareMesh any other null value"), 1);
  EXPECT_EQ(M::SquareMesh(), square);
  M::SetSquareMesh(nullptr);
  EXPECT_NE(M::SquareMesh(), square);
}

TEST_F(ImageEffectManagerTest, ClosingAddsNothingAndOpeningTwiceReusesTheComponent) {
  M::RedScreenEffect(false);
  M::GrayScreenEffect(false);
  M::BlurScreenEffect(false);
  EXPECT_FALSE(M::MotionBlurScreenEffect(false, 4, 0.26f, 2.94f, 0.2f, 0, {}));
  M::ScreenDistortionEffect(false, {0, 0}, 0.01f, 1.34f, 1, 0.5f, {});
  M::ScreenDistortionEffect2(false, {0, 0}, 0.1f, 0.01f, 1.34f, 1, 0.5f, 2, {});
  M::ScreenWaveEffect(false, 1, {0.5f, 0.5f}, 1, 1, 1, 1);
  M::MaskScreenDistortionEffect(false, 0.15f, 0.01f, 0, 1, false, "noise", 4, 1);
  M::BloomEffect(false, 0, 0, 0.25f, 0.75f, 1, 1);
  EXPECT_EQ(camera_object_->GetComponents<host::Component>().size(), 2u) << "transform, camera";
  EXPECT_TRUE(logs_.empty());

  M::GrayScreenEffect(true);
  auto gray = camera_object_->GetComponent<GrayScreenEffect>();
  M::GrayScreenEffect(false);
  EXPECT_FALSE(gray->enabled());
  M::GrayScreenEffect(true);
  EXPECT_EQ(Count<GrayScreenEffect>(), 1u);
  EXPECT_TRUE(gray->enabled());

  M::ScreenWaveEffect(true, 1, {0.5f, 0.5f}, 1, 1, 1, 1);
  auto wave = M::HeldScreenWaveEffect();
  ASSERT_TRUE(wave);
  // Opening again reconfigures the running component: the down-sample goes from 1 to 2 and the
  // centre's x from 0.5 to 0.25.
  M::ScreenWaveEffect(true, 2, {0.25f, 0.5f}, 1, 1, 1, 1);
  EXPECT_EQ(Count<ScreenWaveEffect>(), 1u);
  EXPECT_EQ(M::HeldScreenWaveEffect(), wave);
  EXPECT_EQ(wave->mDownSampleCount, 2);
  EXPECT_FLOAT_EQ(wave->mDistortionMaterial->GetFloat("_CenterX"), 0.25f);
  M::ScreenWaveEffect(false, 1, {0, 0}, 1, 1, 1, 1);
  EXPECT_FALSE(wave->enabled());

  M::BloomEffect(true, 1, 1, 0.5f, 0.6f, 2, 3);
  auto bloom = camera_object_->GetComponent<BloomOptimized>();
  ASSERT_TRUE(bloom);
  EXPECT_TRUE(bloom->enabled());
  EXPECT_EQ(bloom->resolution, BloomOptimized::Resolution::High);
  EXPECT_EQ(bloom->blurIterations, 3);
  EXPECT_FLOAT_EQ(bloom->threshold, 0.5f);
}

TEST_F(ImageEffectManagerTest, WithoutAMainCameraTheSwitchesDoNothing) {
  std::vector<std::string> errors;
  const int sub =
      host::HostLog::Subscribe([&](std::string_view t, std::string_view, host::LogType type) {
        if (type == host::LogType::Error) errors.emplace_back(t);
      });
  camera_object_->SetTag("Untagged");
  OpenRing(0.5f);
  M::ScreenWaveEffect(true, 1, {0.5f, 0.5f}, 1, 1, 1, 1);
  M::GrayScreenEffect(true);
  M::FadeInGrayScreenEffect(0.4f, 1, false);
  M::waterWaveEffect();
  EXPECT_FALSE(M::MotionBlurScreenEffect(true, 4, 0.26f, 2.94f, 0.2f, 0, {}));
  M::RedScreenEffect(true);
  M::clearEffect();
  // The subscriber writes to a local vector by reference, so it has to be removed before the test
  // returns.
  host::HostLog::Unsubscribe(sub);
  EXPECT_EQ(camera_object_->GetComponents<host::Component>().size(), 2u);
  EXPECT_FALSE(M::HeldScreenDistortionEffect2());
  EXPECT_EQ(errors, std::vector<std::string>{"Open filed"});
}

// A delay at or below the threshold used to leave its effect configured but never enabled.
TEST_F(ImageEffectManagerTest, UpdateEnablesADelayedEffectOnceItsDelayRunsOut) {
  struct Case {
    const char* what;
    float delay;
    int updates;  // the Update that enables it
  };
  // Each update follows a 0.1 s frame, so a delay of 0.5 s runs out on the fifth, while 0, 0.0001
  // and 0.005 start on the first. The ring cases share one component, so they also cover reopening
  // after an end.
  const std::vector<Case> cases{
      {"ring", 0, 1},    {"ring", 0.0001f, 1}, {"ring", 0.5f, 5},         {"blur", 0, 1},
      {"blur", 0.5f, 5}, {"distortion", 0, 1}, {"distortion", 0.005f, 1}, {"distortion", 0.5f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.delay));
    std::shared_ptr<host::Component> effect;
    if (std::string(c.what) == "ring") {
      OpenRing(c.delay);
      effect = M::HeldScreenDistortionEffect2();
    } else if (std::string(c.what) == "blur") {
      effect = M::MotionBlurScreenEffect(true, 4, 0.26f, 2.94f, 0.2f, c.delay, {});
    } else {
      M::ScreenDistortionEffect(true, {0.5f, 0.5f}, 0.01f, 1.34f, 1, c.delay, {});
      effect = M::HeldScreenDistortionEffect();
    }
    ASSERT_TRUE(effect);
    // Even a delay of 0 does not enable the effect inside the switch; that waits for Update.
    EXPECT_FALSE(effect->enabled());
    int enabled_at = 0;
    for (int i = 1; i <= 8 && !enabled_at; ++i) {
      host::Host::Frame(0.1);
      M::Update();
      if (effect->enabled()) enabled_at = i;
    }
    EXPECT_EQ(enabled_at, c.updates);
    // Once started, an effect that ended is not started again by later updates.
    effect->SetEnabled(false);
    // The pending start must be used up by now, or this Update would switch the effect back on.
    M::Update();
    EXPECT_FALSE(effect->enabled());
  }
}

TEST_F(ImageEffectManagerTest, ClosingADelayedRingKeepsItOff) {
  OpenRing(0.1f);
  // The close passes a delay of 0, which on opening would start the ring at the first Update, so
  // staying off shows that a close leaves no start pending.
  M::ScreenDistortionEffect2(false, {0, 0}, 0.1f, 0.01f, 1.34f, 1, 0, 2, {});
  for (int i = 0; i < 3; ++i) {
    Frame();
    M::Update();
  }
  EXPECT_FALSE(M::HeldScreenDistortionEffect2()->enabled());
}

TEST_F(ImageEffectManagerTest, ClearingDestroysTheBlitEffectsAndLeavesTheWaveDrawing) {
  M::ScreenWaveEffect(true, 1, {0.5f, 0.5f}, 1, 1, 1, 1);
  M::GrayScreenEffect(true);
  M::BlurScreenEffect(true);
  M::RedScreenEffect(true);
  M::waterWaveEffect();
  M::MotionBlurScreenEffect(true, 4, 0.26f, 2.94f, 0.2f, 0, {});
  M::ScreenDistortionEffect(true, {0.5f, 0.5f}, 0.01f, 1.34f, 1, 0, {});
  M::BloomEffect(true, 0, 0, 0.25f, 0.75f, 1, 1);
  M::RainLightEffect(1, 2, 4);
  // Gray, blur, red, three twirls, motion blur, distortion, bloom and rain light make ten. The
  // wave is not an ImageEffectBase, so it is not counted here.
  ASSERT_EQ(Count<ImageEffectBase>(), 10u);
  M::clearEffect();
  // Destruction takes effect with the frame, so the count is read after one has run.
  Frame();
  EXPECT_EQ(Count<ImageEffectBase>(), 0u);
  EXPECT_FALSE(M::HeldMotionBlurScreenEffect());
  EXPECT_FALSE(M::HeldScreenDistortionEffect());
  ASSERT_EQ(Count<ScreenWaveEffect>(), 1u);
  Frame();
  auto draws = host::DrawLog::OfKind(host::DrawOpKind::DrawMesh);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->mesh, M::PolygonMesh());
  EXPECT_EQ(draws[0]->material->shader()->name(), "K7/ScreenEffect/ScreenWave");
  EXPECT_TRUE(Blits().empty());
}

// Each call used to add three more twirls.
TEST_F(ImageEffectManagerTest, TheWaterWaveKeepsThreeTwirls) {
  // One twirl is on the camera beforehand, so the first call has to bring the total to three and
  // not add three to it.
  camera_object_->AddComponent<TwirlEffect>();
  M::waterWaveEffect();
  M::waterWaveEffect();
  const auto twirls = camera_object_->GetComponents<TwirlEffect>();
  ASSERT_EQ(twirls.size(), 3u);
  const float factors[] = {0.5f, 0.5f, 0.7f}, centers[] = {0.25f, 0.5f, 0.75f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(twirls[i]->radius, Vector2(0.3f, 0.8f));
    EXPECT_FLOAT_EQ(twirls[i]->factor, factors[i]);
    EXPECT_EQ(twirls[i]->center, Vector2(centers[i], 0.5f));
  }
}

TEST_F(ImageEffectManagerTest, TheDebugSwitchesReachTheirViews) {
  auto counting = host::Shader::Create(OverDraw::kCalcOverDrawShader);
  M::OpenOverDrawMode(true);
  auto over = camera_object_->GetComponent<OverDraw>();
  ASSERT_TRUE(over);
  EXPECT_TRUE(over->mEnableCalcOverDraw && over->enabled());
  EXPECT_EQ(camera_->replacementShader(), counting);
  M::OpenOverDrawMode(false);
  EXPECT_FALSE(over->mEnableCalcOverDraw || over->enabled());
  EXPECT_FALSE(camera_->replacementShader());

  M::OpenMipMapVisual(true);
  auto mip = camera_object_->GetComponent<MipmapVisualization>();
  ASSERT_TRUE(mip);
  EXPECT_TRUE(mip->enabled());
  M::OpenMipMapVisual(false);
  EXPECT_FALSE(mip->enabled());
  EXPECT_EQ(Count<MipmapVisualization>(), 1u);
}

class ImageEffectManagerLuaTest : public ImageEffectManagerTest {
 protected:
  void SetUp() override {
    ImageEffectManagerTest::SetUp();
    test::RegisterBindingList(lua_.L());
  }
  // As a member, the Lua state outlives TearDown, so it still exists while the manager is reset
  // and effects holding Lua callbacks go away.
  test::LuaTestState lua_;
};

TEST_F(ImageEffectManagerLuaTest, TheRingTakesSevenOrNineArguments) {
  host::lua::StackGuard guard(lua_.L());
  // Seven arguments leave out the start radius and the down-sample, which then become 0.1 and 2.
  lua_.Run(R"(
    ended = 0
    ImageEffectManager.ScreenDistortionEffect2(true, Vector2.New(0.3, 0.6), 0.02, 1.34, 4, 0,
                                               function() ended = ended + 1 end)
  )");
  auto ring = M::HeldScreenDistortionEffect2();
  ASSERT_TRUE(ring);
  EXPECT_FLOAT_EQ(ring->mOrgRadius, 0.1f);
  EXPECT_FLOAT_EQ(ring->mDownSampleCount, 2);
  EXPECT_FLOAT_EQ(ring->mDeltaRadius, 0.02f);
  EXPECT_FLOAT_EQ(ring->mCenter.y, 0.6f);

  // The ring ends once and calls back once.
  for (int i = 0; i < 40; ++i) {
    // The step starts at 0.02 and grows by 0.005 a frame, so after 20 steps the radius is 0.1 +
    // 0.4 + 0.95 = 1.45, past 1.34, and the next frame ends the ring. The remaining frames would
    // expose a second start or callback.
    Frame();
    lua_.Run("ImageEffectManager.Update()");
  }
  EXPECT_FALSE(ring->enabled());
  EXPECT_EQ(lua_.Eval("ended"), "1");

  // Nine arguments set both values. The existing ring is reconfigured, so the pointer taken
  // earlier shows the result, and it waits for an Update although its delay is 0.
  lua_.Run(R"(
    ImageEffectManager.ScreenDistortionEffect2(true, Vector2.New(0.5, 0.5), 0.3, 0.05, 1.34, 4,
                                               0, 1, nil)
  )");
  EXPECT_FLOAT_EQ(ring->mOrgRadius, 0.3f);
  EXPECT_FLOAT_EQ(ring->mDownSampleCount, 1);

  // Eight arguments fit neither form and raise a Lua error. The message is searched as plain text,
  // since its dots would otherwise act as pattern characters. The Update that follows starts the
  // ring opened just before, which shows that the failed call did not disturb the pending start.
  lua_.Run(R"(
    ok, err = pcall(ImageEffectManager.ScreenDistortionEffect2, true, Vector2.New(0, 0), 0.1, 0.01,
                    1.34, 4, 0, 2)
    assert(not ok)
    assert(err:find("invalid arguments to method: ImageEffectManager.ScreenDistortionEffect2",
                    1, true), err)
    ImageEffectManager.Update()
    assert(ImageEffectManager.IsCameraMainValid())
    assert(ImageEffectManager.GetMainCameraScenode().name == "Main Camera")
  )");
  EXPECT_TRUE(ring->enabled());
  EXPECT_TRUE(guard.Balanced());
}

TEST_F(ImageEffectManagerLuaTest, TheScriptsSwitchTheBlitEffects) {
  host::lua::StackGuard guard(lua_.L());
  // The motion blur switch returns its component while it is still disabled, and with a delay of 0
  // the script sees it enabled after a single Update.
  lua_.Run(R"(
    local M = ImageEffectManager
    M.GrayScreenEffect(true)
    M.BlurScreenEffect(true)
    M.FadeInGrayScreenEffect(0.4, 1, true)
    M.RedScreenEffect(true)
    M.waterWaveEffect()
    blur = M.MotionBlurScreenEffect(true, 4, 0.26, 2.94, 0.2, 0, function() end)
    assert(blur ~= nil and blur.enabled == false)
    M.ScreenDistortionEffect(true, Vector2.New(0.5, 0.5), 0.01, 1.34, 1, 0, nil)
    M.BloomEffect(true, 0, 1, 0.25, 0.75, 1, 2)
    M.ScreenWaveEffect(true, 1, Vector2.New(0.5, 0.5), 1, 1, 1, 1)
    M.MaskScreenDistortionEffect(false, 0.15, 0.01, 0, 1, false, "noise", 4, 1)
    M.Update()
    assert(blur.enabled)
  )");
  // Gray, blur, red, three twirls, motion blur, distortion and bloom make nine. The fade-in reuses
  // the gray component, and closing the mask adds nothing.
  EXPECT_EQ(Count<ImageEffectBase>(), 9u);
  // The plain gray switch and the fade-in each count as one request on the component they share.
  EXPECT_EQ(camera_object_->GetComponent<GrayScreenEffect>()->mCount, 2);
  EXPECT_EQ(camera_object_->GetComponent<BloomOptimized>()->blurType,
            BloomOptimized::BlurType::Sgx);
  lua_.Run("ImageEffectManager.clearEffect()");
  Frame();
  EXPECT_EQ(Count<ImageEffectBase>(), 0u);
  EXPECT_EQ(Count<ScreenWaveEffect>(), 1u);
  EXPECT_TRUE(guard.Balanced());
}

}  // namespace
}  // namespace orv
