/*
 * Takes a scene effect from request to removal by way of a particle instance that may finish
 * loading later. Create asks the effect manager for the instance and registers the handle; Update
 * then waits for the load, runs the success callbacks once, starts playing and watches the
 * time-out. End is the common way out: it hands the instance over for delayed removal, runs the
 * destroy callback, and returns the handle to the pool and off the update list. The setters pass
 * values straight to the instance and do nothing without one.
 */
#include "engine/effects/scene_fx.h"

#include "engine/effects/c_scene_fx_manager.h"
#include "engine/effects/fx_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "host/loop/time.h"
#include "host/lua/stack.h"
#include "host/scene/scene_object.h"

namespace orv {

// Counts from 1. Reset leaves the number alone, so a pooled handle keeps it through every reuse.
SceneFx::SceneFx() : mHashCode(++hashIndex) {}

// One shared object for the whole process, made at the first call. Values written to it stay for
// the next user until they are overwritten.
const std::shared_ptr<SceneFxBuildInfo>& SceneFx::mSceneBuildInfo() {
  static const auto info = std::make_shared<SceneFxBuildInfo>();
  return info;
}

void SceneFx::Create(const std::string& fxName, const host::Vector3& spawnPos, SceneFxType type,
                     FxWeight weight, SceneFxBuildInfo::SuccessHandler handler) {
  SceneFxBuildInfo info;
  info.fxName = fxName;
  info.spawnPos = spawnPos;
  info.fxType = type;
  info.fxWeight = weight;
  info.mSuccessCallBack = std::move(handler);
  Create(info);
}

void SceneFx::Create(const SceneFxBuildInfo& info) {
  mDestroyLuaCB = info.destroyCallBack;
  SpawnTime = host::Time::time();
  SpawnPos = info.spawnPos;
  FxType = info.fxType;
  mSuccCallBack = info.mSuccessCallBack;
  auto* manager = FxManager::GetInstance();
  // Without a manager or an instance the handle is never registered, so neither success callback
  // runs.
  if (!manager) return;
  FX = manager->CreateParticleInstance(info.fxName, info.spawnPos, info.fxWeight, info.sucCallBack,
                                       info.forceCreate, info.repeatTimes, info.hideFxStrategy,
                                       info.isFitScale);
  if (!FX) return;
  FX->ComplateUpdateOrderLayer = info.sortLayer;
  FX->ComplateAutoAdaptive = info.adaptive;
  FX->SetLayer(CommonConst::SceneEffectLayer);
  if (FxType == SceneFxType::PlayLoop) FX->SetForceLoop(true);
  manager->AddSceneFx(shared_from_this());
}

void SceneFx::Update() {
  if (!FX || !FX->IsCreateComplete() || !FX->IsInstanceObjValid()) return;
  if (!mHasCalledLuaCB) {
    mHasCalledLuaCB = true;
    FX->CallLuaSucCallBack();
    // The Lua callback may have ended this handle, which takes FX away, so it is checked again
    // before going on.
    if (!FX || !FX->IsInstanceObjValid()) return;
    if (mSuccCallBack) {
      mSuccCallBack(shared_from_this());
      // The handler may also have ended or changed the handle, so playing waits for the next
      // Update. The flag set above keeps the callbacks from running twice.
      return;
    }
  }
  if (FX->IsHide()) return;
  // The request stays set until SortLayer succeeds and is tried again each frame, while the
  // adaptive step below runs only once.
  if (FX->ComplateUpdateOrderLayer && FX->SortLayer()) FX->ComplateUpdateOrderLayer = false;
  if (FX->ComplateAutoAdaptive) {
    FX->ComplateAutoAdaptive = false;
    FX->AutoAdaptive();
  }
  if (!mIsPlaying) Play();
  switch (FxType) {
    case SceneFxType::PlayOnceHide:
      if (IsTimeOut()) {
        FX->MyFxSetActive(false, true);
        // With the flag cleared, the first Update that finds the instance no longer hidden plays
        // it again and sets a new time-out.
        mIsPlaying = false;
      }
      break;
    case SceneFxType::PlayOnceDestroy:
      if (IsTimeOut()) DestroyPlayOnceFx();
      break;
    default:
      break;
  }
}

void SceneFx::Play() {
  if (!FX || !FX->IsCreateComplete()) return;
  mIsPlaying = true;
  FX->Play(0, FxType == SceneFxType::PlayOnceHide);
  ComputeTimeOut();
}

void SceneFx::Restart(const std::string& /*childName*/) {
  if (!FX || !FX->IsCreateComplete()) return;
  mIsPlaying = true;
  FX->Restart(0);
  ComputeTimeOut();
}

// An empty name does nothing rather than restarting the whole effect. Restarting one child still
// counts the handle's time-out afresh from now.
void SceneFx::RestartChild(const std::string& childName) {
  if (childName.empty() || !FX) return;
  FX->RestartChild(childName, 0);
  mIsPlaying = true;
  ComputeTimeOut();
}

void SceneFx::ComputeTimeOut() {
  if (FxType != SceneFxType::PlayOnceDestroy && FxType != SceneFxType::PlayOnceHide) return;
  SpawnTime = host::Time::time();
  // A placeholder plays nothing: its handle is over at once.
  TimeOutDate = SpawnTime + (FX && !FX->IsUsingFakeObject() ? FX->LifeTime() : 0);
}

bool SceneFx::IsTimeOut() const {
  if (!FX) return true;
  // The comparison is strict, so a zero life time started at 10 is over only once the clock has
  // moved past 10.
  return FX->IsCreateComplete() && mIsPlaying && host::Time::time() > TimeOutDate;
}

void SceneFx::Clear() {
  if (FX && FX->IsInstanceObjValid()) {
    // FX is emptied before the manager gets the instance, so a nested Clear cannot hand it over a
    // second time.
    auto fx = std::move(FX);
    FX.reset();
    if (auto* manager = FxManager::GetInstance())
      manager->AddFxToRemoveList(fx, fx->DelayRemoveTime());
  }
  if (mDestroyLuaCB) {
    // Moved out before the call, so a callback that clears or destroys this handle again cannot
    // run itself twice.
    auto cb = std::move(mDestroyLuaCB);
    mDestroyLuaCB = host::lua::FunctionRef();
    cb.Call();
    cb.Release();
  }
}

void SceneFx::End() {
  // Holds the handle alive while the pool and the manager let go of it. Clear has to come first,
  // because Reset releases the destroy callback without calling it.
  auto self = shared_from_this();
  Clear();
  if (auto* pool = CSceneFxManager::GetInstance()) pool->DestroySceneFx(self);
  if (auto* manager = FxManager::GetInstance()) manager->RemoveSceneFx(self);
}

void SceneFx::Destroy() {
  // This kind ends only through its own time-out; an outside request to destroy it is ignored.
  if (FxType == SceneFxType::PlayOnceDestroy) return;
  End();
}

void SceneFx::DestroyPlayOnceFx() { End(); }

void SceneFx::Reset() {
  SpawnPos = host::Vector3::zero();
  SpawnTime = 0;
  TimeOutDate = 0;
  // Lets the next use of the pooled handle run its success callbacks again.
  mHasCalledLuaCB = false;
  mDestroyLuaCB.Release();
  mDestroyLuaCB = host::lua::FunctionRef();
  mIsPlaying = false;
  mSuccCallBack = nullptr;
}

SceneFx::ObjectPtr SceneFx::GetScenode() const { return FX ? FX->InstanceObject() : nullptr; }

host::Vector3 SceneFx::GetPosition() const { return FX ? FX->Pos() : host::Vector3::zero(); }

bool SceneFx::IsFxHideByPerformance() const {
  if (!FX) {
    QLog::LogWarning("IsFxHideByPerformance: fx instance is null");
    // No instance counts as hidden, the same answer as for a placeholder.
    return true;
  }
  return FX->IsUsingFakeObject();
}

FxHideStrategy SceneFx::GetHideAdvanceEffect() const {
  if (!FX) {
    QLog::LogWarning("GetHideAdvanceEffect: fx instance is null");
    return FxHideStrategy::NotHide;
  }
  return FX->GetHideAdvanceEffect();
}

void SceneFx::UpdateSortingOrder(int order, int layerId) {
  if (FX) FX->UpdateFiexdSortingOrder(order, layerId);
}

void SceneFx::UpdateMeshSortingOrder(int order, int layerId) {
  if (FX) FX->UpdateFiexdSortingOrderMesh(order, layerId);
}

void SceneFx::SetPosition(const host::Vector3& pos) {
  if (FX) FX->SetPos(host::Vector3(pos.x, pos.y, -pos.z));
}

void SceneFx::SetPosition(float x, float y, float z) {
  if (FX) FX->SetPos(host::Vector3(z, y, x));
}

// Unlike the world form, the vector is swapped just as three numbers are: (1, 2, 3) goes to (3, 2,
// 1).
void SceneFx::SetLocalPosition(const host::Vector3& pos) {
  if (FX) FX->SetLocalPos(host::Vector3(pos.z, pos.y, pos.x));
}

void SceneFx::SetLocalPosition(float x, float y, float z) {
  if (FX) FX->SetLocalPos(host::Vector3(z, y, x));
}

void SceneFx::SetRotate(const host::Vector3& axis, float angle, host::Space space) {
  if (HasLiveFx() && FX->GetTransform()) FX->GetTransform()->Rotate(axis, angle, space);
}

// Turns about the object's own Y axis and adds to the present rotation: two calls with 30 turn it
// by 60.
void SceneFx::SetRotateZ(float angle) {
  SetRotate(host::Vector3(0, 1, 0), angle, host::Space::Self);
}

// Replaces the rotation instead of adding to it, and sets the X and Z angles to zero.
void SceneFx::SetAbsoluteZ(float angle) {
  if (HasLiveFx() && FX->GetTransform())
    FX->GetTransform()->SetEulerAngles(host::Vector3(0, angle, 0));
}

void SceneFx::LookAtTarget(const host::Vector3& target, bool onlyParent) {
  if (HasLiveFx()) FX->LookAtTarget(target, onlyParent);
}

void SceneFx::SetHideObject(bool hide) {
  if (FX) FX->SetHideObject(hide);
}

void SceneFx::SetScale(float scale) {
  if (!FX) return;
  // Multiplies the present scale rather than replacing it: a factor of 2 on a local scale of 1.5
  // sets 3.
  if (const auto& t = FX->GetTransform()) t->SetLocalScale(t->localScale() * scale);
  FX->SetScale(scale);
}

void SceneFx::SetLightningEffect(const host::Vector3& dstPos, const TransformPtr& target,
                                 const host::Vector3& offset, const host::Color& color,
                                 float startWidth, float endWidth, int segmentFac, float noiseFac) {
  // Needs a valid instance object, not just an instance; a call made earlier is dropped, not kept
  // for later.
  if (HasLiveFx())
    FX->SetLightningEffect(dstPos, target, offset, color, startWidth, endWidth, segmentFac,
                           noiseFac);
}

void SceneFx::SetMaskDistortionEffect(const std::string& nodeName, float timeFactor, float strength,
                                      float delayTime, float duration, bool useAlphaMask,
                                      const std::string& noiseTexture, float maskDownSample,
                                      float mainDownSample) {
  if (HasLiveFx())
    FX->SetMaskDistortionEffect(nodeName, timeFactor, strength, delayTime, duration, useAlphaMask,
                                noiseTexture, maskDownSample, mainDownSample);
}

void SceneFx::SetLayer(int layer) {
  if (FX) FX->SetLayer(layer);
}

void SceneFx::EnableEmission(bool enable) {
  if (FX) FX->EnableEmission(enable);
}

void SceneFx::Pause(const std::string& childName) {
  if (FX) FX->Pause(childName);
}

void SceneFx::Resume() {
  if (FX) FX->Resume();
}

void SceneFx::SetPlaySpeed(float speed) {
  if (FX) FX->SetPlaySpeed(speed);
}

}  // namespace orv
