#pragma once
// MotionGhost2: the motion ghost of a model, a trail of transparent snapshots of the moving model.
// While open it takes a snapshot every `mSampleInterval` seconds (the first five intervals after
// Open) and, at each interval, takes `mFalloffFactor` of alpha from every ghost; a snapshot that
// has faded out is parked, and at most `mMaxCntGhostObj` + 1 are live at once. After Close the
// ghosts keep fading every frame until `mDelayCloseTime` has passed, then everything is parked
// and the component turns itself off.
//
// The model adds it to its own object and drives it (SetArg, Open, Close); the model is held
// weakly. The snapshots are owned here (GhostSnapshots) and destroyed with the component.
// Main thread only.
#include <memory>

#include "engine/models/ghost_snapshots.h"
#include "host/math/color.h"
#include "host/render/shader.h"
#include "host/scene/component.h"

namespace orv {

class ModelData;

class MotionGhost2 : public host::Component {
 public:
  MotionGhost2();

  // `maxCount` is truncated; a negative count is taken as 0 (fade step 1).
  void SetArg(const std::shared_ptr<ModelData>& m, bool useSoulModel, const host::Color& clr,
              float sampleInterval, float maxCount, float delayCloseTime);
  void Open();
  // Stops taking snapshots; the ghosts fade out over the close delay.
  void Close();
  void RealClose();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  const GhostSnapshots& snapshots() const { return mSnapshots; }
  bool IsOpen() const { return mOpen; }
  float GetFalloffFactor() const { return mFalloffFactor; }
  int GetMaxCntGhostObj() const { return mMaxCntGhostObj; }
  int GetPerObjRenderCnt() const { return mPerObjRenderCnt; }
  std::shared_ptr<ModelData> GetModel() const { return mModel.lock(); }

 private:
  void FadeGhosts();
  void TryShrinkExceedOldGhost();
  void CreateOneGhostObject();
  void DressMaterial(host::Material& m);
  void StopAndForget();

  std::weak_ptr<ModelData> mModel;
  float mSampleInterval = 0.03f;
  float mCurSampleTime = 0;
  GhostSnapshots mSnapshots;
  float mFalloffFactor = 0.2f;
  bool mOpen = false;
  float mDelayCloseTime = 1.5f;
  float mCurDelayTime = 0;
  host::Color mColor{1, 1, 1, 1};
  int mPerObjRenderCnt = 0;
  int mMaxCntGhostObj = 3;
  std::shared_ptr<host::Shader> mTranspartShader;
  bool mUseSoulModel = false;
};

}  // namespace orv
