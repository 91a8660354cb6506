/*
 * Plays named clips on a model's animation component and calls Lua once a clip has stopped. A
 * request enters through ChangeAnimation, is tested against the current clip, and
 * PlayAnimationImpl then sets up the clip state and selects the callback list of that name; Update
 * later walks that list. mCurAnimData keeps the last request while mCurAnimState is the live
 * state, and pause, resume and speed changes rely on the two together. OnInit must bind an entity
 * first, as ChangeAnimation refuses without one.
 */
#include "engine/models/anim_manager.h"

#include <algorithm>
#include <utility>

#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "host/lua/call.h"

namespace orv {

AnimationData AnimManager::msTmpAnimationData;

// --- Callback records ---

ObjectPool<AnimCBObject>& AnimCBObject::mPool() {
  static ObjectPool<AnimCBObject> pool;
  // A function-local static runs its initialiser once, so the pool is set up on first use and not
  // again on later calls.
  static const bool mInitPool = pool.Initialize(5, 30);
  (void)mInitPool;
  return pool;
}

std::shared_ptr<AnimCBObject> AnimCBObject::Create() { return mPool().RentObject(); }

void AnimCBObject::Release(const std::shared_ptr<AnimCBObject>& record) {
  if (record) mPool().GiveBackObject(ObjectPoolKey(*record));
}

void AnimCBObject::Reset() {
  anim_time = 0;
  anim_name.clear();
  key.clear();
  have_already_called = false;
  lua_callback.Release();
}

// --- Binding and reset ---

void AnimManager::OnInit(ModelData* entity) {
  if (!entity) return;
  mEntity = entity;
  mAnimation = entity->GetInstance()->ObjAnimation();
  mCurAnimState.reset();
}

void AnimManager::Reset() {
  ++mResetCount;
  mCurAnimState.reset();
  mCurAnimData = AnimationData{};
  // A plain AnimationData is unbreakable and has speed 0. The by-name PlayAnimation reuses the
  // stored speed, so a 0 left here would freeze its clip.
  mCurAnimData.AnimationBrk = true;
  mCurAnimData.AnimationSpeed = 1;
  mCurAnimCallBackList.reset();
  mEntity = nullptr;
  mAnimation.reset();
  ClearAllAnimCallBack();
}

void AnimManager::ReleaseAll(CallbackList& list) {
  // The pool's reset of a record disposes its Lua function.
  CallbackList records = std::move(list);
  // A moved-from vector is not guaranteed to be empty. Clearing it means that whoever shares this
  // list sees none of the records about to go back to the pool.
  list.clear();
  for (const Record& r : records) AnimCBObject::Release(r);
}

void AnimManager::ClearAllAnimCallBack() {
  if (!mAnimCallBackDic) return;
  // The map leaves the member before any record is released. mCurAnimCallBackList may still share
  // one of its lists, but ReleaseAll empties that list in place, so Update finds nothing to run.
  auto dic = std::move(mAnimCallBackDic);
  for (auto& [name, list] : *dic) {
    if (list) ReleaseAll(*list);
  }
}

// --- Playing ---

bool AnimManager::PlayAnimation(const std::string& animName, float speedMultifer, float startTime,
                                host::WrapMode animWrapMode, EAnimCrossFadeType fadeType,
                                float fadeTime) {
  // The scratch value is shared by all managers. Every field is written below, so nothing carries
  // over from an earlier request.
  AnimationData& d = msTmpAnimationData;
  d.AnimationName = animName;
  d.AnimationBrk = true;
  d.AnimationSpeed = speedMultifer;
  d.StartTime = startTime;
  d.FadeTime = fadeTime;
  d.AnimWrapMode =
      animWrapMode == host::WrapMode::Default ? host::WrapMode::ClampForever : animWrapMode;
  // Default fades just as True does; only False asks for a hard switch.
  d.IsCrossFade = fadeType != EAnimCrossFadeType::False;
  return ChangeAnimation(d);
}

// True means the request was accepted, not that the clip exists: the entity is told of the change
// in both cases.
bool AnimManager::ChangeAnimation(const AnimationData& next) {
  if (!mEntity || !CheckCanPlayNext(mCurAnimData, next)) return false;
  const std::string from = mCurAnimData.AnimationName;
  // `next` can be the shared scratch value: keep the name before the play.
  const std::string to = next.AnimationName;
  PlayAnimationImpl(next);
  mEntity->OnAnimationChanged(from, to);
  return true;
}

// An idle manager accepts anything and an unbreakable clip refuses everything. Between two loops
// only a new name passes: while "walk" loops, another looping "walk" is refused and does not
// restart it, but a looping "run" or a non-looping "walk" is accepted.
bool AnimManager::CheckCanPlayNext(const AnimationData& cur, const AnimationData& next) const {
  if (!IsPalying()) return true;
  if (!cur.AnimationBrk) return false;
  if (cur.AnimWrapMode == host::WrapMode::Loop && next.AnimWrapMode == host::WrapMode::Loop)
    return cur.AnimationName != next.AnimationName;
  return true;
}

bool AnimManager::PlayAnimationImpl(const AnimationData& next) {
  bool played = false;
  if (CheckAnimation(next.AnimationName)) {
    mCurAnimState = mAnimation->state(next.AnimationName);
    mCurAnimState->SetSpeed(next.AnimationSpeed);
    mCurAnimState->SetWrapMode(next.AnimWrapMode);
    mCurAnimState->SetNormalizedTime(next.StartTime);
    // With no earlier clip name there is nothing to blend from, so the first play after a reset is
    // a hard one even when a fade was asked for.
    if (mCurAnimData.AnimationName.empty() || !next.IsCrossFade) {
      mAnimation->Play(next.AnimationName);
    } else {
      mAnimation->CrossFade(next.AnimationName, next.FadeTime);
    }
    SetCurCallBackList(next.AnimationName);
    played = true;
  } else {
    // Without a state IsPalying reports false, so a missing clip cannot block the next request.
    mCurAnimState.reset();
  }
  mCurAnimData.AnimWrapMode = next.AnimWrapMode;
  mCurAnimData.AnimationBrk = next.AnimationBrk;
  mCurAnimData.AnimationName = next.AnimationName;
  mCurAnimData.AnimationSpeed = next.AnimationSpeed;
  return played;
}

// Goes round CheckCanPlayNext and does not notify the entity, so it can cut off an unbreakable
// clip. An unknown name changes nothing.
void AnimManager::PlayAnimation(const std::string& animName) {
  if (!CheckAnimation(animName)) return;
  const std::string name = animName;  // may be the current name itself
  mCurAnimData.AnimationName = name;
  mCurAnimState = mAnimation->state(name);
  mCurAnimState->SetSpeed(mCurAnimData.AnimationSpeed);
  mCurAnimState->SetWrapMode(mCurAnimData.AnimWrapMode);
  const bool ok =
      mCurAnimData.IsCrossFade ? mAnimation->CrossFade(name, 0.3f) : mAnimation->Play(name);
  if (!ok) QLog::LogError("AnimManager: failed to play the clip {0}", name);
  SetCurCallBackList(name);
}

void AnimManager::RestoreCurAnimation() { PlayAnimation(mCurAnimData.AnimationName); }

void AnimManager::SetCurCallBackList(const std::string& name) {
  if (!mAnimCallBackDic) return;
  auto it = mAnimCallBackDic->find(name);
  mCurAnimCallBackList = it == mAnimCallBackDic->end() ? nullptr : it->second;
  if (!mCurAnimCallBackList) return;
  // Rearms the records for this play. Without it a loop record would run after the first stop of
  // its clip and then stay silent.
  for (const Record& r : *mCurAnimCallBackList) r->have_already_called = false;
}

// --- Queries and state changes ---

bool AnimManager::IsPalying() const {
  if (!mAnimation || !mCurAnimState) return false;
  // A state with a non-zero time counts as playing even when the component says it has stopped;
  // the component decides only at time 0.
  if (mCurAnimState->time() != 0) return true;
  return mAnimation->isPlaying();
}

std::string AnimManager::GetCurrenAnimationName() const {
  return IsPalying() ? mCurAnimData.AnimationName : std::string();
}

float AnimManager::GetCurrentAnimationNormalizedTime() const {
  return mCurAnimState ? mCurAnimState->normalizedTime() : 0.0f;
}

bool AnimManager::IsInPlayingState(const std::string& name) const {
  return IsPalying() && name == mCurAnimData.AnimationName;
}

bool AnimManager::CheckAnimation(const std::string& name) const {
  return mAnimation && mAnimation->state(name) != nullptr;
}

float AnimManager::GetAnimateLength(const std::string& name) const {
  if (!mAnimation) return 0;
  auto state = mAnimation->state(name);
  return state ? state->length() : 0.0f;
}

void AnimManager::SetAnimateCrossFade(const std::string& name, float length) {
  if (CheckAnimation(name)) mAnimation->CrossFade(name, length);
}

void AnimManager::PauseAnimation() {
  // Only the live state is set to 0. The stored speed stays, so a clip played at 1.5 resumes at
  // 1.5.
  if (mCurAnimState) mCurAnimState->SetSpeed(0);
}

void AnimManager::ResumeAnimation() {
  if (mCurAnimState) mCurAnimState->SetSpeed(mCurAnimData.AnimationSpeed);
}

void AnimManager::SetAnimationSpeed(float speed) {
  if (!mCurAnimState) return;
  mCurAnimState->SetSpeed(speed);
  mCurAnimData.AnimationSpeed = speed;
}

void AnimManager::ChangeAnimWrap(host::WrapMode wrap) {
  if (!mCurAnimState) return;
  mCurAnimState->SetWrapMode(wrap);
  mCurAnimData.AnimWrapMode = wrap;
}

void AnimManager::SetAnimationCullingType(int type) {
  if (mAnimation) mAnimation->SetCullingType(static_cast<host::AnimationCullingType>(type));
}

// --- Callbacks ---

bool AnimManager::RegisterAnimCallback(const Record& anim_cb, bool remove_all_old_same_animname) {
  // On false the record is in no list and stays the caller's to release; once accepted, this
  // manager gives it back to the pool.
  if (!anim_cb || !CheckAnimation(anim_cb->anim_name) || !mAnimation->GetClip(anim_cb->anim_name))
    return false;
  if (!mAnimCallBackDic)
    mAnimCallBackDic = std::make_unique<std::map<std::string, std::shared_ptr<CallbackList>>>();
  auto& list = (*mAnimCallBackDic)[anim_cb->anim_name];
  if (!list) {
    list = std::make_shared<CallbackList>();
  } else if (remove_all_old_same_animname) {
    ReleaseAll(*list);
  }
  list->push_back(anim_cb);
  return true;
}

// Removes the first match only, so records sharing a key need one call each.
void AnimManager::UnRegisterAnimCallback(const std::string& key) {
  if (!mAnimCallBackDic) return;
  for (auto& [name, list] : *mAnimCallBackDic) {
    if (!list) continue;
    auto it = std::find_if(list->begin(), list->end(),
                           [&](const Record& r) { return r && r->key == key; });
    if (it == list->end()) continue;
    Record r = *it;
    list->erase(it);
    AnimCBObject::Release(r);
    return;
  }
}

void AnimManager::Update() {
  if (!mAnimation || mAnimation->isPlaying() || !mCurAnimState || !mCurAnimCallBackList ||
      mCurAnimCallBackList->empty())
    return;
  // The walk holds the list and the records it visits: a callback can unregister records,
  // replace the current list or destroy the model (which resets this manager).
  const std::shared_ptr<CallbackList> walked = mCurAnimCallBackList;
  const uint64_t resets = mResetCount;
  // Walking from the back lets the visited record be erased without shifting those still to come.
  for (size_t i = walked->size(); i-- > 0;) {
    // A callback may have shortened the list. If five records drop to one during the call for
    // index 4, the next index 3 is pulled back to 0. The list is not empty here, because the end
    // of the loop returns on empty, so size() - 1 cannot wrap.
    if (i >= walked->size()) i = walked->size() - 1;
    const Record record = (*walked)[i];
    if (record->have_already_called) continue;
    // Set before the call: if the callback replays this same clip, SetCurCallBackList clears the
    // flag again, and setting it afterwards would undo that.
    record->have_already_called = true;
    const bool alive = static_cast<bool>(record->lua_callback);
    if (alive) {
      // Called through a local handle, since a callback that unregisters its own record makes the
      // pool reset release lua_callback during the call.
      host::lua::FunctionRef fn = record->lua_callback;
      fn.Call();
    }
    if (resets != mResetCount) return;  // the model went back to its pool
    if (!alive || record->anim_mode != AnimCBMode::AnimCBLoop) {
      // The callback may have unregistered its own record (already given back) or others.
      auto it = std::find(walked->begin(), walked->end(), record);
      if (it != walked->end()) {
        walked->erase(it);
        record->lua_callback.Release();
        AnimCBObject::Release(record);
      }
    }
    // Tested after the removal above, so a once record is dropped even when its callback switched
    // to another clip.
    if (walked != mCurAnimCallBackList) return;
    if (walked->empty()) return;
  }
}

}  // namespace orv
