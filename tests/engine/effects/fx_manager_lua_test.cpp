// The effect manager as the scripts see it, through the whole binding list.
#include <gtest/gtest.h>

#include "host/lua/stack_guard.h"
#include "tests/engine/effects/fx_env.h"
#include "tests/engine/resources/lua_res_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

class FxManagerLuaTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    test::RegisterBindingList(lua_.L());
  }
  test::LuaTestState lua_;
};

TEST_F(FxManagerLuaTest, ScriptsPreloadRequestAndReadTheCounts) {
  host::lua::StackGuard guard(lua_.L());
  // Serving only makes the effect available. The template arrives at LoadTemplate below, so the
  // first script runs while the load is still open, and its second preload of the same name, this
  // time for the main role, answers false.
  ServeEffect("fx/lua", 2);
  lua_.Run(R"(
    fx = FxManager.GetInstance()
    assert(fx == Singleton_FxManager.GetInstance())
    assert(fx.FakeScenodeName == "_tempFxObj" and fx.HighLevelEffectPostFixName == "_gj")
    assert(fx.MidLevelEffectPostFixName == "_zj" and FxManager.mIsOnlyChangeSceneRelease == false)
    assert(FxWeight.UI == 2 and FxHideStrategy.NotPlay == 3)
    done = 0
    assert(fx:PreLoadCommonFxTemplate("fx/lua", function() done = done + 1 end,
                                      FxWeight.DestroyOnLoad))
    assert(not fx:PreLoadMainRoleFxTemplate("fx/lua", nil, FxWeight.DestroyOnLoad))
    assert(fx:GetFxInstanceRoot().gameObject.name == "SceneFxInstaceRoot")
    fx:SetR()
  )");
  LoadTemplate("fx/lua");
  // fx and done are script globals, so they carry over from the first chunk. The template is
  // present now, so the instance is complete at once, and its two systems give an active count of
  // 2. A removal delay of 0 takes it back within the call, so the total reads 0 with no frame run.
  lua_.Run(R"(
    assert(done == 1)
    local i = fx:CreateParticleInstance("fx/lua", Vector3.New(0, 1, 0), FxWeight.DestroyOnLoad,
                                        nil, false, 0, FxHideStrategy.NotHide, false)
    assert(i.IsCreateComplete and not i.IsUsingFakeObject and i.PSName == "fx/lua")
    i:Play(0, false)
    assert(fx:GetTotalEffectCount() == 1 and fx:GetTotalNonFakeEffectCount() == 1)
    assert(fx:GetTotalActiveParticleSystemCount() == 2 and fx:IsSystemLeisure())
    fx:AddFxToRemoveList(i, 0)
    assert(fx:GetTotalEffectCount() == 0)
    FxManager.mIsOnlyChangeSceneRelease = true
  )");
  // The script's assignment has to reach the C++ static itself and not a copy held on the Lua
  // side.
  EXPECT_TRUE(FxManager::mIsOnlyChangeSceneRelease);
}

}  // namespace
}  // namespace orv
