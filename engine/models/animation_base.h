#pragma once
// A second, smaller clip player with the same playing rules as the model's animation manager but
// no callback lists (AnimationBase), which can place a clip event "AnimationClipCallback" at a
// fraction of a clip, and the component that receives such events and calls the registered Lua
// function (AnimationCallback). Nothing in the engine creates them; they are kept for scripts and
// tools that drive a bare clip component.
//
// Ownership: AnimationBase refers to its component; AnimationCallback refers to its records (they
// are not given back to their pool). Main thread only.
#include <map>
#include <memory>
#include <string>

#include "engine/models/anim_manager.h"
#include "host/anim/animation.h"
#include "host/scene/component.h"

namespace orv {

class AnimationBase {
 public:
  void Init(std::shared_ptr<host::Animation> animation);
  void Reset();
  void Pause();
  void Resume();
  void SetAnimationSpeed(float speed);
  bool PlayAnimation(const AnimationData& next);
  bool CheckAnimation(const std::string& name) const;
  void PlayAnimation(const std::string& name);
  void RestoreCurAnimation() { PlayAnimation(mCurPlayingAnimDataName.AnimationName); }
  bool IsPalying() const;
  bool IsBrk() const { return mCurPlayingAnimDataName.AnimationBrk; }
  bool IsReady() const { return mAnimation != nullptr; }
  bool ChangeCurAnimWrapMode(host::WrapMode wrap);
  bool AddClip(const std::shared_ptr<host::AnimationClip>& clip, const std::string& name);
  // The record's key once the event is on the clip; empty when the clip is missing.
  std::string AddEvent(const AnimCBObject& anim_cb);
  float GetAnimateTime(const std::string& name) const;
  void AnimateCrossFade(const std::string& name, float length);
  const std::string& CurrentAnimName() const { return mCurPlayingAnimDataName.AnimationName; }

 private:
  std::shared_ptr<host::Animation> mAnimation;
  std::shared_ptr<host::AnimationState> mAnimStateEngine;
  AnimationData mCurPlayingAnimDataName;
};

class AnimationCallback : public host::Component {
 public:
  // A key already present is ignored.
  void AddCallback(const std::string& key, std::shared_ptr<AnimCBObject> record);
  void ChangeCallbackState(const std::string& key, AnimCBMode mode, host::lua::FunctionRef fn);
  bool ContainCallback(const std::string& key) const { return m_anim_cb.contains(key); }
  // The clip-event handler.
  void AnimationClipCallback(const std::string& key);
  void ClearAllCallback();

  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override;

 private:
  std::map<std::string, std::shared_ptr<AnimCBObject>> m_anim_cb;
};

}  // namespace orv
