#pragma once
// SceneFx: a pooled handle for one particle effect standing in the scene on its own: it owns a
// particle instance made by the effect manager, plays it once (then ends itself), once then
// hides, or in a loop, runs the Lua success and destroy callbacks and forwards placement, sorting,
// lightning and playback settings to the instance. Created by Lua and by the scene's effect
// placements; the effect manager updates every created handle once a frame.
//
// A handle whose instance stands in with a placeholder (budget, hidden effects, a failed load)
// has a life time of zero: a play-once handle then times out on its first played frame.
//
// Ownership: CSceneFxManager's pool owns the handle, the effect manager the instance (handed back
// for timed removal by Clear). Main thread only.
#include <memory>
#include <string>

#include "engine/effects/particle_instance.h"
#include "engine/effects/scene_fx_build_info.h"
#include "engine/foundation/i_pooled_obj_supporter.h"
#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/scene/transform.h"

namespace orv {

class SceneFx : public IPooledObjSupporter, public std::enable_shared_from_this<SceneFx> {
 public:
  using ObjectPtr = std::shared_ptr<host::SceneObject>;
  using TransformPtr = std::shared_ptr<host::Transform>;

  SceneFx();
  ~SceneFx() override = default;
  SceneFx(const SceneFx&) = delete;
  SceneFx& operator=(const SceneFx&) = delete;

  static const std::shared_ptr<SceneFxBuildInfo>& mSceneBuildInfo();

  std::shared_ptr<ParticleInstance> FX;
  host::Vector3 SpawnPos;
  float SpawnTime = 0;
  float TimeOutDate = 0;
  SceneFxType FxType = SceneFxType::None;
  bool mHasCalledLuaCB = false;
  host::lua::FunctionRef mDestroyLuaCB;
  SceneFxBuildInfo::SuccessHandler mSuccCallBack;
  bool mIsPlaying = false;

  int GetHashCode() const { return mHashCode; }

  void Create(const std::string& fxName, const host::Vector3& spawnPos, SceneFxType type,
              FxWeight weight, SceneFxBuildInfo::SuccessHandler handler);
  void Create(const SceneFxBuildInfo& info);
  void Update();
  void Play();
  void Restart(const std::string& childName);
  void RestartChild(const std::string& childName);
  bool IsTimeOut() const;
  void Clear();
  void Destroy();
  void DestroyPlayOnceFx();
  void Reset() override;
  void Dispose() { Clear(); }

  ObjectPtr GetScenode() const;
  host::Vector3 GetPosition() const;
  bool IsFxHideByPerformance() const;
  FxHideStrategy GetHideAdvanceEffect() const;

  void UpdateSortingOrder(int order, int layerId);
  void UpdateMeshSortingOrder(int order, int layerId);
  // Lua's two position forms: a vector goes to (x, y, -z), three numbers to (z, y, x).
  void SetPosition(const host::Vector3& pos);
  void SetPosition(float x, float y, float z);
  void SetLocalPosition(const host::Vector3& pos);
  void SetLocalPosition(float x, float y, float z);
  void SetRotate(const host::Vector3& axis, float angle, host::Space space);
  void SetRotateZ(float angle);
  void SetAbsoluteZ(float angle);
  void LookAtTarget(const host::Vector3& target, bool onlyParent);
  void SetHideObject(bool hide);
  void SetScale(float scale);
  void SetLightningEffect(const host::Vector3& dstPos, const TransformPtr& target,
                          const host::Vector3& offset, const host::Color& color, float startWidth,
                          float endWidth, int segmentFac, float noiseFac);
  void SetMaskDistortionEffect(const std::string& nodeName, float timeFactor, float strength,
                               float delayTime, float duration, bool useAlphaMask,
                               const std::string& noiseTexture, float maskDownSample,
                               float mainDownSample);
  void SetLayer(int layer);
  void EnableEmission(bool enable);
  void Pause(const std::string& childName);
  void Resume();
  void SetPlaySpeed(float speed);

 private:
  bool HasLiveFx() const { return FX && FX->IsInstanceObjValid(); }
  void ComputeTimeOut();
  // Clear, back to the pool, off the effect manager's list.
  void End();

  int mHashCode;
  static inline int hashIndex = 0;
};

}  // namespace orv
