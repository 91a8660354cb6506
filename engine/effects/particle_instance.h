#pragma once
// ParticleInstance: one live effect as its callers see it. A scene-object wrapper whose object is
// the real effect object or an empty placeholder, with the effect's component lists (collected at
// cast), its load key, play state and speed, hide strategy, Lua completion callback and computed
// life time. The effect manager rents instances from its pool, casts them, swaps a waiting
// placeholder for the real object when the template arrives (LoadResourceComplete) and gives
// them back; the pool's reset returns a still-held object to the manager's pools.
//
// "Active" parts below are those switched on relative to the effect's own object: a part counts
// when it and every parent up to the object are active, whatever the object's own state (a
// pooled copy is inactive while idle and its parts are listed before it is shown).
//
// Ownership: the manager owns the objects; the instance refers to its object while cast. Main
// thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/chain_lighting_fx.h"
#include "engine/effects/fx_hide_strategy.h"
#include "engine/effects/instance.h"
#include "engine/foundation/i_pooled_obj_supporter.h"
#include "host/anim/animation.h"
#include "host/anim/animator.h"
#include "host/lua/ref.h"
#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/particles/particle_system.h"
#include "host/render/camera.h"
#include "host/render/line_renderer.h"
#include "host/render/renderer.h"
#include "host/render/trail_renderer.h"

namespace orv {

class ParticleInstance : public Instance, public IPooledObjSupporter {
 public:
  ParticleInstance();
  ~ParticleInstance() override = default;

  // Instance's slots.
  void Cast(const ObjectPtr& obj, bool destroyOldObject) override;
  ObjectPtr UnCast() override;
  void SetLayer(int layer) override;
  // The pool's reset: a still-held object goes back to the manager's pools first.
  void Reset() override;
  void Dispose() override;

  // The pool key: a running number fixed for the instance's life.
  int GetHashCode() const { return mHashCode; }

  float DelayRemoveTime() const { return mDelayRemoveTime; }
  void SetDelayRemoveTime(float t) { mDelayRemoveTime = t; }
  // Computed once (below) and kept until the reset.
  float LifeTime();
  // The load key, assigned from the class-wide counter while none is held.
  int PSKey();
  int CurrentPSKey() const { return mPsKey; }
  const std::string& PSName() const { return mPSName; }
  void SetPSName(const std::string& name) { mPSName = name; }
  bool IsUsingFakeObject() const { return mIsUsingFakeObject; }
  void SetIsUsingFakeObject(bool fake) { mIsUsingFakeObject = fake; }
  bool IsCreateComplete() const { return mCreateComplete; }
  void SetIsCreateComplete(bool complete) { mCreateComplete = complete; }
  bool IsUIEffect() const { return mIsUIEffect; }
  void SetIsUIEffect(bool ui) { mIsUIEffect = ui; }
  bool IsUIEffectFitScale() const { return mIsUIEffectFitScale; }
  void SetIsUIEffectFitScale(bool fit) { mIsUIEffectFitScale = fit; }
  const host::Vector3& OriginAngle() const { return mOriginAngle; }
  int ActiveParticleSystemCnt() const { return static_cast<int>(mParticleSystem.size()); }
  bool IsPlaying() const { return mPlaying; }
  float PlaySpeed() const { return mPlaySpeed; }

  bool IsInstanceObjValid() const { return host::Alive(mObject); }
  void SetObjectCanBeCache(bool can) { mObjectCanCache = can; }
  bool ObjectCanBeCache() const { return mObjectCanCache; }
  void SetHideAdvanceEffect(FxHideStrategy s) { mHideEffectStrategy = s; }
  FxHideStrategy GetHideAdvanceEffect() const { return mHideEffectStrategy; }

  // Nothing without an object or with a placeholder; startTime is not used.
  void Play(float startTime, bool restart);
  void Restart(float startTime) { Play(startTime, true); }
  // As Restart, but only the systems whose object is named childName are cleared and played.
  void RestartChild(const std::string& childName, float startTime);
  void Stop();
  // Without animators the object's own active flag; with them the object stays active and its
  // parts are switched (and, hidden with resetPos, it moves to the world origin).
  void MyFxSetActive(bool active, bool resetPos);
  void SetHideObject(bool hide) { MyFxSetActive(!hide, false); }
  bool IsHide() const { return mIsHide; }
  void EnableEmission(bool enable);
  // Every system when childName is empty, else those whose object is named childName.
  void Pause(const std::string& childName);
  void PauseChild(const std::string& childName);
  void Resume();
  // 0.9999 to 1.00001 changes nothing; otherwise every system's local scale, and the object may
  // no longer be cached.
  void SetScale(float scale);
  void SetForceLoop(bool loop) { mFroceLoop = loop; }
  // Stored, and applied at once only while playing a real object.
  void SetPlaySpeed(float speed);
  void UpdateFiexdSortingOrder(int order, int layerId);
  void UpdateFiexdSortingOrderMesh(int order, int layerId);
  // Process-wide sort orders per particle material name, in order of first appearance.
  bool SortLayer();
  // Shrinks the systems on screens narrower than the interface's design ratio.
  void AutoAdaptive();
  void LookAtTarget(const host::Vector3& target, bool onlyParent);
  // Points the effect's lightning chain (added to the object when it has none) at the position or
  // at the target transform plus offset; a segment factor of 0 keeps the chain's look.
  void SetLightningEffect(const host::Vector3& dstPos,
                          const std::shared_ptr<host::Transform>& target,
                          const host::Vector3& offset, const host::Color& color, float startWidth,
                          float endWidth, int segmentFac, float noiseFac);

  // Puts the object's direct children named nodeName on the masked distortion's layer and, when
  // there was one, opens the masked screen distortion with the other values. Only for a complete
  // instance holding its real object.
  void SetMaskDistortionEffect(const std::string& nodeName, float timeFactor, float strength,
                               float delayTime, float duration, bool useAlphaMask,
                               const std::string& noiseTexture, float maskDownSample,
                               float mainDownSample);

  // The waiting callback: swaps the placeholder for an idle copy or a clone of the effect.
  void LoadResourceComplete(ParticleInstance& self);
  // Releases a registered callback first.
  void RegisterLuaSucCB(host::lua::FunctionRef fn);
  // Calls the registered callback once (without arguments) and releases it.
  void CallLuaSucCallBack();

  bool ComplateUpdateOrderLayer = false;
  bool ComplateAutoAdaptive = false;

  // The class-wide sort-order state (tests).
  static void ResetSortOrders();

  const std::vector<std::shared_ptr<host::ParticleSystem>>& ParticleSystems() const {
    return mParticleSystem;
  }
  const std::vector<std::shared_ptr<host::TrailRenderer>>& TrailRenders() const {
    return mTrailRender;
  }

 private:
  void ApplyHideStrategy();
  void ResetFields();
  bool HasAnimators() const { return !mAnimator.empty(); }

  std::vector<std::shared_ptr<host::Animator>> mAnimator;
  std::vector<std::shared_ptr<host::Animation>> mAnimations;
  std::vector<std::shared_ptr<host::Renderer>> mRenders;
  std::vector<std::shared_ptr<host::ParticleSystem>> mParticleSystem;
  std::vector<std::shared_ptr<host::LineRenderer>> mLineRender;
  std::vector<std::shared_ptr<host::TrailRenderer>> mTrailRender;
  std::shared_ptr<host::Camera> mCamera;
  std::shared_ptr<ChainLightingFx> mChainLightingFx;
  int mPsKey = -1;
  std::string mPSName;
  bool mIsUsingFakeObject = false;
  bool mPlaying = false;
  bool mIsHide = false;
  bool mCreateComplete = false;
  bool mObjectCanCache = true;
  bool mFroceLoop = false;
  bool mIsUIEffect = false;
  bool mIsUIEffectFitScale = false;
  FxHideStrategy mHideEffectStrategy = FxHideStrategy::NotHide;
  int mLayer;
  float mMaxLifeTime = -1;
  float mDelayRemoveTime = 0;
  host::Vector3 mOriginAngle;
  host::lua::FunctionRef mSucCallBack;
  float mPlaySpeed = 1;
  int mHashCode;

  static inline int hashIndex = 0;
  static inline int orderLayer = 0;
  static inline std::map<std::string, int> layerPool;
  static inline int instanceCounter = 0;
};

}  // namespace orv
