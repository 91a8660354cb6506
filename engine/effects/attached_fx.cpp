/*
 * Ties one particle effect to a model and runs it from creation to timed removal. Create copies
 * the timing and stick mode from the build record, picks a position and parent by mode, and asks
 * the effect manager for the instance. Update then waits for the instance to finish loading, fires
 * the callbacks, counts down the start delay through TryStartPlay, and applies the per-frame work
 * of the modes that need it. Play fixes the end time that IsTimeOut compares with the clock.
 * StickMode->Mode is shared state: Create and Update may rewrite it, and the later steps read it
 * afresh.
 */
#include "engine/effects/attached_fx.h"

#include "engine/effects/fx_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv {

namespace {

// These modes get no parent. The two FollowNoRotation modes are among them because Update moves
// them by position, so the model's rotation does not reach the effect.
bool SpawnsLoose(TStickMode m) {
  return m == TStickMode::Spawn || m == TStickMode::FollowNoRotation ||
         m == TStickMode::SpawnNoPerspective || m == TStickMode::FollowNoRotationNoPerspective;
}
bool OnBone(TStickMode m) {
  return m == TStickMode::UserBone || m == TStickMode::UserBoneNoRotation ||
         m == TStickMode::UserBoneFixedZeroRotation || m == TStickMode::UserBoneNoFixedLocalScale;
}
bool Follows(TStickMode m) {
  return m == TStickMode::Follow || m == TStickMode::PartFollow ||
         m == TStickMode::FollowFixedLocalScale;
}

}  // namespace

// The counter is raised before it is read, so the first record gets hash code 1. FX is still null
// here, which makes Clear return at once.
AttachedFX::AttachedFX() : mHashCode(++hashIndex) {
  Reset();
  Clear();
}

// Built on the first call and shared by later callers, so values set for one effect remain until
// they are overwritten.
const std::shared_ptr<AttachFxBuildInfo>& AttachedFX::mStaticBuildInfo() {
  static const auto info = std::make_shared<AttachFxBuildInfo>();
  return info;
}

// Returns null when there is no effect manager, which Create turns into a false result.
std::shared_ptr<ParticleInstance> AttachedFX::CreateFx(const AttachFxBuildInfo& info,
                                                       const host::Vector3& pos) const {
  auto* manager = FxManager::GetInstance();
  if (!manager) return nullptr;
  return manager->CreateParticleInstance(info.PSName, pos, info.FxWeight, info.SucCallBack,
                                         info.ForceCreate, info.RepeatTimes, info.HideFxStrategy,
                                         false);
}

// Fills the record before testing the model, so a false result can leave timing and mode already
// set. True means that an instance exists, not that it has loaded; Update waits for that.
bool AttachedFX::Create(const std::shared_ptr<AttachedFxTarget>& model,
                        const AttachFxBuildInfo& info) {
  mModelParent = model;
  mPlayDelay = info.PlayDelay;
  mPlayForwardTime = info.PlayForwardTime;
  mBreakTime = info.BreakTime;
  // The mode goes into the record's own StickMode object, so the later changes of Mode here and in
  // Update do not write to the caller's build record.
  StickMode->Clone(*info.StickMode);
  Offset = StickMode->Offset;
  mFxType = info.FxType;
  if (!model) return false;

  const bool live = model->IsInstanceObjValid();
  TStickMode mode = StickMode->Mode;
  // Bones and the collider need the model's object. Without it the effect is placed at the model's
  // position with no parent; the change is to the local variable, and StickMode->Mode keeps the
  // requested mode.
  if ((OnBone(mode) || mode == TStickMode::BoxColiderTop) && !live) mode = TStickMode::Spawn;

  if (SpawnsLoose(mode)) {
    SpawnPos = model->GetPosition() + Offset;
    FX = CreateFx(info, SpawnPos);
  } else if (OnBone(mode)) {
    if (auto bone = model->GetInstance()->GetBoneByName(StickMode->BoneName)) {
      SpawnPos = bone->position() + Offset;
      FX = CreateFx(info, SpawnPos);
      if (FX) {
        if (mode == TStickMode::UserBoneNoFixedLocalScale)
          FX->Parent(bone, Offset);
        else
          FX->ParentFixedScale(bone, Offset);
      }
    } else {
      // With no bone of that name the effect follows the model instead. The stored mode changes
      // too, so TryStartPlay and Update treat it as Follow.
      StickMode->Mode = TStickMode::Follow;
      FX = CreateFx(info, SpawnPos);
      if (FX) FX->Parent(model->GetTransform(), Offset);
    }
  } else if (Follows(mode)) {
    // Unlike the bone modes, following has no loose fallback: without the model's object nothing
    // is created.
    if (!live) return false;
    FX = CreateFx(info, SpawnPos);
    if (FX) {
      if (mode == TStickMode::FollowFixedLocalScale)
        FX->ParentFixedScale(model->GetTransform(), Offset);
      else
        FX->Parent(model->GetTransform(), Offset);
    }
  } else if (mode == TStickMode::BoxColiderTop) {
    // Raises the record's Offset by the collider's height: an offset y of 0.2 and a height of 1.8
    // give 2.0. StickMode->Offset keeps 0.2. Without a collider the plain offset is used.
    if (auto collider = model->GetInstance()->Boxcollider()) Offset.y += collider->size().y;
    SpawnPos = model->GetPosition() + Offset;
    FX = CreateFx(info, SpawnPos);
    if (FX) FX->Parent(model->GetTransform(), Offset);
  }

  if (!FX) return false;
  if (mFxType == TAttachedFxType::StaticFx) FX->SetForceLoop(true);
  // Stays set until SortLayer succeeds, so Update retries the sorting on later frames.
  FX->ComplateUpdateOrderLayer = true;
  FX->SetLayer(CommonConst::AttachEffectLayer);
  return true;
}

// Does nothing until the model is alive and the effect has loaded, so neither the start delay nor
// mBreakTime runs down during loading.
void AttachedFX::Update() {
  auto model = mModelParent.lock();
  if (!model || !FX || !FX->IsCreateComplete() || !FX->IsInstanceObjValid()) return;
  if (!mHasCalledLuaCB) {
    mHasCalledLuaCB = true;
    FX->CallLuaSucCallBack();
  }
  if (mSuccCallBack) {
    // Moved out and emptied before the call, so it runs once even if the callback updates this
    // record again or installs a new callback.
    auto call = std::move(mSuccCallBack);
    mSuccCallBack = nullptr;
    call(*this);
  }
  // The callback receives this record and may have cleared it.
  if (!FX) return;
  if (FX->ComplateUpdateOrderLayer && FX->SortLayer()) FX->ComplateUpdateOrderLayer = false;
  // A hidden effect does not use up its start delay; the countdown goes on once it is shown. This
  // runs before the mode switch, so the fixed angle below overrides the zero local angles set on
  // starting.
  if (!mIsHided) TryStartPlay();
  const auto& t = FX->GetTransform();
  if (!t) return;
  switch (StickMode->Mode) {
    case TStickMode::UserBoneNoRotation:
      t->SetEulerAngles(mFixedEulerAngle);
      break;
    case TStickMode::FollowNoRotation:
    case TStickMode::FollowNoRotationNoPerspective:
      t->SetPosition(model->GetPosition() + Offset);
      break;
    case TStickMode::PartFollow:
      // After mBreakTime seconds the effect is detached and stays where it is. Changing the mode
      // to Spawn ends this countdown and lets SetScale treat it as a loose effect.
      mBreakTime -= host::Time::deltaTime();
      if (mBreakTime <= 0) {
        FX->UnParent();
        StickMode->Mode = TStickMode::Spawn;
      }
      break;
    default:
      break;
  }
}

void AttachedFX::TryStartPlay() {
  auto model = mModelParent.lock();
  if (mIsPlaying || !model) return;
  mPlayDelay -= host::Time::deltaTime();
  if (mPlayDelay <= 0) {
    if (FX && FX->GetTransform()) {
      const auto& t = FX->GetTransform();
      switch (StickMode->Mode) {
        case TStickMode::Spawn:
        case TStickMode::FollowNoRotation:
          // An unparented effect inherits no rotation, so it takes the model's wanted angles once,
          // at the start. Parented modes reset their local angles instead and turn with their
          // parent.
          t->SetEulerAngles(model->GetWantedEulerAngle());
          break;
        case TStickMode::SpawnNoPerspective:
        case TStickMode::FollowNoRotationNoPerspective:
          t->SetEulerAngles(model->GetWantedEulerAngleWithoutAdjustAngle());
          break;
        default:
          t->SetLocalEulerAngles(host::Vector3::zero());
          break;
      }
    }
    Play();
  } else if (FX && FX->IsInstanceObjValid() && FX->InstanceObject()->activeSelf()) {
    // The delay is still running: an instance that is already active is held stopped until Play.
    FX->Stop();
  }
}

void AttachedFX::Play() {
  if (FX) FX->Play(mPlayForwardTime, false);
  // Must come before mPlayDelay becomes -1, because the end time includes the remaining delay.
  // Swapped, the effect would end a second early.
  ComputeTimeOut();
  mPlayDelay = -1;
  mIsPlaying = true;
}

void AttachedFX::ComputeTimeOut() {
  if (mFxType == TAttachedFxType::PlayOnceFx && FX && !FX->IsUsingFakeObject()) {
    SpawnTime = host::Time::time();
    // On a delayed start mPlayDelay is zero or slightly negative here, so the life time counts
    // from when the delay ran out: at time 10 with -0.03 left and a life time of 2, the end is
    // 11.97.
    TimeOutDate = SpawnTime + mPlayDelay + FX->LifeTime();
  } else {
    TimeOutDate = 0;
  }
}

// A record without an effect counts as over, while one still loading or waiting to start does not.
bool AttachedFX::IsTimeOut() const {
  if (!FX) return true;
  if (!FX->IsCreateComplete() || !mIsPlaying) return false;
  return host::Time::time() > TimeOutDate;
}

// Leaves FX alone; Clear is what gives the effect back.
void AttachedFX::Reset() {
  SpawnPos = host::Vector3::zero();
  mPlayDelay = 0;
  mPlayForwardTime = 0;
  mBreakTime = 0;
  mIsPlaying = false;
  mHasCalledLuaCB = false;
  SpawnTime = 0;
  TimeOutDate = 0;
  mFixedEulerAngle = host::Vector3::zero();
  mFxType = TAttachedFxType::None;
  mModelParent.reset();
  mIsHided = false;
}

void AttachedFX::Clear() {
  if (!FX) return;
  // FX is emptied before the outside calls, so the record no longer refers to the effect while it
  // is being handed back. A second Clear returns at once.
  auto fx = std::move(FX);
  FX.reset();
  // Detached first, so that the effect no longer hangs on the model or bone during its removal
  // delay.
  if (fx->GetTransform()) fx->UnParent();
  if (auto* manager = FxManager::GetInstance())
    manager->AddFxToRemoveList(fx, fx->DelayRemoveTime());
}

bool AttachedFX::SortLayer() { return FX && FX->SortLayer(); }

// Update writes mFixedEulerAngle back on each run in this mode, so a rotation not stored here
// would be lost. A null pointer means reading the angles from the transform, which therefore must
// exist.
void AttachedFX::KeepFixedAngle(const host::Vector3* angles) {
  if (StickMode->Mode != TStickMode::UserBoneNoRotation) return;
  mFixedEulerAngle = angles ? *angles : FX->GetTransform()->eulerAngles();
}

void AttachedFX::SetRotate(const host::Vector3& axis, float angle, host::Space space) {
  if (!HasLiveFx() || !FX->GetTransform()) return;
  FX->GetTransform()->Rotate(axis, angle, space);
  KeepFixedAngle(nullptr);
}

void AttachedFX::SetRotateZ(float angle) {
  // The turn is about the effect's own Y axis, as is the angle in SetAbsoluteZ, which goes into
  // the y slot.
  SetRotate(host::Vector3(0, 1, 0), angle, host::Space::Self);
}

void AttachedFX::SetAbsoluteZ(float angle) { SetAbsoluteAngle(host::Vector3(0, angle, 0)); }

void AttachedFX::SetAbsoluteAngle(const host::Vector3& angles) {
  if (!HasLiveFx() || !FX->GetTransform()) return;
  FX->GetTransform()->SetEulerAngles(angles);
  KeepFixedAngle(&angles);
}

void AttachedFX::LookAtTarget(const host::Vector3& target, bool onlyParent) {
  if (HasLiveFx()) FX->LookAtTarget(target, onlyParent);
}

void AttachedFX::SetLightningEffect(const host::Vector3& dstPos, const TransformPtr& target,
                                    const host::Vector3& offset, const host::Color& color,
                                    float startWidth, float endWidth, int segmentFac,
                                    float noiseFac) {
  if (HasLiveFx())
    FX->SetLightningEffect(dstPos, target, offset, color, startWidth, endWidth, segmentFac,
                           noiseFac);
}

void AttachedFX::SetMaskDistortionEffect(const std::string& nodeName, float timeFactor,
                                         float strength, float delayTime, float duration,
                                         bool useAlphaMask, const std::string& noiseTexture,
                                         float maskDownSample, float mainDownSample) {
  if (HasLiveFx())
    FX->SetMaskDistortionEffect(nodeName, timeFactor, strength, delayTime, duration, useAlphaMask,
                                noiseTexture, maskDownSample, mainDownSample);
}

void AttachedFX::SetHideObject(bool hide) {
  if (HasLiveFx()) FX->SetHideObject(hide);
  // Stored even without a live object, because Update reads it to hold back the start.
  mIsHided = hide;
}

AttachedFX::ObjectPtr AttachedFX::GetScenode() const { return FX ? FX->InstanceObject() : nullptr; }

void AttachedFX::SetLayer(int layer) {
  if (FX) FX->SetLayer(layer);
}

void AttachedFX::SetScale(float scale) {
  const TStickMode m = StickMode->Mode;
  // For unparented spawns the factor multiplies the transform's present local scale, not a
  // remembered original, before the effect's own SetScale runs.
  if ((m == TStickMode::Spawn || m == TStickMode::SpawnNoPerspective) && HasLiveFx() &&
      FX->GetTransform()) {
    const auto& t = FX->GetTransform();
    t->SetLocalScale(t->localScale() * scale);
  }
  if (FX) FX->SetScale(scale);
}

void AttachedFX::EnableEmission(bool enable) {
  if (FX) FX->EnableEmission(enable);
}

void AttachedFX::Pause() {
  if (FX) FX->Pause(std::string());
}

void AttachedFX::Resume() {
  if (FX) FX->Resume();
}

bool AttachedFX::IsFxHideByPerformance() const {
  // A missing effect is reported as hidden, whereas GetHideAdvanceEffect answers NotHide in the
  // same case.
  if (!FX) {
    QLog::LogWarning("IsFxHideByPerformance: fx instance is null");
    return true;
  }
  return FX->IsUsingFakeObject();
}

FxHideStrategy AttachedFX::GetHideAdvanceEffect() const {
  if (!FX) {
    QLog::LogWarning("GetHideAdvanceEffect: fx instance is null");
    return FxHideStrategy::NotHide;
  }
  return FX->GetHideAdvanceEffect();
}

void AttachedFX::SetPlaySpeed(float speed) {
  if (FX) FX->SetPlaySpeed(speed);
}

}  // namespace orv
