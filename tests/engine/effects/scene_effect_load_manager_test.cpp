/*
 * Checks how effects placed in a scene are made and ended by distance. Choosing a scene's list and
 * registering it puts one marker per placement into the Aoi tracker. When a watcher comes near a
 * marker or moves away, the tracker's reports reach the loader, which makes or ends the effect
 * under the placement's key. Some tests call those reports directly, and one walks a real watcher
 * through the whole chain. The loader, the tracker and the scene effect manager are singletons, so
 * the fixture renews them for each test.
 */
#include "engine/scene/scene_effect_load_manager.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/effects/c_scene_fx_manager.h"
#include "engine/effects/scene_fx.h"
#include "engine/scene/aoi.h"
#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

using host::Vector2;

class SceneEffectLoadManagerTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    Aoi::DestroyInstance();
    CSceneFxManager::DestroyInstance();
    SceneEffectLoadManager::DestroyInstance();
    // Taken only after the old instance is gone; the pointer is good until TearDown destroys this
    // one.
    loader_ = &SceneEffectLoadManager::Instance();
    // The files are served under the "SceneEffect/" prefix, while placements carry the bare name;
    // the loader puts the two together.
    for (const char* name : {"torch", "fog", "fall"})
      ServeEffect(std::string("SceneEffect/") + name, 1);
  }
  void TearDown() override {
    SceneEffectLoadManager::DestroyInstance();
    CSceneFxManager::DestroyInstance();
    Aoi::DestroyInstance();
    FxEnv::TearDown();
  }
  // The rotation has only w set, which is no turn at all, and the scale of 2 differs from the
  // default so that a test can see it arrive.
  static KitonTransformInfoProto Placement(int key, const std::string& name, float px, float pz) {
    KitonTransformInfoProto p;
    p.set_hashkey(key);
    p.set_name(name);
    p.set_px(px);
    p.set_py(1);
    p.set_pz(pz);
    p.set_rw(1);
    p.set_sx(2);
    p.set_sy(2);
    p.set_sz(2);
    return p;
  }
  // The list has to be chosen before it is registered, since the registration turns the current
  // list into markers.
  void Enter(const std::string& scene) {
    loader_->SetCurrentEffectInfoList(scene);
    loader_->RegistSceneEffect(scene);
  }
  // A marker's id is built from its type and placement key. The result is null when there is none,
  // so look it up again after each registration instead of keeping the pointer.
  static const Aoi::Entity* Marker(int key) {
    return Aoi::Instance().Find(Aoi::CreateId(AoiType::SceneEffect, key));
  }
  // One tracker pass with the watcher at the logic position, then a frame.
  void WalkTo(Vector2 pos) {
    // Zero means no watcher yet: the first call enables the tracker and adds one, and later calls
    // only move it.
    if (watcher_ == 0) {
      Aoi::Instance().SetEnable(true);
      watcher_ = Aoi::Instance().AddEntity(true, AoiType::MainRole, 1, pos);
    } else {
      Aoi::Instance().EntityUpdate(watcher_, pos);
    }
    Aoi::Instance().OnUpdate();
    Frame();
  }

  SceneEffectLoadManager* loader_ = nullptr;
  int watcher_ = 0;
};

// The logic plane swaps the axes and halves them: world x = 10 and z = 40 give (40 / 2, 10 / 2) =
// (20, 5). The radii are stored squared, 70 for entering and 80 for leaving.
TEST_F(SceneEffectLoadManagerTest, RegistersEachPlacementAsAMarkerOnTheQuarterPlane) {
  loader_->SceneEffectInfoList["s1"] = {Placement(7, "torch", 10, 40)};
  Enter("s1");
  const auto* m = Marker(7);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->isWatcher);
  EXPECT_EQ(m->curPos, Vector2(20, 5));
  EXPECT_FLOAT_EQ(Aoi::Instance().GetEnterRadis2(AoiType::SceneEffect), 70 * 70);
  EXPECT_FLOAT_EQ(Aoi::Instance().GetLeaveRadis2(AoiType::SceneEffect), 80 * 80);
}

// Markers of an earlier scene used to stay: a later placement with the same key kept the old
// position and a key the new scene lacks still reported.
TEST_F(SceneEffectLoadManagerTest, ANewRegistrationRemovesTheMarkersOfTheLastOne) {
  loader_->SceneEffectInfoList["s1"] = {Placement(1, "torch", 0, 0), Placement(2, "fog", 0, 0)};
  loader_->SceneEffectInfoList["s2"] = {Placement(1, "torch", 100, 100)};
  Enter("s1");
  // No clearing in between: registering the second scene must itself move key 1 to (50, 50) and
  // drop key 2.
  Enter("s2");
  ASSERT_TRUE(Marker(1));
  EXPECT_EQ(Marker(1)->curPos, Vector2(50, 50));
  EXPECT_FALSE(Marker(2));
  loader_->ClearSceneEffect();
  EXPECT_FALSE(Marker(1));
}

TEST_F(SceneEffectLoadManagerTest, EnterAndLeaveReportsMakeAndEndThePlacementEffect) {
  loader_->SceneEffectInfoList["s1"] = {Placement(3, "torch", 10, 40)};
  Enter("s1");
  loader_->SceneEffectEnterAoi(AoiType::SceneEffect, 3);
  ASSERT_TRUE(loader_->SceneFxMap.contains(3));
  // This copy keeps the handle alive after the map lets go of it, so the end of the test can see
  // that its instance is gone.
  auto fx = loader_->SceneFxMap[3];
  ASSERT_TRUE(fx->FX);
  EXPECT_EQ(fx->FX->PSName(), "SceneEffect/torch");
  EXPECT_EQ(fx->FxType, SceneFxType::PlayLoop);
  EXPECT_EQ(fx->FX->GetTransform()->localScale(), host::Vector3(2, 2, 2));
  // A second enter for a live key, an enter for an unknown key or another type: nothing.
  loader_->SceneEffectEnterAoi(AoiType::SceneEffect, 3);
  loader_->SceneEffectEnterAoi(AoiType::SceneEffect, 99);
  loader_->SceneEffectEnterAoi(AoiType::NPC, 3);
  EXPECT_EQ(loader_->SceneFxMap.size(), 1u);
  EXPECT_EQ(loader_->SceneFxMap[3], fx);
  // A leave for a dead key: nothing.
  loader_->SceneEffectLeaveAoi(AoiType::SceneEffect, 4);
  EXPECT_EQ(loader_->SceneFxMap.size(), 1u);
  loader_->SceneEffectLeaveAoi(AoiType::SceneEffect, 3);
  EXPECT_TRUE(loader_->SceneFxMap.empty());
  EXPECT_FALSE(fx->FX);
}

// Starting at -100, the watcher is 100 from torch, so nothing is live. At 50 it is 50 from both
// torch and fog; at 150 torch is 150 away and ends while fall, 50 away, begins. At 300 the nearest
// marker is 100 away, beyond the leave radius of 80.
TEST_F(SceneEffectLoadManagerTest, AWatcherWalkingPastThreePlacementsMakesAndEndsTheirEffects) {
  // Logic plane: torch at (0, 0), fog at (100, 0), fall at (200, 0); enter 70, leave 80.
  loader_->SceneEffectInfoList["walk"] = {Placement(1, "torch", 0, 0), Placement(2, "fog", 0, 200),
                                          Placement(3, "fall", 0, 400)};
  Enter("walk");
  auto live = [&] {
    std::string names;
    // The expected strings list the effects by rising key, so they rely on the map's iteration
    // order.
    for (const auto& [key, fx] : loader_->SceneFxMap)
      names += (fx && fx->FX ? fx->FX->PSName() : "?") + " ";
    return names;
  };
  WalkTo(Vector2(-100, 0));
  EXPECT_EQ(live(), "");
  WalkTo(Vector2(0, 0));
  EXPECT_EQ(live(), "SceneEffect/torch ");
  WalkTo(Vector2(50, 0));
  EXPECT_EQ(live(), "SceneEffect/torch SceneEffect/fog ");
  WalkTo(Vector2(150, 0));
  EXPECT_EQ(live(), "SceneEffect/fog SceneEffect/fall ");
  WalkTo(Vector2(300, 0));
  EXPECT_EQ(live(), "");
  EXPECT_TRUE(fx_->GetSceneFxList().empty());
}

// Compares addresses, not contents: choosing an unknown scene gives null, and coming back must
// find the very same list and not a rebuilt copy.
TEST_F(SceneEffectLoadManagerTest, ARevisitedSceneKeepsItsList) {
  loader_->SceneEffectInfoList["a"] = {Placement(1, "torch", 0, 0)};
  loader_->SetCurrentEffectInfoList("a");
  const auto* first = loader_->mCurrentEffectInfoList();
  loader_->SetCurrentEffectInfoList("unknown");
  EXPECT_EQ(loader_->mCurrentEffectInfoList(), nullptr);
  loader_->SetCurrentEffectInfoList("a");
  EXPECT_EQ(loader_->mCurrentEffectInfoList(), first);
}

}  // namespace
}  // namespace orv
