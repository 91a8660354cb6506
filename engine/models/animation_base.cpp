/*
 * Drives a bare animation component one clip at a time and passes clip events on to Lua. After
 * Init, PlayAnimation sets up the clip state and stores the name, speed and wrap mode that Resume
 * and by-name replays use. AddEvent places an event carrying a record's key on a clip; when that
 * message reaches OnMessage, AnimationClipCallback looks the key up and calls the function. The
 * two classes are linked only by this key, so the record must also be given to AddCallback under
 * it.
 */
#include "engine/models/animation_base.h"

#include <utility>

#include "engine/log/q_log.h"
#include "host/lua/call.h"

namespace orv {

namespace {
constexpr float kFade = 0.3f;
}  // namespace

void AnimationBase::Init(std::shared_ptr<host::Animation> animation) {
  mAnimation = std::move(animation);
}

// Drops the component too, so plays fail until Init is called again.
void AnimationBase::Reset() {
  mAnimStateEngine.reset();
  mCurPlayingAnimDataName = AnimationData{};
  mCurPlayingAnimDataName.AnimationBrk = true;
  mCurPlayingAnimDataName.AnimationSpeed = 1;
  mAnimation.reset();
}

void AnimationBase::Pause() {
  if (mAnimStateEngine) mAnimStateEngine->SetSpeed(0);
}

void AnimationBase::Resume() {
  if (mAnimStateEngine) mAnimStateEngine->SetSpeed(mCurPlayingAnimDataName.AnimationSpeed);
}

void AnimationBase::SetAnimationSpeed(float speed) {
  if (!mAnimStateEngine) return;
  mAnimStateEngine->SetSpeed(speed);
  mCurPlayingAnimDataName.AnimationSpeed = speed;
}

bool AnimationBase::CheckAnimation(const std::string& name) const {
  return mAnimation && mAnimation->state(name) != nullptr;
}

// The breakable flag is stored but not tested here: a caller that wants to respect it asks IsBrk
// first.
bool AnimationBase::PlayAnimation(const AnimationData& next) {
  bool played = false;
  if (CheckAnimation(next.AnimationName)) {
    // The held state is reused while the name is unchanged and fetched again for another clip or
    // after a failed play.
    if (!mAnimStateEngine || next.AnimationName != mCurPlayingAnimDataName.AnimationName)
      mAnimStateEngine = mAnimation->state(next.AnimationName);
    mAnimStateEngine->SetSpeed(next.AnimationSpeed);
    mAnimStateEngine->SetWrapMode(next.AnimWrapMode);
    mAnimStateEngine->SetNormalizedTime(next.StartTime);
    if (mCurPlayingAnimDataName.AnimationName.empty() || !next.IsCrossFade) {
      mAnimation->Play(next.AnimationName);
    } else {
      // The fade length is fixed at kFade; the request's FadeTime is not read.
      mAnimation->CrossFade(next.AnimationName, kFade);
    }
    played = true;
  } else {
    // With no state, pause, resume and speed or wrap changes do nothing until a clip plays.
    mAnimStateEngine.reset();
  }
  mCurPlayingAnimDataName.AnimWrapMode = next.AnimWrapMode;
  mCurPlayingAnimDataName.AnimationBrk = next.AnimationBrk;
  mCurPlayingAnimDataName.AnimationName = next.AnimationName;
  mCurPlayingAnimDataName.AnimationSpeed = next.AnimationSpeed;
  return played;
}

void AnimationBase::PlayAnimation(const std::string& name) {
  if (!CheckAnimation(name)) return;
  // RestoreCurAnimation passes the stored name by reference, so a copy keeps the argument apart
  // from the field written next.
  const std::string clip = name;
  mCurPlayingAnimDataName.AnimationName = clip;
  mAnimStateEngine = mAnimation->state(clip);
  mAnimStateEngine->SetSpeed(mCurPlayingAnimDataName.AnimationSpeed);
  mAnimStateEngine->SetWrapMode(mCurPlayingAnimDataName.AnimWrapMode);
  if (mCurPlayingAnimDataName.IsCrossFade) {
    mAnimation->CrossFade(clip, kFade);
  } else {
    mAnimation->Play(clip);
  }
}

bool AnimationBase::IsPalying() const {
  if (!mAnimation || !mAnimStateEngine) return false;
  if (mAnimStateEngine->time() != 0) return true;
  return mAnimation->isPlaying();
}

bool AnimationBase::ChangeCurAnimWrapMode(host::WrapMode wrap) {
  if (!mAnimStateEngine) return false;
  // Changes the live state only; a later by-name play applies the stored wrap mode again.
  mAnimStateEngine->SetWrapMode(wrap);
  return true;
}

bool AnimationBase::AddClip(const std::shared_ptr<host::AnimationClip>& clip,
                            const std::string& name) {
  if (!mAnimation || !clip || name.empty()) return false;
  mAnimation->AddClip(clip, name);
  return true;
}

std::string AnimationBase::AddEvent(const AnimCBObject& anim_cb) {
  auto clip = mAnimation ? mAnimation->GetClip(anim_cb.anim_name) : nullptr;
  if (!clip) return {};
  host::AnimationEvent e;
  e.functionName = "AnimationClipCallback";
  e.stringParameter = anim_cb.key;
  // anim_time is a fraction of the clip: 0.5 on a clip of 2 seconds puts the event at 1 second.
  e.time = anim_cb.anim_time * clip->length();
  // Lets the event pass without an error on an object that has no handler for it.
  e.messageOptions = host::SendMessageOptions::DontRequireReceiver;
  clip->AddEvent(std::move(e));
  return anim_cb.key;
}

float AnimationBase::GetAnimateTime(const std::string& name) const {
  if (name.empty() || !mAnimation) return 0;
  auto clip = mAnimation->GetClip(name);
  return clip ? clip->length() : 0.0f;
}

void AnimationBase::AnimateCrossFade(const std::string& name, float length) {
  if (CheckAnimation(name)) mAnimation->CrossFade(name, length);
}

// --- AnimationCallback ---

void AnimationCallback::AddCallback(const std::string& key, std::shared_ptr<AnimCBObject> record) {
  m_anim_cb.emplace(key, std::move(record));
}

// Can also rearm a once record, which stays in the map with mode none after its run.
void AnimationCallback::ChangeCallbackState(const std::string& key, AnimCBMode mode,
                                            host::lua::FunctionRef fn) {
  auto it = m_anim_cb.find(key);
  if (it == m_anim_cb.end() || !it->second) return;
  it->second->anim_mode = mode;
  it->second->lua_callback = std::move(fn);
}

void AnimationCallback::AnimationClipCallback(const std::string& key) {
  auto it = m_anim_cb.find(key);
  if (it == m_anim_cb.end() || !it->second) return;
  // Holds the record through the call, as the callback may clear the map.
  const std::shared_ptr<AnimCBObject> record = it->second;
  if (record->anim_mode == AnimCBMode::AnimCBNone) return;
  // Changed before the call, so the event cannot run it twice and a mode the callback sets itself
  // is not overwritten.
  if (record->anim_mode == AnimCBMode::AnimCBOnce) record->anim_mode = AnimCBMode::AnimCBNone;
  if (record->lua_callback) {
    host::lua::FunctionRef fn = record->lua_callback;
    fn.Call();
  } else {
    QLog::LogWarning("AnimationCallBack Failed! Lua Callback is Null. key = {0}", key);
  }
}

void AnimationCallback::ClearAllCallback() {
  for (auto& [key, record] : m_anim_cb) {
    // The map only shares its records, so the functions are released explicitly in case someone
    // else still holds a record.
    if (record) record->lua_callback.Release();
  }
  m_anim_cb.clear();
}

bool AnimationCallback::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "AnimationClipCallback") return false;
  AnimationClipCallback(arg);
  return true;
}

std::shared_ptr<host::Component> AnimationCallback::Clone() const {
  // The copy shares the records with the original: a once record run through one is used up for
  // both.
  return std::make_shared<AnimationCallback>(*this);
}

}  // namespace orv
