/*
 * Checks how an attached effect is placed on a model, started, timed out and handed back. The
 * fixture loads one effect template and builds a model with a bone and a collider; Info describes
 * an effect, Make creates its record through the manager, and Step moves the clock before calling
 * Update. Create settles the parent and position, while starting, leaving the parent and following
 * happen in Update. A record therefore has to be stepped at least once before its playing state or
 * time-out date means anything.
 */
#include "engine/effects/attached_fx.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/effects/c_attached_fx_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/models/model_data.h"
#include "host/loop/time.h"
#include "host/physics/physics.h"
#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

using host::Vector3;

// A model at (10, 0, 0) whose object has a bone "hand" at (10, 2, 0) and a box collider 3 high.
class AttachedFxTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    // The order matters: the effect has to be served before it can be preloaded, and its template
    // loaded before Create, or the records would not get the real effect.
    ServeEffect("fx/hit", 1);
    fx_->PreLoadCommonFxTemplate("fx/hit", {}, FxWeight::DestroyOnLoad);
    LoadTemplate("fx/hit");
    model_ = std::make_shared<ModelData>();
    model_->SetPosition(Vector3(10, 0, 0));
    auto obj = host::SceneObject::Create("model");
    auto hand = host::SceneObject::Create("hand");
    hand->transform()->SetParent(obj->transform(), false);
    hand->transform()->SetLocalPosition(Vector3(0, 2, 0));
    obj->AddComponent<host::BoxCollider>()->SetSize(Vector3(1, 3, 1));
    // Installed last, when the bone and the collider are already on the object.
    model_->InstallObject(obj);
  }
  AttachFxBuildInfo Info(TStickMode mode, TAttachedFxType type = TAttachedFxType::AnimFx,
                         const std::string& bone = "hand") {
    AttachFxBuildInfo info;
    info.PSName = "fx/hit";
    info.FxType = type;
    info.HideFxStrategy = FxHideStrategy::NotHide;
    // The offset of one unit up is part of every expected position in these tests.
    info.StickMode->Set(mode, bone, Vector3(0, 1, 0));
    return info;
  }
  std::shared_ptr<AttachedFX> Make(const AttachFxBuildInfo& info, bool expectCreated = true) {
    auto fx = CAttachedFxManager::Instance().CreateAttachedFx();
    EXPECT_EQ(fx->Create(model_, info), expectCreated);
    return fx;
  }
  void Step(const std::shared_ptr<AttachedFX>& fx, double dt = 0.033) {
    // Time moves first, so that Update sees this step's length when it counts down the delay.
    Frame(dt);
    fx->Update();
  }

  std::shared_ptr<ModelData> model_;
};

TEST_F(AttachedFxTest, PlacesTheEffectByItsStickMode) {
  struct Case {
    TStickMode mode;
    const char* bone;
    const char* parent;  // "" = not parented
    Vector3 world;
    TStickMode after;
  };
  // With the model at x = 10, the offset alone gives y = 1, the hand adds its 2 for y = 3, and the
  // collider adds its height of 3 for y = 4.
  for (const Case& c : {
           Case{TStickMode::Spawn, "hand", "", {10, 1, 0}, TStickMode::Spawn},
           Case{TStickMode::UserBone, "hand", "hand", {10, 3, 0}, TStickMode::UserBone},
           // A missing bone follows the model.
           Case{TStickMode::UserBone, "foot", "model", {10, 1, 0}, TStickMode::Follow},
           Case{TStickMode::Follow, "", "model", {10, 1, 0}, TStickMode::Follow},
           // Raised by the collider's height.
           Case{TStickMode::BoxColiderTop, "", "model", {10, 4, 0}, TStickMode::BoxColiderTop},
       }) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto fx = Make(Info(c.mode, TAttachedFxType::AnimFx, c.bone));
    ASSERT_TRUE(fx->FX);
    const auto& t = fx->FX->GetTransform();
    auto parent = t->parent();
    // An effect without a parent of its own still hangs under the manager's instance root, so an
    // empty name in the table stands for that root.
    EXPECT_EQ(parent && parent->sceneObject() ? parent->sceneObject()->name() : "",
              std::string(c.parent) == "" ? fx_->GetFxInstanceRoot()->sceneObject()->name()
                                          : std::string(c.parent));
    EXPECT_EQ(t->position(), c.world);
    EXPECT_EQ(fx->StickMode->Mode, c.after);
    EXPECT_EQ(fx->FX->GetLayer(), CommonConst::AttachEffectLayer);
    fx->Clear();
  }
}

TEST_F(AttachedFxTest, WithoutAModelObjectBoneAndColliderModesSpawnAndFollowModesFail) {
  // This model has a position but no installed object, so there is no bone, collider or transform
  // to attach to.
  model_ = std::make_shared<ModelData>();
  model_->SetPosition(Vector3(5, 0, 0));
  for (TStickMode m :
       {TStickMode::UserBone, TStickMode::UserBoneNoRotation, TStickMode::BoxColiderTop}) {
    SCOPED_TRACE(static_cast<int>(m));
    auto fx = Make(Info(m));
    ASSERT_TRUE(fx->FX);
    EXPECT_EQ(fx->FX->GetTransform()->position(), Vector3(5, 1, 0));
    fx->Clear();
  }
  for (TStickMode m :
       {TStickMode::Follow, TStickMode::PartFollow, TStickMode::FollowFixedLocalScale}) {
    SCOPED_TRACE(static_cast<int>(m));
    // Following needs a transform, so Create returns false, no effect is made, and the record
    // counts as timed out at once.
    auto fx = Make(Info(m), false);
    EXPECT_FALSE(fx->FX);
    EXPECT_TRUE(fx->IsTimeOut());
  }
  EXPECT_FALSE(Make(Info(TStickMode::Unknown), false)->FX);
}

TEST_F(AttachedFxTest, APlayOnceEffectOnABudgetPlaceholderTimesOutAtOnce) {
  // The switch is global, so it is on just while the effect is created. That is enough for the
  // record to get a placeholder, and later tests are not affected.
  StatHelper::Instance().SetHideAllEffect(true);
  auto fx = Make(Info(TStickMode::Spawn, TAttachedFxType::PlayOnceFx));
  StatHelper::Instance().SetHideAllEffect(false);
  ASSERT_TRUE(fx->IsFxHideByPerformance());
  EXPECT_FALSE(fx->IsTimeOut());  // not started yet
  Step(fx);
  EXPECT_TRUE(fx->mIsPlaying);
  EXPECT_EQ(fx->TimeOutDate, 0);
  EXPECT_TRUE(fx->IsTimeOut());
}

TEST_F(AttachedFxTest, APlayOnceEffectTimesOutAfterItsLifeTime) {
  auto fx = Make(Info(TStickMode::Spawn, TAttachedFxType::PlayOnceFx));
  Step(fx);
  ASSERT_TRUE(fx->mIsPlaying);
  const float life = fx->FX->LifeTime();
  // The time-out lies 0.033 s closer than the full life, so a very short life would already be
  // over at the check below.
  ASSERT_GT(life, 0.1f);
  // The delay ran one frame below zero: the time-out is that much earlier.
  EXPECT_NEAR(fx->TimeOutDate, host::Time::time() - 0.033f + life, 1e-4);
  EXPECT_FALSE(fx->IsTimeOut());
  Frame(life + 0.01);
  EXPECT_TRUE(fx->IsTimeOut());
}

TEST_F(AttachedFxTest, ADelayedStartStopsTheShownObjectUntilTheDelayEnds) {
  auto info = Info(TStickMode::Spawn);
  info.PlayDelay = 0.5f;
  auto fx = Make(info);
  // Shown by hand, so that the first Update has something to switch off while the delay runs.
  fx->FX->InstanceObject()->SetActive(true);
  Step(fx, 0.25);
  EXPECT_FALSE(fx->mIsPlaying);
  EXPECT_FALSE(fx->FX->InstanceObject()->activeSelf());
  // 0.5 - 0.25 - 0.25 is 0, and a delay of exactly 0 counts as ended. The field then reads -1, not
  // 0.
  Step(fx, 0.25);
  EXPECT_TRUE(fx->mIsPlaying);
  EXPECT_EQ(fx->mPlayDelay, -1);
  EXPECT_TRUE(fx->FX->IsPlaying());
}

TEST_F(AttachedFxTest, AHiddenRecordDoesNotStart) {
  auto fx = Make(Info(TStickMode::Spawn));
  // Hiding holds back the start without cancelling it: the first Update after showing the record
  // again starts it.
  fx->SetHideObject(true);
  Step(fx);
  EXPECT_FALSE(fx->mIsPlaying);
  fx->SetHideObject(false);
  Step(fx);
  EXPECT_TRUE(fx->mIsPlaying);
}

TEST_F(AttachedFxTest, PartFollowWithBreakZeroLeavesOnItsFirstStartedUpdate) {
  auto fx = Make(Info(TStickMode::PartFollow));
  ASSERT_EQ(fx->FX->GetTransform()->parent(), model_->GetTransform());
  // This Update starts the effect and, with a break time of 0, also takes it off the model and
  // turns its mode into Spawn. It stays at (10, 1, 0) when the model moves on to x = 20.
  Step(fx);
  EXPECT_EQ(fx->StickMode->Mode, TStickMode::Spawn);
  EXPECT_NE(fx->FX->GetTransform()->parent(), model_->GetTransform());
  model_->SetPosition(Vector3(20, 0, 0));
  Step(fx);
  EXPECT_EQ(fx->FX->GetTransform()->position(), Vector3(10, 1, 0));
}

TEST_F(AttachedFxTest, FollowNoRotationTracksTheModelPosition) {
  auto fx = Make(Info(TStickMode::FollowNoRotation));
  // Moved after Create, so the position can be right only if Update works it out again: (0, 0, 7)
  // plus the offset.
  model_->SetPosition(Vector3(0, 0, 7));
  Step(fx);
  EXPECT_EQ(fx->FX->GetTransform()->position(), Vector3(0, 1, 7));
}

TEST_F(AttachedFxTest, SetAbsoluteZIsKeptByUserBoneNoRotation) {
  auto fx = Make(Info(TStickMode::UserBoneNoRotation));
  // The angle ends up in the y component, despite the method's name.
  fx->SetAbsoluteZ(90);
  EXPECT_EQ(fx->FX->GetTransform()->eulerAngles(), Vector3(0, 90, 0));
  EXPECT_EQ(fx->mFixedEulerAngle, Vector3(0, 90, 0));
  // The bone turns; the effect keeps its world angles.
  model_->GetInstance()->GetBoneByName("hand")->SetLocalEulerAngles(Vector3(0, 30, 0));
  Step(fx);
  Step(fx);
  EXPECT_EQ(fx->FX->GetTransform()->eulerAngles(), Vector3(0, 90, 0));
  // Another mode does not remember the angles.
  auto spawn = Make(Info(TStickMode::Spawn));
  spawn->SetAbsoluteZ(45);
  EXPECT_EQ(spawn->mFixedEulerAngle, Vector3::zero());
}

TEST_F(AttachedFxTest, CallbacksRunOnceAndClearHandsTheEffectBack) {
  auto fx = Make(Info(TStickMode::Spawn));
  int calls = 0;
  // The callback receives the record itself and runs on one of the two steps; mHasCalledLuaCB
  // keeps it from running again.
  fx->mSuccCallBack = [&](AttachedFX& self) {
    EXPECT_EQ(&self, fx.get());
    ++calls;
  };
  Step(fx);
  Step(fx);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(fx->mHasCalledLuaCB);
  // Clear empties the record's pointer, so a copy is kept to watch the effect being given up. Its
  // object is checked after another frame.
  auto effect = fx->FX;
  fx->Clear();
  EXPECT_FALSE(fx->FX);
  Frame();
  EXPECT_FALSE(effect->IsInstanceObjValid());  // handed back to the manager
  // Without an effect both getters log and fall back to fixed answers, hidden and NotHide, so they
  // may still be called after Clear.
  EXPECT_TRUE(fx->IsFxHideByPerformance());
  EXPECT_EQ(fx->GetHideAdvanceEffect(), FxHideStrategy::NotHide);
  EXPECT_EQ(Logged("IsFxHideByPerformance: fx instance is null"), 1);
  EXPECT_EQ(Logged("GetHideAdvanceEffect: fx instance is null"), 1);
  CAttachedFxManager::Instance().DestroyAttachedFx(fx);
  EXPECT_EQ(fx->mFxType, TAttachedFxType::None);
}

TEST(AttachFxBuildInfo, ResetGivesTheDocumentedDefaults) {
  AttachFxBuildInfo info;
  EXPECT_EQ(info.FxType, TAttachedFxType::AnimFx);
  EXPECT_EQ(info.StickMode->Mode, TStickMode::Spawn);
  info.PSName = "x";
  info.StickMode->defaultAngle = Vector3(1, 2, 3);
  // Reset does not bring back the constructed state: type and mode become None and Unknown, which
  // Create refuses as a mode, and defaultAngle is left alone. Set them again before reusing the
  // info.
  info.Reset();
  EXPECT_EQ(info.PSName, "");
  EXPECT_EQ(info.StickMode->Mode, TStickMode::Unknown);
  EXPECT_EQ(info.StickMode->defaultAngle, Vector3(1, 2, 3));
  EXPECT_EQ(info.FxType, TAttachedFxType::None);
  EXPECT_EQ(info.FxWeight, FxWeight::DestroyOnLoad);
  EXPECT_EQ(info.HideFxStrategy, FxHideStrategy::HideMiddleLevel);
}

}  // namespace
}  // namespace orv
