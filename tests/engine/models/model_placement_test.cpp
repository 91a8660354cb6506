// A model's placement: Lua's position order, the position kept over installations, the per-frame
// turn toward a wanted yaw, the immediate turn, scale, hiding, the wanted angles and the warnings
// of a model without its real object.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/lua_binder.h"
#include "engine/core/lua_script_mgr.h"
#include "host/render/mesh.h"
#include "tests/engine/models/skin_env.h"
#include "tests/engine/resources/lua_res_env.h"

namespace orv {
namespace {

using host::Vector3;

// The fixture serves one unskinned item bundle, and its tests create models from it through the
// real loading path. A model has its object once enough frames have run, so tests choose whether
// to act before or after that point.
class ModelPlacementTest : public test::SkinEnv {
 protected:
  void SetUp() override {
    SkinEnv::SetUp();
    ServeNoSkin("item", "m1", "m1_mat");
  }
  // Keys tell the models apart, so a second model in the same test takes key 2. EXPECT is used
  // because ASSERT cannot return from a function that has a result.
  ModelDataManager::ModelPtr Item(int key = 1) {
    auto model = Create(key, EntityType::Item, NoSkin("m1", "m1_mat"));
    EXPECT_TRUE(FramesUntilCreated(model));
    return model;
  }
  // Reads the yaw off the transform, from 0 to 360. GetOrg is the model's own record of it, and
  // the tests check that the two agree.
  static float Yaw(const ModelDataManager::ModelPtr& m) {
    return m->GetInstance()->GetTransform()->eulerAngles().y;
  }
};

TEST_F(ModelPlacementTest, LuaPositionIsZYXAndIsAppliedAgainAtTheInstallation) {
  // A new Lua state is needed before the bindings are registered on it; the end of the test drops
  // both again so that later tests start without them.
  LuaScriptMgr::DestroyInstance();
  lua_State* L = LuaScriptMgr::Instance().L();
  test::RegisterBindingList(L);
  // No frame has run yet, so the script below sets the position before the object is installed.
  auto model = Create(1, EntityType::Item, NoSkin("m1", "m1_mat"));
  std::string error;
  // Lua passes z, y, x: the call with 1, 2, 3 stores (3, 2, 1), and GetPosition gives the fields
  // back under their proper names.
  ASSERT_TRUE(LuaScriptMgr::Instance().state().DoBuffer(
      "local m = Singleton_ModelDataManager.GetInstance():GetModelData(1)\n"
      "m:SetPosition(1, 2, 3)\n"
      "local p = m:GetPosition()\n"
      "assert(p.x == 3 and p.y == 2 and p.z == 1, tostring(p.x) .. ' ' .. tostring(p.z))\n"
      "local s = m:SmodPos(Vector3.New(0, 0, 0), Vector3.New(2, 0, 0), 2)\n"
      "assert(s.x == 2)",
      "test", &error))
      << error;
  ASSERT_TRUE(FramesUntilCreated(model));
  EXPECT_EQ(model->GetInstance()->GetTransform()->position(), Vector3(3, 2, 1));
  // Moves by a distance from the present place, so x goes from 3 to 4 and the rest stays.
  model->SetPositionByDistance(Vector3(1, 0, 0));
  EXPECT_EQ(model->GetInstance()->GetTransform()->position(), Vector3(4, 2, 1));
  LuaScriptMgr::DestroyInstance();
  LuaBinder::Reset();
}

TEST_F(ModelPlacementTest, TurnsAtItsSpeedAFrameTheShortWayRound) {
  auto model = Item();
  model->SmoothDir(350.0f);  // 0 -> 350 is -10: one short step
  EXPECT_FLOAT_EQ(model->GetRoAngle(), -10);
  Frame();
  // The turn of -10 from 0 is stored wrapped, as 350.
  EXPECT_FLOAT_EQ(model->GetOrg(), 350);
  EXPECT_NEAR(Yaw(model), 350, 1e-3);

  model->SmoothDir(10.0f);  // over 360: +20, steps 15 then 5
  EXPECT_FLOAT_EQ(model->GetRoAngle(), 20);
  Frame();
  // 350 plus the step of 15 is 365, which wraps to 5; the 5 degrees left are made in the next
  // frame.
  EXPECT_FLOAT_EQ(model->GetOrg(), 5);
  EXPECT_NEAR(Yaw(model), 5, 1e-3);
  Frame();
  EXPECT_FLOAT_EQ(model->GetOrg(), 10);
  EXPECT_FLOAT_EQ(model->GetRoAngle(), 0);
  EXPECT_NEAR(Yaw(model), 10, 1e-3);

  model->SmoothDir(10.0005f);  // too small a turn to make
  Frame();
  EXPECT_FLOAT_EQ(model->GetOrg(), 10);
  EXPECT_NEAR(Yaw(model), 10, 1e-3);

  // A vertical direction clears the wanted direction and leaves the pending turn.
  model->SmoothDir(Vector3(0, 0, 1));
  EXPECT_EQ(model->GetWantDir(), Vector3(0, 0, 1));
  // This direction asks for yaw 0, which is -10 from the present 10. ImmediateDir turns the same
  // vector into 90.
  EXPECT_FLOAT_EQ(model->GetRoAngle(), -10);
  model->SmoothDir(Vector3(0, 5, 0));
  EXPECT_EQ(model->GetWantDir(), Vector3::zero());
  EXPECT_FLOAT_EQ(model->GetRoAngle(), -10);

  // Half a circle is turned the negative way.
  auto other = Item(2);
  other->SmoothDir(180.0f);
  // Both ways round are equally long here, so the sign is a rule of its own.
  EXPECT_FLOAT_EQ(other->GetRoAngle(), -180);
}

TEST_F(ModelPlacementTest, ImmediateDirFacesAQuarterTurnAndWantedAnglesLeaveTheRotation) {
  auto model = Item();
  model->ImmediateDir(Vector3(0, 0, 1));
  EXPECT_NEAR(model->GetOrg(), 90, 1e-3);
  EXPECT_NEAR(model->GetWantOrg(), 90, 1e-3);
  EXPECT_NEAR(model->GetForwardDir().x, 1, 1e-4);
  EXPECT_NEAR(model->GetForwardDir().z, 0, 1e-4);

  model->SmoothDir(120.0f);
  EXPECT_NEAR(model->GetWantedEulerAngle().y, 120, 1e-3);
  // No frame has run since SmoothDir, so the model still faces x while the wanted angle is already
  // 120.
  EXPECT_NEAR(model->GetForwardDir().x, 1, 1e-4);  // not turned yet

  // A model tilted by the two-dimensional view: the wanted angles with and without the tilt.
  auto tilted = Item(2);
  const float tilt = ModelData::GetAdjustAngleFor2D();
  tilted->SetRotateByEuler(Vector3(tilt, 0, 0));
  tilted->SmoothDir(120.0f);
  const auto& t = tilted->GetInstance()->GetTransform();
  // A copy, taken before the two getters run, to compare with afterwards.
  const auto rotation = t->rotation();
  // Called for its effect alone: asking for the wanted angles must leave the model's rotation as
  // it was.
  tilted->GetWantedEulerAngle();
  const Vector3 flat = tilted->GetWantedEulerAngleWithoutAdjustAngle();
  EXPECT_NEAR(flat.x, 0, 1e-3);
  EXPECT_NEAR(flat.y, 120, 1e-3);
  const auto after = t->rotation();
  EXPECT_NEAR(after.x, rotation.x, 1e-6);
  EXPECT_NEAR(after.y, rotation.y, 1e-6);
  EXPECT_NEAR(after.z, rotation.z, 1e-6);
  EXPECT_NEAR(after.w, rotation.w, 1e-6);
}

TEST_F(ModelPlacementTest, ScaleHidingAndTheWarningsOfAModelWithoutItsObject) {
  auto model = Item();
  const auto& t = model->GetInstance()->GetTransform();
  model->SetScale(2);
  EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
  // Zero is refused along with negative values, and the earlier scale of 2 stays.
  model->SetScale(0);
  EXPECT_EQ(Logged("SetScale:Scale can't be negative"), 1);
  EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));

  // One mesh renderer: it is switched; twice is once.
  auto renderer = model->GetInstanceObj()->GetComponent<host::MeshRenderer>();
  ASSERT_TRUE(renderer);
  // Hiding is a state and not a count, so one call to show undoes both.
  model->SetHideObject(true);
  model->SetHideObject(true);
  EXPECT_FALSE(renderer->enabled());
  model->SetHideObject(false);
  EXPECT_TRUE(renderer->enabled());
  // Hiding worked through the renderer; the object itself stayed active.
  EXPECT_TRUE(model->GetInstanceObj()->activeSelf());

  // A skinned hero hides its skinned renderer.
  ServeHero();
  auto hero = Create(2, EntityType::MainRole, SkinEnv::Hero());
  ASSERT_TRUE(FramesUntilCreated(hero));
  hero->SetHideObject(true);
  EXPECT_FALSE(SkinOf(hero)->enabled());
  EXPECT_TRUE(hero->GetInstanceObj()->activeSelf());
  EXPECT_GE(hero->GetModelHeight(), 0);
  EXPECT_TRUE(hero->GetBoneByName("Bip_Hand"));

  // No frame runs after this, so the model has no real object. The calls below must warn with its
  // key and return, and the bounds come back as zero.
  auto waiting = Create(3, EntityType::Item, NoSkin("none", "none_mat"));
  EXPECT_EQ(waiting->GetBoneByName("Bip_Hand"), nullptr);
  waiting->SetLayer(3);
  waiting->SetHideObject(true);
  EXPECT_EQ(Logged("GetBoneByName: Invalid InstanceObj, sceneKey = 3, boneName = Bip_Hand"), 1);
  EXPECT_EQ(Logged("SetLayer: Invalid InstanceObj, sceneKey = 3"), 1);
  EXPECT_EQ(Logged("SetHideObject: Invalid InstanceObj, sceneKey = 3"), 1);
  EXPECT_EQ(waiting->GetBoundsSize(), Vector3::zero());
}

TEST_F(ModelPlacementTest, AModelWithoutARendererOfItsOwnIsDeactivatedAsAWhole) {
  // The two renderers sit on the children and the body has none, so there is no single renderer to
  // switch. The material is the one served in SetUp.
  Serve("/assetbundle/android/model/item/two.assetpk",
        {{"body", "template", "body.json", test::Bytes(R"({"name": "body", "children": [
                 {"name": "a", "components": [{"type": "MeshRenderer"}]},
                 {"name": "b", "components": [{"type": "MeshRenderer"}]}]})")},
         {"meshHolder", "meshholder", "holder.json",
          test::Bytes(R"({"BoneContent": [], "MeshContent": "body"})")}});
  auto model = Create(1, EntityType::Item, NoSkin("two", "m1_mat"));
  ASSERT_TRUE(FramesUntilCreated(model));
  model->SetHideObject(true);
  // The whole object is switched off, which takes both children with it.
  EXPECT_FALSE(model->GetInstanceObj()->activeSelf());
  model->SetHideObject(false);
  EXPECT_TRUE(model->GetInstanceObj()->activeSelf());
}

}  // namespace
}  // namespace orv
