/*
 * Checks the scene effect handle from creation to its end for the three play types. Create only
 * prepares the instance; playing starts on a later frame, which also sets the time-out from the
 * instance's life time. What follows depends on the type: one ends itself, one hides and can be
 * shown again, and a loop runs until Destroy. Listed asks the effect manager whether it still
 * drives the handle.
 */
#include "engine/effects/scene_fx.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/effects/c_scene_fx_manager.h"
#include "host/loop/time.h"
#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

using host::Vector3;

class SceneFxTest : public test::FxEnv {
 protected:
  // The template is loaded up front, so a handle has its instance as soon as Create returns.
  void SetUp() override {
    FxEnv::SetUp();
    CSceneFxManager::DestroyInstance();
    ServeEffect("fx/once", 1);
    fx_->PreLoadCommonFxTemplate("fx/once", {}, FxWeight::DestroyOnLoad);
    LoadTemplate("fx/once");
  }
  void TearDown() override {
    CSceneFxManager::DestroyInstance();
    FxEnv::TearDown();
  }
  std::shared_ptr<SceneFx> Make(SceneFxType type) {
    auto fx = CSceneFxManager::Instance().CreateSceneFx();
    SceneFxBuildInfo info;
    info.fxName = "fx/once";
    info.fxType = type;
    info.hideFxStrategy = FxHideStrategy::NotHide;
    fx->Create(info);
    return fx;
  }
  bool Listed(const std::shared_ptr<SceneFx>& fx) const {
    const auto& list = fx_->GetSceneFxList();
    return std::find(list.begin(), list.end(), fx) != list.end();
  }
};

TEST_F(SceneFxTest, APlayOnceDestroyHandleIgnoresDestroyAndEndsItselfAtItsTimeOut) {
  auto fx = Make(SceneFxType::PlayOnceDestroy);
  ASSERT_TRUE(fx->FX);
  ASSERT_TRUE(Listed(fx));
  Frame();
  ASSERT_TRUE(fx->mIsPlaying);
  const float life = fx->FX->LifeTime();
  EXPECT_FLOAT_EQ(fx->TimeOutDate, host::Time::time() + life);
  // This type ignores Destroy while it plays, so the instance and the list entry both survive the
  // call.
  fx->Destroy();
  EXPECT_TRUE(fx->FX);
  EXPECT_TRUE(Listed(fx));
  // A step just past the life time, so that the time-out has surely been reached in this frame.
  Frame(life + 0.01);
  EXPECT_FALSE(fx->FX);
  EXPECT_FALSE(Listed(fx));
  // Ending itself also returns the handle to the manager's pool as idle, so it may be handed out
  // again.
  EXPECT_TRUE(CSceneFxManager::Instance().mSceneFxPool.CheckIdleObjectState(fx->GetHashCode()));
}

// A handle on a placeholder (here: every effect hidden; a failed load ends the same way) used to
// wait for a life time it never got; it ends on its first played frame.
TEST_F(SceneFxTest, APlayOnceDestroyHandleOnAPlaceholderEndsItself) {
  // The switch matters only while the handle is created. It belongs to a shared instance, so it is
  // turned back off at once.
  StatHelper::Instance().SetHideAllEffect(true);
  auto fx = Make(SceneFxType::PlayOnceDestroy);
  StatHelper::Instance().SetHideAllEffect(false);
  ASSERT_TRUE(fx->IsFxHideByPerformance());
  Frame();
  Frame();
  EXPECT_FALSE(fx->FX);
  EXPECT_FALSE(Listed(fx));
}

// Hiding at the time-out does not lead to a restart: a further frame leaves the handle stopped,
// and only showing it again lets the next frame play it.
TEST_F(SceneFxTest, APlayOnceHideHandleHidesAtItsTimeOutAndPlaysAgainWhenShown) {
  auto fx = Make(SceneFxType::PlayOnceHide);
  Frame();
  const float life = fx->FX->LifeTime();
  Frame(life + 0.01);
  EXPECT_TRUE(fx->FX->IsHide());
  EXPECT_FALSE(fx->mIsPlaying);
  Frame();
  EXPECT_FALSE(fx->mIsPlaying);
  fx->SetHideObject(false);
  Frame();
  EXPECT_TRUE(fx->mIsPlaying);
  EXPECT_TRUE(fx->FX->IsPlaying());
  // A looping or hiding handle goes at Destroy.
  fx->Destroy();
  EXPECT_FALSE(fx->FX);
  EXPECT_FALSE(Listed(fx));
}

// The vector form negates z, so (1, 2, 3) reads back as (1, 2, -3). The three-number form swaps x
// and z instead and gives (3, 2, 1). SetAbsoluteZ turns the object about its y axis.
TEST_F(SceneFxTest, TheTwoPositionFormsPlaceDifferently) {
  auto fx = Make(SceneFxType::PlayLoop);
  fx->SetPosition(Vector3(1, 2, 3));
  EXPECT_EQ(fx->GetPosition(), Vector3(1, 2, -3));
  fx->SetPosition(1, 2, 3);
  EXPECT_EQ(fx->GetPosition(), Vector3(3, 2, 1));
  fx->SetAbsoluteZ(90);
  EXPECT_EQ(fx->FX->GetTransform()->eulerAngles(), Vector3(0, 90, 0));
}

// The handler runs once and uses up the frame in which the effect is first complete, so playing
// begins one frame later than it would without a handler.
TEST_F(SceneFxTest, TheSuccessHandlerTakesTheFirstCompleteFrame) {
  int calls = 0;
  auto fx = CSceneFxManager::Instance().CreateSceneFx();
  fx->Create("fx/once", Vector3::zero(), SceneFxType::PlayLoop, FxWeight::DestroyOnLoad,
             [&](const std::shared_ptr<SceneFx>&) { ++calls; });
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fx->mIsPlaying);  // the handler ends that frame's step
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(fx->mIsPlaying);
}

// Without an instance the position calls stay silent and read back zero, and the handle counts as
// timed out and hidden. The two queries checked last also log one warning each.
TEST_F(SceneFxTest, WithoutAnInstanceForwardersDoNothingAndQueriesWarn) {
  auto fx = CSceneFxManager::Instance().CreateSceneFx();
  fx->Create("", Vector3::zero(), SceneFxType::PlayLoop, FxWeight::DestroyOnLoad, nullptr);
  EXPECT_FALSE(fx->FX);
  EXPECT_FALSE(Listed(fx));
  fx->SetPosition(1, 2, 3);
  EXPECT_EQ(fx->GetPosition(), Vector3::zero());
  EXPECT_TRUE(fx->IsTimeOut());
  EXPECT_TRUE(fx->IsFxHideByPerformance());
  EXPECT_EQ(fx->GetHideAdvanceEffect(), FxHideStrategy::NotHide);
  EXPECT_EQ(Logged("IsFxHideByPerformance: fx instance is null"), 1);
  EXPECT_EQ(Logged("GetHideAdvanceEffect: fx instance is null"), 1);
}

}  // namespace
}  // namespace orv
