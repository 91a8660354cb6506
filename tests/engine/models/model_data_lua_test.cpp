// A script creates models through the binding list: the manager, its holder, the model's
// surface, the two results of GetSceneKeyByObject and the skinning table it configures.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/lua/stack_guard.h"
#include "host/render/highlighter.h"
#include "tests/engine/models/model_lua_env.h"

namespace orv {
namespace {

using ModelDataLuaTest = test::ModelLuaEnv;

TEST_F(ModelDataLuaTest, AScriptGetsItsModelOnceThenTheEngineCallback) {
  host::lua::StackGuard guard(L_);
  ServeNoSkin("monster", "m1", "m1_mat");
  // calls, mgr and model are globals so that the second chunk can still reach them.
  // engineCreateSucceedCallBack is set only after CreateModelData has returned; that is early
  // enough because the callbacks run in a later frame step. A nil description gives nil instead of
  // a model.
  ASSERT_TRUE(Run(R"(
    calls = {}
    local vpi = VisualPropertyInfo.New()
    vpi:addPartElement("body", "m1", "m1_mat")
    mgr = Singleton_ModelDataManager.GetInstance()
    assert(mgr == ModelDataManager.GetInstance())
    model = mgr:CreateModelData(21, EntityType.Monster, function(m)
      calls[#calls + 1] = "lua " .. m:GetSceneKey()
    end, vpi)
    model.engineCreateSucceedCallBack = function(m) calls[#calls + 1] = "engine" end
    assert(model:GetId() == 1 and model:GetSceneKey() == 21)
    assert(model:GetEntityType() == EntityType.Monster and not model:IsUsingDummy())
    assert(model:GetInstanceObj() == nil)
    assert(mgr:CreateModelData(22, EntityType.Monster, nil, nil) == nil)
  )"));
  auto model = manager_->GetModelData(1);
  ASSERT_TRUE(FramesUntilCreated(model));
  // The extra frames give a callback that wrongly ran again the time to show up as a third entry
  // in calls.
  Frames(3);
  // The native out parameter of GetSceneKeyByObject becomes a second Lua result, and it is filled
  // even when the first is false. Destroy(false) takes the model out of the manager at once,
  // without waiting for a frame.
  ASSERT_TRUE(Run(R"(
    assert(#calls == 2 and calls[1] == "lua 21" and calls[2] == "engine", table.concat(calls, ","))
    local obj = model:GetInstanceObj()
    assert(obj ~= nil and model:GetTransform() == obj.transform)
    assert(model:GetInstance():GetLayer() == obj.layer)
    local found, key = mgr:GetSceneKeyByObject(obj)
    assert(found == true and key == 21)
    found, key = mgr:GetSceneKeyByObject(host.SceneObject.New("stranger"))
    assert(found == false and key == -100100000)
    assert(mgr:GetModelDataByObject(obj) == model)
    ModelData.AdjustAngleFor2D = 45
    model:Destroy(false)
    assert(mgr:GetModelDataCount() == 0 and mgr:GetModelData(1) == nil)
  )"));
  EXPECT_EQ(ModelData::GetAdjustAngleFor2D(), 45);
  // The angle is static and outlives this test, so it is put back for the tests that run after it.
  ModelData::SetAdjustAngleFor2D(60);
}

TEST_F(ModelDataLuaTest, TheSkinningTableComesFromLua) {
  // The table is a plain Lua global and takes effect only when ReadModelDataSkinQuality is called.
  // The numbers map to bone counts: 4 gives Bones4, 2 gives Bones2 and 0 gives Auto.
  ASSERT_TRUE(Run("SkinQualityConfig = {MainRole = 4, Monster = 2, Pet = 0}"));
  manager_->ReadModelDataSkinQuality();
  EXPECT_EQ(manager_->GetSkinQuality(EntityType::MainRole), host::SkinQuality::Bones4);
  EXPECT_EQ(manager_->GetSkinQuality(EntityType::Monster), host::SkinQuality::Bones2);
  EXPECT_EQ(manager_->GetSkinQuality(EntityType::Pet), host::SkinQuality::Auto);
  // NPC is not in the table: a type without an entry gets Bone1, and its absence is no error.
  EXPECT_EQ(manager_->GetSkinQuality(EntityType::NPC), host::SkinQuality::Bone1);
  EXPECT_EQ(Logged("ReadModelDataSkinQuality error"), 0);

  // A bad value: the defaults replace what was read, with the warning.
  ASSERT_TRUE(Run("SkinQualityConfig = {MainRole = 4, Monster = 3}"));
  // One bad entry rejects the whole table. MainRole = 4 is valid by itself, yet MainRole ends at
  // Bones2, not Bones4.
  manager_->ReadModelDataSkinQuality();
  EXPECT_EQ(Logged(" ReadModelDataSkinQuality error , "), 1);
  EXPECT_EQ(manager_->GetSkinQuality(EntityType::MainRole), host::SkinQuality::Bones2);
  EXPECT_EQ(manager_->GetSkinQuality(EntityType::Monster), host::SkinQuality::Bone1);
  EXPECT_EQ(manager_->GetSkinQuality(EntityType::Pet), host::SkinQuality::Auto);
}

TEST_F(ModelDataLuaTest, AScriptSwitchesTheLookEffects) {
  host::lua::StackGuard guard(L_);
  ServeNoSkin("monster", "m1", "m1_mat", {"Bip_Prop1"});
  ASSERT_TRUE(Run(R"(
    local vpi = VisualPropertyInfo.New()
    vpi:addPartElement("body", "m1", "m1_mat")
    model = ModelDataManager.GetInstance():CreateModelData(21, EntityType.Monster, nil, vpi)
  )"));
  ASSERT_TRUE(FramesUntilCreated(manager_->GetModelData(1)));
  // These calls mainly prove that each binding accepts its arguments, including a function or nil
  // as the end callback. The ghost count is still 0 because no frame has run since the ghost was
  // opened.
  ASSERT_TRUE(Run(R"(
    local red, blue = Color.New(1, 0, 0, 1), Color.New(0, 0, 1, 1)
    model:ConstantHighLightOn(red)
    model:ConstantHighLightOff()
    model:FlashHighLightOn(red, blue, 2)
    model:FlashHighLightOff()
    model:OnceHighLight(blue)
    model:OpenFlashEffect(red, blue, 2)
    model:CloseFlashEffect()
    model:SetBlinkEffect(0.3, 4)
    model:SetBlinkEffectRimLight(0.3, 2, red, blue)
    model:SetFadeOutEffect(1, 0, 0.5, function() end)
    model:SetWaveFadeEffect(1, 2, 0.5, nil)
    model:OpenHeadLight(4, 2, 30, 0, red, 2, Vector3.New(0, 3, 0))
    model:CloseHeadLight()
    model:OpenWeaponTrail()
    model:CloseWeaponTrail()
    model:OpenSkillGhost(0.5, 3, 1, 0.5, 0.2, 1)
    model:OpenMotionGhost(false, red, 0.05, 3, 0.3)
    assert(model:GetMotionGhost():IsOpen() and model:GetMotionGhost():GetLiveGhostCount() == 0)
    model:CloseMotionGhost()
    assert(model:OpenCircleShadow(false) == true)
  )"));
  auto model = manager_->GetModelData(1);
  ASSERT_TRUE(model->GetHighlighter());
  // Only OnceHighLight adds to this count; the constant and flashing outlines before it do not.
  EXPECT_EQ(model->GetHighlighter()->onceCount(), 1);
  EXPECT_FALSE(model->GetHighlighter()->enabled());
  ASSERT_TRUE(model->GetHeadLight());
  // Closing the head light hides its object and keeps it for the next opening.
  EXPECT_FALSE(model->GetHeadLight()->activeSelf());
}

}  // namespace
}  // namespace orv
