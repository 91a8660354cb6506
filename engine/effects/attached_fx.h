#pragma once
// AttachedFX: one particle effect that belongs to a model: spawned at the model, on one of its
// bones or above its collider, following it or left where it appeared (FxStickMode), started
// after a delay and, for one-shot effects, over after its life time (IsTimeOut). Pooled by
// CAttachedFxManager; the model creates, updates and removes its records, the Lua logic calls
// most operations directly. The model is seen through AttachedFxTarget; the Lua form of Create,
// which takes a ModelData, is bound by the models (attached_fx_create_lua.cpp).
//
// Ownership: the effect manager owns the effect; the record refers to it until Clear hands it
// back for timed removal. The record refers to its model weakly. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/effects/attach_fx_build_info.h"
#include "engine/effects/attached_fx_target.h"
#include "engine/effects/fx_stick_mode.h"
#include "engine/effects/particle_instance.h"
#include "engine/foundation/i_pooled_obj_supporter.h"
#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/scene/transform.h"

namespace orv {

class AttachedFX : public IPooledObjSupporter {
 public:
  using ObjectPtr = std::shared_ptr<host::SceneObject>;
  using TransformPtr = std::shared_ptr<host::Transform>;

  AttachedFX();
  ~AttachedFX() override = default;
  AttachedFX(const AttachedFX&) = delete;
  AttachedFX& operator=(const AttachedFX&) = delete;

  // Called once with this record on the first complete update, then forgotten.
  std::function<void(AttachedFX&)> mSuccCallBack;
  // The shared build record the Lua logic fills and reuses.
  static const std::shared_ptr<AttachFxBuildInfo>& mStaticBuildInfo();

  std::shared_ptr<ParticleInstance> FX;
  TAttachedFxType mFxType = TAttachedFxType::None;
  std::shared_ptr<FxStickMode> StickMode = std::make_shared<FxStickMode>();
  host::Vector3 SpawnPos;
  float SpawnTime = 0;
  float TimeOutDate = 0;
  host::Vector3 Offset;
  float mPlayDelay = 0;
  float mPlayForwardTime = 0;
  float mBreakTime = 0;
  bool mIsPlaying = false;
  bool mHasCalledLuaCB = false;
  host::Vector3 mFixedEulerAngle;
  std::weak_ptr<AttachedFxTarget> mModelParent;
  bool mIsHided = false;

  int GetHashCode() const { return mHashCode; }

  bool Create(const std::shared_ptr<AttachedFxTarget>& model, const AttachFxBuildInfo& info);
  void Update();
  void TryStartPlay();
  bool IsTimeOut() const;
  void Reset() override;
  void Clear();
  void Dispose() { Clear(); }
  bool SortLayer();
  std::shared_ptr<FxStickMode> GetStickMode() const { return StickMode; }

  void SetRotate(const host::Vector3& axis, float angle, host::Space space);
  void SetRotateZ(float angle);
  void SetAbsoluteZ(float angle);
  void SetAbsoluteAngle(const host::Vector3& angles);
  void LookAtTarget(const host::Vector3& target, bool onlyParent);
  void SetLightningEffect(const host::Vector3& dstPos, const TransformPtr& target,
                          const host::Vector3& offset, const host::Color& color, float startWidth,
                          float endWidth, int segmentFac, float noiseFac);
  void SetMaskDistortionEffect(const std::string& nodeName, float timeFactor, float strength,
                               float delayTime, float duration, bool useAlphaMask,
                               const std::string& noiseTexture, float maskDownSample,
                               float mainDownSample);
  void SetHideObject(bool hide);
  ObjectPtr GetScenode() const;
  void SetLayer(int layer);
  void SetScale(float scale);
  void EnableEmission(bool enable);
  void Pause();
  void Resume();
  bool IsFxHideByPerformance() const;
  FxHideStrategy GetHideAdvanceEffect() const;
  void SetPlaySpeed(float speed);

 private:
  bool HasLiveFx() const { return FX && FX->IsInstanceObjValid(); }
  void Play();
  void ComputeTimeOut();
  // A UserBoneNoRotation record keeps the rotation just given.
  void KeepFixedAngle(const host::Vector3* angles);
  std::shared_ptr<ParticleInstance> CreateFx(const AttachFxBuildInfo& info,
                                             const host::Vector3& pos) const;

  int mHashCode;
  static inline int hashIndex = 0;
};

}  // namespace orv
