// The model instance's animation calls: forwards to its animation manager, and the registration
// of clip callbacks under process-wide keys.
#include <string>
#include <utility>

#include "engine/log/q_log.h"
#include "engine/models/model_data.h"

namespace orv {

// Leaves playback and its state to the animation manager and adds two things itself: default
// arguments for the short calls and unique keys for clip callbacks. A registration by start or end
// is turned into a normalized time and passed to the float overload, which checks its input, fills
// a record and offers it to the manager. The key goes back to the caller, who needs it for
// UnRegisterAnimCallback. The counter behind the keys is shared by all model instances.
int ModelData::AnimEventId = 0;

void ModelData::PlayAnimation(const std::string& name) { mAnimationManager->PlayAnimation(name); }

bool ModelData::SetAnimation(const std::string& name, host::WrapMode wrap,
                             EAnimCrossFadeType fadeType, float startTime) {
  // Differs from SetAnimation2 only in the fade time, which is fixed at 0.3 here.
  return mAnimationManager->PlayAnimation(name, 1, startTime, wrap, fadeType, 0.3f);
}

bool ModelData::SetAnimation2(const std::string& name, host::WrapMode wrap,
                              EAnimCrossFadeType fadeType, float startTime, float fadeTime) {
  return mAnimationManager->PlayAnimation(name, 1, startTime, wrap, fadeType, fadeTime);
}

std::string ModelData::GetCurrentAnimationName() const {
  return mAnimationManager->GetCurrenAnimationName();
}

float ModelData::GetCurrentAnimationNormalizedTime() const {
  return mAnimationManager->GetCurrentAnimationNormalizedTime();
}

bool ModelData::IsInAnimationPlayingState(const std::string& name) const {
  return mAnimationManager->IsInPlayingState(name);
}

void ModelData::SetAnimationCullingType(int type) {
  mAnimationManager->SetAnimationCullingType(type);
}
void ModelData::PauseAnimation() { mAnimationManager->PauseAnimation(); }
void ModelData::ResumeAnimation() { mAnimationManager->ResumeAnimation(); }
void ModelData::SetAnimationSpeed(float speed) { mAnimationManager->SetAnimationSpeed(speed); }
void ModelData::ChangeAnimaWarp(host::WrapMode wrap) { mAnimationManager->ChangeAnimWrap(wrap); }

float ModelData::GetAnimateLength(const std::string& name) const {
  return mAnimationManager->GetAnimateLength(name);
}

void ModelData::SetAnimateCrossFade(const std::string& name, float length) {
  mAnimationManager->SetAnimateCrossFade(name, length);
}

void ModelData::RestoreCurAnimation() { mAnimationManager->RestoreCurAnimation(); }

std::optional<std::string> ModelData::RegisterAnimCallback(const std::string& name, LuaFunction fn,
                                                           AnimCBMode mode, AnimCBTime time,
                                                           bool removeOld) {
  // The start of a clip becomes time 0.0 and its end 1.0. A value outside the two cases falls
  // through to the empty result and registers nothing.
  switch (time) {
    case AnimCBTime::AnimStart:
      return RegisterAnimCallback(name, std::move(fn), mode, 0.0f, removeOld);
    case AnimCBTime::AnimEnd:
      return RegisterAnimCallback(name, std::move(fn), mode, 1.0f, removeOld);
  }
  return std::nullopt;
}

std::optional<std::string> ModelData::RegisterAnimCallback(const std::string& name, LuaFunction fn,
                                                           AnimCBMode mode, float time,
                                                           bool removeOld) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("RegisterAnimCallback: Invalid InstanceObj, sceneKey = {0}, {1}", mSceneKey,
                     GetVisualInfo());
    return std::nullopt;
  }
  if (name.empty() || !fn) return std::nullopt;
  // Counted up before use: if the counter stands at 4, registering "attack" yields "attack#5". A
  // later failure does not give the number back, so gaps are normal, and the same clip name can
  // hold several callbacks.
  ++AnimEventId;
  std::string key = name + "#" + std::to_string(AnimEventId);
  auto record = AnimCBObject::Create();
  if (!record) return std::nullopt;
  record->anim_name = name;
  record->lua_callback = std::move(fn);
  record->anim_mode = mode;
  record->anim_time = time;
  record->key = key;
  // Only an accepted record leaves its key with the caller; a refused one is released here, since
  // the manager did not take it.
  if (mAnimationManager->RegisterAnimCallback(record, removeOld)) return key;
  AnimCBObject::Release(record);
  return std::nullopt;
}

bool ModelData::UnRegisterAnimCallback(const std::string& key) {
  // True means the request was passed on, not that the key was known.
  if (!IsInstanceObjValid() || !mAnimationManager) return false;
  mAnimationManager->UnRegisterAnimCallback(key);
  return true;
}

}  // namespace orv
