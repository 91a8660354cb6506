#pragma once
// SkillGhost: the skill afterimage of a model. Open records the model's facing, position,
// rotation and clip; then every `mCreateIntervalTime` seconds (the first in the first frame) a
// snapshot is laid `mDeltaDis` further ahead along the facing, posed further into the clip
// (k / (count + 2) for the k-th), until `mMaxCntGhostObj` are out. Over the last `mFadeOutTime`
// seconds of the life they fade together; at the end of the life the component closes itself and
// parks them. Without a clip playing at Open no snapshot is made.
//
// The model adds it to its own object and drives it (SetArg, Open); the model is held weakly.
// The snapshots are owned here (GhostSnapshots) and destroyed with the component.
// Main thread only.
#include <memory>
#include <string>

#include "engine/models/ghost_snapshots.h"
#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace orv {

class ModelData;

class SkillGhost : public host::Component {
 public:
  SkillGhost();

  // The fade step is worked out from this frame's time; a fade time of 0 or less fades out in
  // one frame.
  void SetArg(const std::shared_ptr<ModelData>& m, float alpha, int maxCount, float lifeTime,
              float fadeOutTime, float intervalTime, float intervalDis);
  void Open();
  void Close();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  const GhostSnapshots& snapshots() const { return mSnapshots; }
  bool IsOpen() const { return mOpen; }
  float GetFadeOutDeltaAlpha() const { return mFadeOutDeltaAlpha; }
  const std::string& GetAniName() const { return mAniName; }
  const host::Vector3& GetRawForward() const { return mRawForward; }

 private:
  void InitSomeArg();
  void CreateOneGhostObject();
  void FadeGhosts();
  void DressMaterial(host::Material& m) const;

  std::weak_ptr<ModelData> mModel;
  float mLifeTime = 2;
  float mCurLifeTime = 0;
  float mFadeOutTime = 1;
  float mFadeOutDeltaAlpha = 0;
  GhostSnapshots mSnapshots;
  bool mOpen = false;
  float mAlpha = 0.75f;
  int mMaxCntGhostObj = 3;
  float mDeltaDis = 5;
  host::Vector3 mRawForward;
  host::Vector3 mRawPosition;
  host::Quaternion mRawRotation = host::Quaternion::identity();
  std::string mAniName;
  int mCurIndex = 0;
  float mCreateIntervalTime = 0.2f;
};

}  // namespace orv
