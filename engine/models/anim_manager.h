#pragma once
// The clip player of a model instance and its per-clip Lua callbacks.
//
// AnimManager plays named clips on the model's clip animation component with the model's speed,
// wrap mode, start position and cross-fade settings, refuses to interrupt an unbreakable clip and
// runs the Lua callbacks registered for a clip once that clip has stopped playing. A callback is
// an AnimCBObject, a pooled record (minimum 5, shrink point 30) carrying the clip name, the Lua
// function and the mode: once and none records are dropped after their run, loop records run
// again after every later play of their clip.
//
// A callback may start another clip (the walk ends after its own record; the rest of the old
// list waits for that clip's next stop) or destroy the model, which resets the manager while the
// walk is running: the walk then stops without touching the manager again.
//
// Ownership: one manager per model instance, made with it; the records belong to their pool and
// are referred to by the lists. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/i_pooled_obj_supporter.h"
#include "engine/foundation/object_pool.h"
#include "host/anim/animation.h"
#include "host/lua/ref.h"

namespace orv {

class ModelData;

// One clip request, or the clip currently played.
struct AnimationData {
  std::string AnimationName;
  bool AnimationBrk = false;
  float AnimationSpeed = 0;
  host::WrapMode AnimWrapMode = host::WrapMode::Default;
  bool IsCrossFade = false;
  float StartTime = 0;  // normalised
  float FadeTime = 0;   // seconds
};

enum class AnimCBMode : int32_t { AnimCBNone = 0, AnimCBOnce = 1, AnimCBLoop = 2 };
enum class AnimCBTime : int32_t { AnimStart = 0, AnimEnd = 1 };
enum class EAnimCrossFadeType : int32_t { False = 0, True = 1, Default = 2 };

class AnimCBObject : public IPooledObjSupporter {
 public:
  static std::shared_ptr<AnimCBObject> Create();
  static void Release(const std::shared_ptr<AnimCBObject>& record);
  static ObjectPool<AnimCBObject>& mPool();

  // Run by the pool on give-back; the mode is left as it was.
  void Reset() override;

  std::string anim_name;
  float anim_time = 0;
  AnimCBMode anim_mode = AnimCBMode::AnimCBNone;
  host::lua::FunctionRef lua_callback;
  std::string key;
  bool have_already_called = false;
};

class AnimManager {
 public:
  using Record = std::shared_ptr<AnimCBObject>;
  using CallbackList = std::vector<Record>;

  AnimManager() = default;
  AnimManager(const AnimManager&) = delete;
  AnimManager& operator=(const AnimManager&) = delete;

  // Binds the manager to the animation component of the entity's installed object.
  void OnInit(ModelData* entity);
  void Reset();
  void ClearAllAnimCallBack();

  // Every clip started here is breakable; a wrap mode of 0 plays as clamp forever.
  bool PlayAnimation(const std::string& animName, float speedMultifer, float startTime,
                     host::WrapMode animWrapMode, EAnimCrossFadeType fadeType, float fadeTime);
  bool ChangeAnimation(const AnimationData& next);
  bool CheckCanPlayNext(const AnimationData& cur, const AnimationData& next) const;
  // Replays a clip by name with the stored speed, wrap mode and cross-fade choice.
  void PlayAnimation(const std::string& animName);
  void RestoreCurAnimation();

  bool IsPalying() const;
  std::string GetCurrenAnimationName() const;
  const std::string& CurrentAnimName() const { return mCurAnimData.AnimationName; }
  float GetCurrentAnimationNormalizedTime() const;
  bool IsInPlayingState(const std::string& name) const;
  bool IsBrk() const { return mCurAnimData.AnimationBrk; }
  bool CheckAnimation(const std::string& name) const;
  float GetAnimateLength(const std::string& name) const;
  void SetAnimateCrossFade(const std::string& name, float length);
  void PauseAnimation();
  void ResumeAnimation();
  void SetAnimationSpeed(float speed);
  void ChangeAnimWrap(host::WrapMode wrap);
  void SetAnimationCullingType(int type);

  bool RegisterAnimCallback(const Record& anim_cb, bool remove_all_old_same_animname);
  void UnRegisterAnimCallback(const std::string& key);
  // Runs the callbacks of the current clip once it has stopped.
  void Update();

  const AnimationData& CurAnimData() const { return mCurAnimData; }
  // The records registered for a clip; none when it has no list.
  const CallbackList* CallbacksOf(const std::string& name) const {
    if (!mAnimCallBackDic) return nullptr;
    auto it = mAnimCallBackDic->find(name);
    return it == mAnimCallBackDic->end() || !it->second ? nullptr : it->second.get();
  }
  const std::shared_ptr<host::AnimationState>& CurAnimState() const { return mCurAnimState; }

 private:
  bool PlayAnimationImpl(const AnimationData& next);
  void SetCurCallBackList(const std::string& name);
  static void ReleaseAll(CallbackList& list);

  ModelData* mEntity = nullptr;
  std::shared_ptr<host::Animation> mAnimation;
  std::shared_ptr<host::AnimationState> mCurAnimState;
  AnimationData mCurAnimData;
  std::unique_ptr<std::map<std::string, std::shared_ptr<CallbackList>>> mAnimCallBackDic;
  std::shared_ptr<CallbackList> mCurAnimCallBackList;
  // Raised by every reset: a walk that sees it change stops.
  uint64_t mResetCount = 0;
  static AnimationData msTmpAnimationData;
};

}  // namespace orv
