// The image-effect switchboard: the shared grids, the switches with their camera rules, the
// delayed starts, clearing, and the Lua surface.
#include "engine/effects/image_effect_manager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/image_effect_base.h"
#include "engine/effects/mask_screen_distortion_effect.h"
#include "engine/effects/rain_light_screen_effect.h"
#include "engine/effects/screen_distortion_effect2.h"
#include "engine/effects/screen_wave_effect.h"
#include "engine/platform/mipmap_visualization.h"
#include "engine/platform/over_draw.h"
#include "host/lua/stack_guard.h"
#include "tests/engine/resources/lua_res_env.h"
#include "tests/engine/screen_effects/screen_effect_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

using M = ImageEffectManager;
using host::Vector2;
using host::Vector3;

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
    M::ScreenDistortionEffect2(true, {0.5f, 0.5f}, 0.1f, 0.01f, 1.34f, 1, delay, 2, {});
  }
};

TEST_F(ImageEffectManagerTest, TheSquareGridCoversTheScreenWithTwoTriangles) {
  auto square = M::SquareMesh();
  EXPECT_EQ(square->name(), "SquareMesh");
  EXPECT_EQ(square->vertices(),
            (std::vector<Vector3>{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(square->triangles(), (std::vector<int>{0, 2, 3, 0, 3, 1}));
  EXPECT_TRUE(square->uv().empty());
  EXPECT_TRUE(square->normals().empty());
  EXPECT_EQ(M::SquareMesh(), square) << "made once";

  auto grid = M::PolygonMesh();
  EXPECT_EQ(grid->name(), "PolygonMesh");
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
  M::ScreenDistortionEffect2(false, {0, 0}, 0.1f, 0.01f, 1.34f, 1, 0.5f, 2, {});
  M::ScreenWaveEffect(false, 1, {0.5f, 0.5f}, 1, 1, 1, 1);
  M::MaskScreenDistortionEffect(false, 0.15f, 0.01f, 0, 1, false, "noise", 4, 1);
  EXPECT_EQ(Count<ScreenDistortionEffect2>() + Count<ScreenWaveEffect>() +
                Count<MaskScreenDistortionEffect>(),
            0u);
  EXPECT_TRUE(logs_.empty());

  M::ScreenWaveEffect(true, 1, {0.5f, 0.5f}, 1, 1, 1, 1);
  auto wave = M::HeldScreenWaveEffect();
  ASSERT_TRUE(wave);
  M::ScreenWaveEffect(true, 2, {0.25f, 0.5f}, 1, 1, 1, 1);
  EXPECT_EQ(Count<ScreenWaveEffect>(), 1u);
  EXPECT_EQ(M::HeldScreenWaveEffect(), wave);
  EXPECT_EQ(wave->mDownSampleCount, 2);
  EXPECT_FLOAT_EQ(wave->mDistortionMaterial->GetFloat("_CenterX"), 0.25f);
  M::ScreenWaveEffect(false, 1, {0, 0}, 1, 1, 1, 1);
  EXPECT_FALSE(wave->enabled());
}

TEST_F(ImageEffectManagerTest, WithoutAMainCameraTheSwitchesDoNothing) {
  camera_object_->SetTag("Untagged");
  OpenRing(0.5f);
  M::ScreenWaveEffect(true, 1, {0.5f, 0.5f}, 1, 1, 1, 1);
  M::clearEffect();
  EXPECT_EQ(Count<ScreenDistortionEffect2>() + Count<ScreenWaveEffect>(), 0u);
  EXPECT_FALSE(M::HeldScreenDistortionEffect2());
}

// A delay at or below the threshold used to leave the ring configured but never enabled.
TEST_F(ImageEffectManagerTest, UpdateEnablesADelayedRingOnceItsDelayRunsOut) {
  struct Case {
    float delay;
    int updates;  // the Update that enables it
  };
  for (const Case& c : {Case{0, 1}, Case{0.0001f, 1}, Case{0.5f, 5}, Case{0.05f, 1}}) {
    SCOPED_TRACE(c.delay);
    OpenRing(c.delay);
    auto ring = M::HeldScreenDistortionEffect2();
    ASSERT_TRUE(ring);
    EXPECT_FALSE(ring->enabled());
    int enabled_at = 0;
    for (int i = 1; i <= 8 && !enabled_at; ++i) {
      host::Host::Frame(0.1);
      M::Update();
      if (ring->enabled()) enabled_at = i;
    }
    EXPECT_EQ(enabled_at, c.updates);
    // Once started, a ring that ended is not started again by later updates.
    ring->SetEnabled(false);
    M::Update();
    EXPECT_FALSE(ring->enabled());
  }
}

TEST_F(ImageEffectManagerTest, ClosingADelayedRingKeepsItOff) {
  OpenRing(0.1f);
  M::ScreenDistortionEffect2(false, {0, 0}, 0.1f, 0.01f, 1.34f, 1, 0, 2, {});
  for (int i = 0; i < 3; ++i) {
    Frame();
    M::Update();
  }
  EXPECT_FALSE(M::HeldScreenDistortionEffect2()->enabled());
}

TEST_F(ImageEffectManagerTest, ClearingDestroysTheBlitEffectsAndLeavesTheWaveDrawing) {
  M::ScreenWaveEffect(true, 1, {0.5f, 0.5f}, 1, 1, 1, 1);
  M::RainLightEffect(1, 2, 4);
  ASSERT_EQ(Count<ImageEffectBase>(), 1u);
  M::clearEffect();
  Frame();
  EXPECT_EQ(Count<ImageEffectBase>(), 0u);
  ASSERT_EQ(Count<ScreenWaveEffect>(), 1u);
  Frame();
  auto draws = host::DrawLog::OfKind(host::DrawOpKind::DrawMesh);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->mesh, M::PolygonMesh());
  EXPECT_EQ(draws[0]->material->shader()->name(), "K7/ScreenEffect/ScreenWave");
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
  test::LuaTestState lua_;
};

TEST_F(ImageEffectManagerLuaTest, TheRingTakesSevenOrNineArguments) {
  host::lua::StackGuard guard(lua_.L());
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
    Frame();
    lua_.Run("ImageEffectManager.Update()");
  }
  EXPECT_FALSE(ring->enabled());
  EXPECT_EQ(lua_.Eval("ended"), "1");

  lua_.Run(R"(
    ImageEffectManager.ScreenDistortionEffect2(true, Vector2.New(0.5, 0.5), 0.3, 0.05, 1.34, 4,
                                               0, 1, nil)
  )");
  EXPECT_FLOAT_EQ(ring->mOrgRadius, 0.3f);
  EXPECT_FLOAT_EQ(ring->mDownSampleCount, 1);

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

}  // namespace
}  // namespace orv
