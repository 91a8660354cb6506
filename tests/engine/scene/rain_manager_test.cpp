/*
 * Runs the rain through real host frames and checks the drops, splashes, lightning, overlay camera
 * and floor materials it drives. The fixture writes a small bundle to a temporary directory,
 * serves it to the loader, registers the shaders and creates a main camera before it asks for the
 * manager. A test then calls OpenRain and advances with Step: the state reaches Load when the
 * bundle has been built, Update after one placement frame, and None after a teardown. The manager,
 * the terrain helper and the shader manager are process-wide, so they are reset both before and
 * after a test.
 */
#include "engine/scene/rain_manager.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/rain_light_screen_effect.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/shader_manager.h"
#include "engine/scene/terrain_helper.h"
#include "host/assets/bundle_writer.h"
#include "host/loop/host.h"
#include "host/math/random.h"
#include "host/scene/layer_mask.h"
#include "tests/engine/foundation/log_capture.h"
#include "tests/engine/scene/scene_change_env.h"
#include "tests/support/bundle_world.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using host::Vector3;
using test::LogCapture;

constexpr const char* kBundle = "scene/weather/rain.assetpk";
// Half a second is exact in binary, so 40 frames add up to exactly 20 s and the lightning frame
// can be asserted without a tolerance.
constexpr float kDt = 0.5f;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Makes a flat JSON array. The separator is left out only while the output is still empty, which
// is before the first number: one vertex (0, -1, 5) gives [0.000000,-1.000000,5.000000].
std::string Floats(const std::vector<Vector3>& v) {
  std::string out;
  for (const auto& p : v) {
    for (float f : {p.x, p.y, p.z}) out += (out.empty() ? "" : ",") + std::to_string(f);
  }
  return "[" + out + "]";
}

// A streak of four vertices: vertex 0 at `at`, the others a fixed shape away from it.
const Vector3 kOffsets[3] = {{0.1f, 0, 0}, {0, -1, 0}, {0.1f, -1, 0}};
// Each call adds exactly four vertices, so drop d occupies indices 4 * d to 4 * d + 3. The checks
// on the moved mesh rely on this layout.
void AddDrop(std::vector<Vector3>& v, const Vector3& at) {
  v.push_back(at);
  for (const auto& o : kOffsets) v.push_back(at + o);
}

// For values that went through float sums or rotations, where exact equality could fail on
// rounding.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  return (a - b).magnitude() < eps;
}

class RainManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<test::ServedFileSource>();
    test::EnterBundleWorld(source_);
    RainManager::ResetForTests();
    TerrainHelper::Reset();
    ShaderManager::DestroyInstance();
    // The order is part of the fixture, because tests name shaders by index through Shader(i): 0
    // is the streak shader, 3 and 4 are the dry floors, 5 and 6 the wet shaders that replace them,
    // and 7 a floor shader the rain leaves alone.
    for (const char* name :
         {"K7/Scene/SceneSnow", "K7/Scene/SceneRainSplash", "K7/Particles/Additive",
          "K7/Scene/SpriteOrder2", "K7/Scene/SpriteAlphaOrder5", "K7/Scene/ScenefloorWaterFlow",
          "K7/Scene/ScenefloorWaterFlowAlpha", "K7/Scene/Other"}) {
      shaders_.push_back(host::Shader::Create(name));
      ShaderManager::Instance().AddShader(shaders_.back());
    }
    ShaderManager::Instance().InitCommUseShader();
    camera_obj_ = host::SceneObject::Create("MainCamera");
    camera_obj_->SetTag("MainCamera");
    camera_obj_->AddComponent<host::Camera>();
    // Three different components make a mixed-up axis visible: splashes are first placed at (10,
    // 1, 30), which takes x and z from here.
    camera_obj_->transform()->SetPosition({10, 20, 30});
    // A fixed seed makes the random draws repeat from run to run. The assertions still check
    // ranges, so they do not depend on the sequence itself.
    host::Random::InitState(7);
    // Collects messages of level 1 and below, so a test can require that a path logged no error.
    // The callback captures this and must be removed before the fixture is destroyed.
    error_observer_ = QLog::AddObserver([this](int level, std::string_view text) {
      if (level <= 1) errors_.emplace_back(text);
    });
    WriteBundle();
    rain_ = RainManager::GetInstance();
  }

  void TearDown() override {
    QLog::RemoveObserver(error_observer_);
    RainManager::ResetForTests();
    TerrainHelper::Reset();
    ShaderManager::DestroyInstance();
    test::LeaveBundleWorld();
  }

  // Drop 0 starts below its birth height (respawns on the first running frame); drop 1 high up
  // inside the area (moves); drop 2 past the area's +x edge (respawns).
  void WriteBundle() {
    std::vector<Vector3> v;
    AddDrop(v, {0, -1, 5});
    AddDrop(v, {0, 35, 5});
    AddDrop(v, {45, 30, 5});
    std::vector<host::BundleAssetSource> assets;
    assets.push_back(
        {"rain_LQ1", "mesh", "rain.json", Bytes(R"({"vertices": )" + Floats(v) + "}")});
    // One vertex per splash mesh is enough, since the tests compare which mesh is shown and not
    // its shape.
    for (int i = 0; i < 10; ++i) {
      const std::string name = "splash_LQ" + std::to_string(i);
      assets.push_back({name, "mesh", name + ".json", Bytes(R"({"vertices": [0, 0, 0]})")});
    }
    const std::vector<uint8_t> png = test::TinyPng();
    for (const char* tex : {"rain", "splash", "light", "water_normal"}) {
      assets.push_back({tex, "texture", std::string(tex) + ".png", {png.begin(), png.end()}});
    }
    const std::string file = (dir_.path() / "rain.assetpk").string();
    std::string error;
    ASSERT_TRUE(host::WriteBundle(file, assets, &error)) << error;
    // The loader received this same source object in SetUp, so an entry added now is visible to it
    // when a test opens the rain.
    source_->files[StringUtil::ToLower(Util::GetAssetPath(kBundle))] = file;
  }

  // The batch manager's late update is called by hand after the host frame, and skipped while no
  // instance exists.
  void Step(float dt = kDt) {
    host::Host::Frame(dt);
    if (auto* m = BatchManager::instance()) m->OnLateUpdate();
  }
  // Opens the rain and steps until the bundle has built it (state Load).
  void OpenUntilBuilt() {
    // Opening only starts the load, and frames are needed to finish it. The limit of ten turns a
    // load that never completes into a failed assertion instead of an endless loop.
    rain_->OpenRain(kBundle);
    for (int i = 0; i < 10 && rain_->state() != eRainRunState::Load; ++i) Step();
    ASSERT_EQ(rain_->state(), eRainRunState::Load);
  }
  // Built and placed: the next Step is the first running frame.
  void OpenUntilRunning() {
    OpenUntilBuilt();
    Step();
    ASSERT_EQ(rain_->state(), eRainRunState::Update);
  }
  // The shader comes from the shader manager by name, so it is the object created in SetUp and can
  // be compared by pointer with Shader(i).
  std::shared_ptr<host::Material> Floor(const char* shader) {
    return host::Material::Create(ShaderManager::Instance().FindShader(shader));
  }
  const std::shared_ptr<host::Shader>& Shader(int i) const { return shaders_[i]; }
  static float Strength(const std::shared_ptr<host::Material>& m) {
    return m->GetFloat(ShaderManager::UVStrengthId);
  }
  // Looks the scene objects up by name, so a leftover counts wherever it hangs in the scene.
  // Registered floor materials are not checked, because they may outlive a teardown.
  void ExpectRainGone() {
    EXPECT_EQ(rain_->state(), eRainRunState::None);
    for (const char* name : {"rain", "splash", "splash_root", "light", "RainCamera"}) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(host::Alive(host::SceneObject::Find(name)));
    }
    EXPECT_TRUE(rain_->rainList().empty());
    EXPECT_TRUE(rain_->rain().groupList.empty());
    EXPECT_TRUE(rain_->splash().list.empty());
  }

  // Members are destroyed in reverse order. The Lua state is declared first so that it outlives
  // the manager pointer, which may lead to a registered Lua function, and the directory outlives
  // the source that serves files from it.
  test::LuaTestState lua_;
  test::TempDir dir_;
  std::shared_ptr<test::ServedFileSource> source_;
  std::vector<std::shared_ptr<host::Shader>> shaders_;
  std::shared_ptr<host::SceneObject> camera_obj_;
  std::shared_ptr<RainManager> rain_;
  std::vector<std::string> errors_;
  int error_observer_ = -1;
  LogCapture log_;
};

TEST_F(RainManagerTest, BuildsFromTheBundleAndPlacesUnderItsPersistentHolder) {
  // The first argument picks the streak mesh, here rain_LQ1, and the second is the fall speed that
  // the velocity ranges below are scaled by.
  rain_->SetRainArg(1, 50);
  OpenUntilBuilt();
  EXPECT_TRUE(log_.Contains("OpenRain"));
  auto holder = host::SceneObject::Find("GlobaRainManagerObject");
  ASSERT_TRUE(host::Alive(holder));
  EXPECT_TRUE(holder->keptAcrossScenes());
  EXPECT_EQ(RainManager::GetInstance(), rain_);

  // Drops: one per four vertices, velocities drawn within the Part's box times the speed.
  ASSERT_EQ(rain_->rainList().size(), 3u);
  for (const Rain& drop : rain_->rainList()) {
    // At speed 50 these ranges are 50 times a box of 0 to 0.1 in x, -1.5 to -1 in y and -0.1 to
    // 0.1 in z. A change of speed in SetRainArg moves them in proportion.
    EXPECT_GE(drop.dir.x, 0);
    EXPECT_LE(drop.dir.x, 5);
    EXPECT_GE(drop.dir.y, -75);
    EXPECT_LE(drop.dir.y, -50);
    EXPECT_LE(std::abs(drop.dir.z), 5);
    // size_offset_pos3 is the distance from a drop's vertex 0 to its last vertex, which lets a
    // respawn move vertex 0 and rebuild the same streak around it.
    EXPECT_TRUE(Near(drop.size_offset_pos3, kOffsets[2]));
  }
  // The bounds have a fixed size and are not fitted to the vertices, which span only about 45
  // units in x here. The running frames must leave that size as it is.
  EXPECT_EQ(rain_->rainMesh()->bounds().size(), Vector3(500, 100, 500));

  auto camera = rain_->rainCamera();
  ASSERT_TRUE(host::Alive(camera));
  auto cam = camera->gameObject()->GetComponent<host::Camera>();
  EXPECT_EQ(camera->gameObject()->name(), "RainCamera");
  EXPECT_EQ(camera->position(), RainManager::RAIN_CAMERA_POS);
  EXPECT_EQ(cam->clearFlags(), host::CameraClearFlags::Depth);
  EXPECT_EQ(cam->cullingMask(), host::LayerMask::GetMask({"Water"}));
  EXPECT_EQ(cam->depth(), CommonConst::RainCameraDepth);
  EXPECT_EQ(cam->fieldOfView(), 30);
  EXPECT_EQ(cam->nearClipPlane(), 3);
  EXPECT_EQ(cam->farClipPlane(), 50);

  auto light = host::SceneObject::Find("light");
  ASSERT_TRUE(host::Alive(light));
  EXPECT_EQ(light->transform()->parent(), camera_obj_->transform());
  auto light_renderer = light->GetComponent<host::MeshRenderer>();
  EXPECT_FALSE(light_renderer->enabled());
  // A quarter of the texture's width shows one of the four sprite frames that the flash is later
  // checked for.
  EXPECT_EQ(light_renderer->sharedMaterial()->GetTextureScale("_MainTex"), host::Vector2(0.25f, 1));

  // A second open while the rain exists is ignored.
  rain_->OpenRain(kBundle);
  Step();  // placement
  Step();
  EXPECT_EQ(rain_->state(), eRainRunState::Update);
  EXPECT_EQ(rain_->rain().groupList.size(), 1u);

  auto rain = rain_->rain().rainObject;
  EXPECT_EQ(rain->transform()->parent(), holder->transform());
  // The streaks are built far from the scene, around x = -3000, where the overlay camera also
  // stands.
  EXPECT_EQ(rain->transform()->position(), Vector3(-3000, 0, 0));
  EXPECT_EQ(rain->layer(), host::LayerMask::NameToLayer("Water"));
  EXPECT_EQ(rain->GetComponent<host::MeshRenderer>()->sharedMaterial()->shader(), Shader(0));
}

TEST_F(RainManagerTest, RunningFramesRespawnDropsMoveSplashesAndFlashAtTheInterval) {
  lua_.Run("flashes = 0; function OnFlash() flashes = flashes + 1 end");
  lua_getglobal(lua_.L(), "OnFlash");
  // The reference is taken from the top of the stack before the pop, which leaves the stack
  // balanced. The flash far below shows that the function stays callable afterwards.
  rain_->RegisterLightSoundFunc(host::lua::FunctionRef::FromStack(lua_.L(), -1));
  lua_pop(lua_.L(), 1);
  OpenUntilBuilt();
  Step();  // placement
  const auto& splash = rain_->splash();
  ASSERT_EQ(splash.list.size(), 4u);
  EXPECT_FALSE(splash.splash_root->activeSelf());
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(splash.list[i]->transform()->localPosition(), Vector3(10, 1, 30));
    // The starting times are staggered by 0.7 s so that the four splashes do not hop in the same
    // frame.
    EXPECT_FLOAT_EQ(splash.times[i], 0.7f * static_cast<float>(i));
    EXPECT_EQ(splash.list[i]->GetComponent<host::MeshFilter>()->sharedMesh(), splash.meshes[i]);
  }
  // The first entry is the built splash object itself, so the list holds that object and three
  // more.
  EXPECT_EQ(splash.list[0], splash.splashObject);

  // The main camera moves: the overlay camera follows horizontally only.
  camera_obj_->transform()->SetPosition({15, 23, 28});
  // The vertices and the velocity are copied, since the next frame changes the mesh and may change
  // the drop.
  const std::vector<Vector3> before = rain_->rainMesh()->vertices();
  const Vector3 moving_dir = rain_->rainList()[1].dir;
  Step();
  EXPECT_TRUE(splash.splash_root->activeSelf());
  const Vector3 cam = rain_->rainCamera()->position();
  // The main camera moved by (5, 3, -2) from (10, 20, 30). The overlay camera takes the x and z
  // shift from its start at (-3000, 40, 0) and keeps its height of 40.
  EXPECT_EQ(cam, Vector3(-2995, 40, -2));

  const std::vector<Vector3>& after = rain_->rainMesh()->vertices();
  ASSERT_EQ(after.size(), 12u);
  // These are the two drops that respawn. Each lands exactly 40 above its birth position, up to 40
  // to either side in x and 0 to 80 ahead in z.
  for (size_t d : {0u, 2u}) {
    SCOPED_TRACE(d);
    const Rain& drop = rain_->rainList()[d];
    EXPECT_EQ(drop.birth_pos, cam + RainManager::RAIN_OFFSET);
    const Vector3 rel = after[4 * d] - drop.birth_pos;
    EXPECT_GE(rel.x, -40);
    EXPECT_LE(rel.x, 40);
    EXPECT_FLOAT_EQ(rel.y, 40);
    EXPECT_GE(rel.z, 0);
    EXPECT_LE(rel.z, 80);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Near(after[4 * d + 1 + k] - after[4 * d], kOffsets[k]));
  }
  // Both drops share one birth position, so different first vertices show that each respawn draws
  // its own spot.
  EXPECT_NE(after[0], after[8]);
  // Drop 1 is still inside the area, so all four of its vertices shift by velocity times 0.5 s.
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(after[4 + k], before[4 + k] + moving_dir * kDt));
  EXPECT_EQ(rain_->rainMesh()->bounds().size(), Vector3(500, 100, 500));

  // Splash timers 0, 0.7, 1.4, 2.1 fall by 0.5 a frame; each one that goes below 0 hops to the
  // ground under the main camera with one of the splash meshes and waits 1 s.
  struct Expect {
    int frame;
    std::vector<float> times;
  };
  // Timer 0 goes 0, -0.5 and is set to 1, then 0.5, then 0. Exactly 0 is not below 0, so it waits
  // one more frame and hops again in frame 4. Timer 1 goes 0.7, 0.2, -0.3 and is set to 1 in frame
  // 2.
  const Expect steps[] = {{1, {1, 0.2f, 0.9f, 1.6f}},
                          {2, {0.5f, 1, 0.4f, 1.1f}},
                          {3, {0, 0.5f, 1, 0.6f}},
                          {4, {1, 0, 0.5f, 0.1f}}};
  for (const auto& e : steps) {
    SCOPED_TRACE(e.frame);
    // Frame 1 was already stepped above, before the drops were checked.
    if (e.frame > 1) Step();
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(splash.times[i], e.times[i], 1e-5f);
  }
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(splash.list[i]->transform()->position(), Vector3(15, 0, 28));
    const auto& mesh = splash.list[i]->GetComponent<host::MeshFilter>()->sharedMesh();
    EXPECT_NE(std::find(splash.meshes.begin(), splash.meshes.end(), mesh), splash.meshes.end());
  }
  EXPECT_EQ(splash.list[3]->transform()->localPosition(), Vector3(10, 1, 30));  // not yet

  // Lightning: 4 running frames so far; the 40th (20 s) flashes and calls the sound function.
  auto sprite = host::SceneObject::Find("light")->transform();
  // After frame 39 only 19.5 s have passed, so neither the sound function nor the sprite's
  // position may have changed yet.
  for (int frame = 5; frame < 40; ++frame) Step();
  EXPECT_EQ(lua_.Eval("flashes"), "0");
  EXPECT_EQ(sprite->localPosition(), Vector3(5.02f, 4.97f, 1.28f));
  Step();
  EXPECT_EQ(lua_.Eval("flashes"), "1");
  EXPECT_FLOAT_EQ(rain_->light().passTime, 0);
  const Vector3 p = sprite->localPosition();
  EXPECT_LE(std::abs(p.x), 10);
  EXPECT_FLOAT_EQ(p.y, 6.5f);
  EXPECT_FLOAT_EQ(p.z, 1.28f);
  // Euler (0, 0 or 180, z in [-30, -20]): forward stays on the z axis, right tilts by z.
  const Vector3 forward = sprite->localRotation() * Vector3::forward();
  const Vector3 right = sprite->localRotation() * Vector3::right();
  EXPECT_NEAR(std::abs(forward.z), 1, 1e-4f);
  // The y component of the tilted right vector is the sine of the z angle: -0.5 at -30 degrees and
  // about -0.342 at -20. A half turn about y does not change it.
  EXPECT_GE(right.y, -0.5f - 1e-4f);
  EXPECT_LE(right.y, -0.342f + 1e-3f);
  const Vector3 s = sprite->localScale();
  EXPECT_TRUE(s.x >= 5 && s.x <= 6 && s.y >= 9 && s.y <= 13 && s.z >= 8 && s.z <= 11);
  // The screen flashes with the lightning's time, intensity and sprite frames.
  auto flash = camera_obj_->GetComponent<RainLightScreenEffect>();
  ASSERT_TRUE(flash);
  EXPECT_TRUE(flash->enabled());
  EXPECT_FLOAT_EQ(flash->max_intensity, 2);
  EXPECT_EQ(flash->lightSpriteFrame, 4);
  EXPECT_TRUE(flash->mTotalTime == 1 || flash->mTotalTime == 2.0f / 3) << flash->mTotalTime;
  EXPECT_TRUE(errors_.empty());
}

TEST_F(RainManagerTest, CloseRainDuringLoadTearsDownAtTheNextFrameWithoutRunning) {
  OpenUntilBuilt();
  rain_->CloseRain();
  EXPECT_TRUE(log_.Contains("ColseRain"));
  // CloseRain only marks the state. The objects are destroyed in the next frame, which must tear
  // down rather than go on to placement.
  EXPECT_EQ(rain_->state(), eRainRunState::Release);
  Step();
  ExpectRainGone();
  EXPECT_FALSE(rain_->splash().splash_root);
  EXPECT_TRUE(errors_.empty());
  // A new rain builds again afterwards.
  OpenUntilRunning();
  EXPECT_EQ(rain_->rainList().size(), 3u);
}

TEST_F(RainManagerTest, FloorMaterialsTurnWetAndGetTheirShadersBack) {
  auto plain = Floor("K7/Scene/SpriteOrder2");
  auto alpha = Floor("K7/Scene/SpriteAlphaOrder5");
  auto other = Floor("K7/Scene/Other");
  rain_->AddTileMapMat("plain", plain);
  rain_->AddTileMapMat("alpha", alpha);
  rain_->AddTileMapMat("other", other);
  rain_->AddTileMapMat("plain", alpha);  // a name registered once
  OpenUntilRunning();
  Step();
  // The plain and alpha floors each get their own wet counterpart, while a shader without one
  // keeps its material unchanged.
  EXPECT_EQ(plain->shader(), Shader(5));
  EXPECT_EQ(alpha->shader(), Shader(6));
  EXPECT_EQ(other->shader(), Shader(7));
  EXPECT_EQ(plain->GetAnyTexture(ShaderManager::NormalMapId), rain_->tileMap().normal);
  EXPECT_FLOAT_EQ(plain->GetFloat(ShaderManager::ColorIntensityId), 0.9f);
  // The strength grows by 0.15 * 0.002 = 0.0003 per running frame, whatever the frame's length.
  // One running frame has passed here, and eleven by the later check, which gives 0.0033.
  EXPECT_FLOAT_EQ(Strength(plain), 0.15f * 0.002f);

  // Registered while raining: switched at the next running frame at the current strength.
  for (int i = 0; i < 9; ++i) Step();
  auto late = Floor("K7/Scene/SpriteOrder2");
  rain_->AddTileMapMat("late", late);
  // Registering does not touch the material; the switch is left to the running step.
  EXPECT_EQ(late->shader(), Shader(3));
  Step();
  EXPECT_EQ(late->shader(), Shader(5));
  EXPECT_FLOAT_EQ(Strength(late), Strength(plain));
  EXPECT_NEAR(Strength(plain), 11 * 0.15f * 0.002f, 1e-6f);

  // The strength stops at its maximum (about 500 frames).
  for (int i = 0; i < 600; ++i) Step(0.02f);
  // Reaching 0.15 takes 0.15 / 0.0003 = 500 frames. The upper bound allows one step of overshoot,
  // because the last addition may start just below the maximum.
  EXPECT_GE(Strength(plain), 0.15f);
  EXPECT_LT(Strength(plain), 0.15f + 0.15f * 0.002f);

  // Removing one gives its shader back at once.
  rain_->RemoveTileMapMat("alpha");
  EXPECT_EQ(alpha->shader(), Shader(4));
  EXPECT_FALSE(rain_->tileMap().matDic.contains("alpha"));

  // Closing the floor part restores at once; the running step leaves the floor alone after.
  rain_->SetFloorWaterStrengthArg(false, 0.3f, 0.5f);
  EXPECT_EQ(plain->shader(), Shader(3));
  EXPECT_EQ(late->shader(), Shader(3));
  // Kept to show that the running step no longer writes to the floor: the value must be the same
  // after another frame.
  const float strength = Strength(plain);
  auto after_close = Floor("K7/Scene/SpriteOrder2");
  rain_->AddTileMapMat("after_close", after_close);
  Step();
  EXPECT_EQ(plain->shader(), Shader(3));
  EXPECT_EQ(after_close->shader(), Shader(3));
  EXPECT_FLOAT_EQ(Strength(plain), strength);
  // The four are plain, other, late and after_close. The second "plain" added no entry and "alpha"
  // was removed; closing the floor part forgets none of them.
  EXPECT_EQ(rain_->tileMap().matDic.size(), 4u);
  // Opened again: every registered floor turns wet again at the next running frame.
  rain_->SetFloorWaterStrengthArg(true, 0.3f, 0.5f);
  Step();
  for (const auto& m : {plain, late, after_close}) {
    EXPECT_EQ(m->shader(), Shader(5));
    // 0.5 is the last argument of the call above and replaces the 0.9 that was in effect when the
    // rain first started.
    EXPECT_FLOAT_EQ(m->GetFloat(ShaderManager::ColorIntensityId), 0.5f);
  }
}

TEST_F(RainManagerTest, TeardownRestoresShadersAndKeepsTheRegistrationUntilSceneChange) {
  auto plain = Floor("K7/Scene/SpriteOrder2");
  rain_->AddTileMapMat("plain", plain);
  OpenUntilRunning();
  Step();
  ASSERT_EQ(plain->shader(), Shader(5));
  rain_->CloseRain();
  Step();
  ExpectRainGone();
  EXPECT_EQ(plain->shader(), Shader(3));
  EXPECT_EQ(rain_->tileMap().matDic.size(), 1u);

  // A second rain in the same scene wets the still registered floor again. The scene driver's
  // unload clears the weather: the rain ends and the materials are forgotten.
  OpenUntilRunning();
  Step();
  ASSERT_EQ(plain->shader(), Shader(5));
  TerrainHelper::GetInstance()->UnLoadResourceInPool();
  EXPECT_TRUE(TerrainHelper::GetInstance()->IsLoadingScene());
  // Unlike CloseRain, the scene change tears down inside the call, so the state and the shader are
  // checked before another frame runs.
  EXPECT_EQ(rain_->state(), eRainRunState::None);
  EXPECT_EQ(plain->shader(), Shader(3));
  EXPECT_TRUE(rain_->tileMap().matDic.empty());
  Step();
  ExpectRainGone();
}

TEST_F(RainManagerTest, ChangeSceneToClearWithoutAHolderOnlyForgetsTheMaterials) {
  rain_->AddTileMapMat("plain", Floor("K7/Scene/SpriteOrder2"));
  // The state is forced to Update so that a teardown would show as a change to None. rain_ still
  // keeps the manager object alive after its holder is destroyed, so it can be called.
  rain_->SetState(eRainRunState::Update);
  host::Object::DestroyImmediate(host::SceneObject::Find("GlobaRainManagerObject"));
  rain_->ChangeSceneToClear();
  EXPECT_TRUE(rain_->tileMap().matDic.empty());
  EXPECT_EQ(rain_->state(), eRainRunState::Update);  // no teardown ran
  RainManager::ForceCloseRain();
  // Force closing must not create a holder just to close it, so the lookup still finds nothing.
  EXPECT_FALSE(host::Alive(host::SceneObject::Find("GlobaRainManagerObject")));
  // The next use makes a new holder with a fresh manager.
  auto fresh = RainManager::GetInstance();
  EXPECT_NE(fresh, rain_);
  EXPECT_EQ(fresh->state(), eRainRunState::None);
}

TEST_F(RainManagerTest, ALostMainCameraEndsTheRainQuietly) {
  enum class When { BeforeTheBundle, DuringLoad, WhileRunning };
  // The cases share one fixture and one manager, so each must also leave the rain able to start
  // again for the next.
  for (When when : {When::BeforeTheBundle, When::DuringLoad, When::WhileRunning}) {
    SCOPED_TRACE(static_cast<int>(when));
    auto floor = Floor("K7/Scene/SpriteOrder2");
    rain_->AddTileMapMat("floor", floor);
    if (when == When::BeforeTheBundle) {
      rain_->OpenRain(kBundle);
      host::Object::DestroyImmediate(camera_obj_);
      for (int i = 0; i < 5; ++i) Step();
    } else {
      OpenUntilBuilt();
      if (when == When::WhileRunning) {
        // The first frame places the rain and the second is the first running one, which turns the
        // floor wet. That gives the lost camera a shader to restore.
        Step();
        Step();
        ASSERT_EQ(floor->shader(), Shader(5));
      }
      host::Object::DestroyImmediate(camera_obj_);
      Step();
    }
    Step();
    ExpectRainGone();
    EXPECT_EQ(floor->shader(), Shader(3));
    EXPECT_TRUE(errors_.empty());
    // A new main camera for the next case.
    camera_obj_ = host::SceneObject::Create("MainCamera");
    camera_obj_->SetTag("MainCamera");
    camera_obj_->AddComponent<host::Camera>();
    // Forgets "floor". A name is registered once, so without this the next case's new material
    // would be ignored.
    rain_->ChangeSceneToClear();
  }
}

TEST_F(RainManagerTest, ABundleWithoutTheStreakMeshLeavesTheRainOff) {
  rain_->SetRainArg(2, 40);  // the bundle has rain_LQ1 only
  rain_->OpenRain(kBundle);
  for (int i = 0; i < 5; ++i) Step();
  ExpectRainGone();
  EXPECT_TRUE(log_.Contains("rain_LQ2"));
  // The failed build logs a single error, not one per frame, and the same manager can still open
  // the rain once a mesh the bundle has is chosen.
  EXPECT_EQ(errors_.size(), 1u);
  rain_->SetRainArg(1, 40);
  OpenUntilRunning();
}

// The first argument is the field of view and the last three are the rotation. The build would
// otherwise use 30, so finding 45 at the end shows that it kept the existing camera's settings.
TEST_F(RainManagerTest, CreateRainCameraIsKeptByTheBuild) {
  rain_->CreateRainCamera(45, 1, 80, 99, 10, 20, 0);
  auto made = rain_->rainCamera();
  ASSERT_TRUE(host::Alive(made));
  auto cam = made->gameObject()->GetComponent<host::Camera>();
  EXPECT_FALSE(cam->useOcclusionCulling());
  EXPECT_EQ(cam->fieldOfView(), 45);
  EXPECT_EQ(made->position(), RainManager::RAIN_CAMERA_POS);
  EXPECT_TRUE(Near(made->eulerAngles(), {10, 20, 0}));
  rain_->CreateRainCamera(30, 3, 50, 0, 0, 0, 0);  // one already exists
  EXPECT_EQ(rain_->rainCamera(), made);
  OpenUntilRunning();
  EXPECT_EQ(rain_->rainCamera(), made);
  EXPECT_EQ(cam->fieldOfView(), 45);
}

}  // namespace
}  // namespace orv
