// Attached and scene-placed effects as the scripts see them, through the whole binding list.
#include <gtest/gtest.h>

#include "engine/effects/c_scene_fx_manager.h"
#include "engine/effects/image_effect_manager.h"
#include "engine/effects/mask_screen_distortion_effect.h"
#include "engine/models/model_data.h"
#include "host/lua/stack.h"
#include "host/lua/stack_guard.h"
#include "host/render/camera.h"
#include "tests/engine/effects/fx_env.h"
#include "tests/engine/resources/lua_res_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

// Loads one effect template before each test so that scripts can create effects from it straight
// away. The Lua state is a fixture member, so it closes only after TearDown has run, and values
// that scripts keep in globals live on between separate Run calls of a test.
class PlacedEffectsLuaTest : public test::FxEnv {
 protected:
  void SetUp() override {
    // The base set-up comes first because the serving and preloading below use what it prepares.
    // The scene effect manager is dropped so that no handle from another test is left in it.
    FxEnv::SetUp();
    CSceneFxManager::DestroyInstance();
    test::RegisterBindingList(lua_.L());
    ServeEffect("fx/lua", 1);
    fx_->PreLoadCommonFxTemplate("fx/lua", {}, FxWeight::DestroyOnLoad);
    LoadTemplate("fx/lua");
  }
  void TearDown() override {
    CSceneFxManager::DestroyInstance();
    FxEnv::TearDown();
  }
  test::LuaTestState lua_;
};

// The build records are shared objects, which is why each script calls Reset before filling one.
// The two position forms differ: the numbers 1, 2, 3 read back as x = 3 and z = 1, while a Vector3
// of the same values reads back with z = -3.
TEST_F(PlacedEffectsLuaTest, ScriptsFillTheSharedRecordsAndDriveTheHandles) {
  host::lua::StackGuard guard(lua_.L());
  auto model = std::make_shared<ModelData>();
  model->SetPosition(host::Vector3(1, 0, 0));
  model->InstallObject(host::SceneObject::Create("m"));
  host::lua::Push(lua_.L(), model);
  // Takes the pushed model off the Lua stack again and makes it reachable as a global for the
  // scripts.
  lua_setglobal(lua_.L(), "model");
  lua_.Run(R"(
    assert(TStickMode.FollowNoRotation == 5 and TAttachedFxType.PlayOnceFx == 2)
    assert(SceneFxType.PlayLoop == 2)
    local info = AttachedFX.mStaticBuildInfo
    assert(info == AttachedFX.mStaticBuildInfo)
    info:Reset()
    info.PSName = "fx/lua"
    info.HideFxStrategy = FxHideStrategy.NotHide
    info.StickMode:Set(TStickMode.Spawn, "", Vector3.New(0, 2, 0))
    attached = AttachedFX.New()
    assert(attached:Create(model, info))
    assert(attached:GetStickMode().Mode == TStickMode.Spawn)
    attached:SetAbsoluteZ(90)
    attached:SetLightningEffect(Vector3.New(1, 1, 1))
    attached:SetLightningEffect(Vector3.New(1, 1, 1), Color.New(1, 0, 0, 1), 0.2, 4, 0.1)
    assert(attached:GetScenode() ~= nil and not attached:IsFxHideByPerformance())

    local b = SceneFx.mSceneBuildInfo
    b:Reset()
    b.fxName = "fx/lua"
    b.fxType = SceneFxType.PlayLoop
    b.hideFxStrategy = FxHideStrategy.NotHide
    handled = 0
    b.mSuccessCallBack = function(fx) handled = handled + 1 end
    scene = CSceneFxManager.GetInstance():CreateSceneFx()
    scene:Create(b)
    scene:SetPosition(1, 2, 3)
    local p = scene:GetPosition()
    assert(p.x == 3 and p.z == 1)
    scene:SetPosition(Vector3.New(1, 2, 3))
    assert(scene:GetPosition().z == -3)
    other = CSceneFxManager.GetInstance():CreateSceneFx()
    other:Create("fx/lua", Vector3.New(0, 0, 0), SceneFxType.PlayOnceHide, FxWeight.DestroyOnLoad,
                 nil)
    assert(other.FxType == SceneFxType.PlayOnceHide)
  )");
  // The success callback runs during a frame and not inside Create, so the counter can be checked
  // only after this one.
  Frame();
  lua_.Run(R"(
    assert(handled == 1)
    scene:Destroy()
    assert(scene:GetScenode() == nil)
    attached:Clear()
    assert(attached:GetScenode() == nil)
  )");
}

// An attached effect and a scene effect drive the same camera component, so the later call wins:
// the strength goes from 0.03 to 0.05.
TEST_F(PlacedEffectsLuaTest, BothHandlesOpenTheMaskDistortionOnTheirNamedParts) {
  host::lua::StackGuard guard(lua_.L());
  ImageEffectManager::ResetForTests();
  auto camera = host::SceneObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<host::Camera>();
  auto model = std::make_shared<ModelData>();
  model->InstallObject(host::SceneObject::Create("m"));
  host::lua::Push(lua_.L(), model);
  lua_setglobal(lua_.L(), "model");
  lua_.Run(R"(
    local info = AttachedFX.mStaticBuildInfo
    info:Reset()
    info.PSName = "fx/lua"
    info.HideFxStrategy = FxHideStrategy.NotHide
    info.StickMode:Set(TStickMode.Spawn, "", Vector3.New(0, 0, 0))
    attached = AttachedFX.New()
    assert(attached:Create(model, info))
    local b = SceneFx.mSceneBuildInfo
    b:Reset()
    b.fxName = "fx/lua"
    b.fxType = SceneFxType.PlayLoop
    b.hideFxStrategy = FxHideStrategy.NotHide
    scene = CSceneFxManager.GetInstance():CreateSceneFx()
    scene:Create(b)
  )");
  // The distortion is refused until an effect's creation is complete, so both handles get a frame
  // before the first call.
  Frame();
  // Looked up afresh each time, because the component does not exist until the first call that
  // names a real part.
  auto mask = [&] { return camera->GetComponent<MaskScreenDistortionEffect>(); };
  lua_.Run(
      R"(attached:SetMaskDistortionEffect("missing", 0.2, 0.03, 0.5, 2, false, "noise", 4, 1))");
  EXPECT_FALSE(mask()) << "no part of that name";
  lua_.Run(R"(attached:SetMaskDistortionEffect("p0", 0.2, 0.03, 0.5, 2, false, "noise", 4, 1))");
  ASSERT_TRUE(mask());
  EXPECT_FLOAT_EQ(mask()->mDistortStrength, 0.03f);
  // Comparing the layers of the two parts checks that both handles moved theirs to the same place
  // without fixing the layer number here.
  lua_.Run(R"(
    scene:SetMaskDistortionEffect("p0", 0.1, 0.05, 0, 1, true, "noise", 2, 1)
    local part = scene:GetScenode().transform:Find("p0")
    assert(part.gameObject.layer == attached:GetScenode().transform:Find("p0").gameObject.layer)
    attached:Clear()
    scene:Destroy()
  )");
  // Ending both handles leaves the strength of the last call in the component.
  EXPECT_FLOAT_EQ(mask()->mDistortStrength, 0.05f);
}

}  // namespace
}  // namespace orv
