/*
 * Drives the trail from one clock, mCurSampleTime, which Update advances and compares with the
 * sample interval. When an interval is full the live ghosts fade first, then the surplus is
 * trimmed, and last a new snapshot is taken and tinted, so it starts with its full alpha. SetArg
 * has to come before Open, which needs a live model and works out the start delay from the
 * interval.
 */
#include "engine/models/motion_ghost2.h"

#include <algorithm>
#include <exception>

#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"

namespace orv {
namespace {

constexpr const char* kSoulShader = "K7/ModelEffect/SoulModel";

}  // namespace

MotionGhost2::MotionGhost2() : mSnapshots(8, 8, true, false) {
  // If no shader is found here, DressMaterial looks it up again when it first needs it.
  if (auto* shaders = ShaderManager::GetInstance())
    mTranspartShader = shaders->FindShader(kSoulShader);
}

void MotionGhost2::Awake() {
  // Off until the model opens it.
  if (!mOpen) SetEnabled(false);
}

void MotionGhost2::SetArg(const std::shared_ptr<ModelData>& m, bool useSoulModel,
                          const host::Color& clr, float sampleInterval, float maxCount,
                          float delayCloseTime) {
  mModel = m;
  mColor = clr;
  mUseSoulModel = useSoulModel;
  mSampleInterval = sampleInterval;
  mDelayCloseTime = delayCloseTime;
  mPerObjRenderCnt = 0;
  // A negative count from the scripts would divide by zero (or flip the fade) below.
  mMaxCntGhostObj = std::max(0, static_cast<int>(maxCount));
  // A maxCount of 3.7 becomes 3 and the step 1 / 4 = 0.25, so a ghost that starts at alpha 1
  // reaches 0 at its fourth fade.
  mFalloffFactor = 1.0f / static_cast<float>(mMaxCntGhostObj + 1);
}

void MotionGhost2::Open() {
  mSnapshots.CacheScenode();
  if (mModel.expired()) {
    SetEnabled(false);
    mModel.reset();
    return;
  }
  SetEnabled(true);
  mOpen = true;
  // The first snapshot comes five intervals later.
  mCurSampleTime = -4 * mSampleInterval;
}

void MotionGhost2::Close() {
  mCurDelayTime = 0;
  mOpen = false;
}

void MotionGhost2::RealClose() { StopAndForget(); }

void MotionGhost2::StopAndForget() {
  mSnapshots.CacheScenode();
  SetEnabled(false);
  mModel.reset();
}

void MotionGhost2::OnDestroy() { mSnapshots.DestroyScenode(); }

void MotionGhost2::Update() {
  const float dt = host::Time::deltaTime();
  mCurSampleTime += dt;
  // The clock is reset only while open. After Close it stays past the interval once it gets there,
  // so this runs on each frame instead of once per interval.
  if (mCurSampleTime >= mSampleInterval) FadeGhosts();
  if (!mOpen) {
    mCurDelayTime += dt;
    if (mCurDelayTime >= mDelayCloseTime) StopAndForget();
    return;
  }
  if (mCurSampleTime >= mSampleInterval) {
    TryShrinkExceedOldGhost();
    mCurSampleTime = 0;
    CreateOneGhostObject();
  }
}

void MotionGhost2::FadeGhosts() {
  bool faded_out = false;
  for (const auto& materials : mSnapshots.renders()) {
    for (const auto& m : materials) {
      if (!host::Alive(m)) continue;
      try {
        host::Color c = m->GetColor("_Color");
        c.a -= mFalloffFactor;
        m->SetColor("_Color", c);
        // The margin of 0.01 allows for rounding: repeated subtraction can end slightly above 0.
        if (c.a <= 0.01f) faded_out = true;
      } catch (const std::exception& e) {
        QLog::LogError("MotionGhost2 Update Exception: {0}", e.what());
      }
    }
  }
  // One snapshot per fade step: all arrays of the oldest reach the end together.
  if (faded_out) mSnapshots.ShrinkOldGhostByCount(1, mPerObjRenderCnt);
}

void MotionGhost2::TryShrinkExceedOldGhost() {
  const int live = static_cast<int>(mSnapshots.live().size());
  if (live > mMaxCntGhostObj)
    mSnapshots.ShrinkOldGhostByCount(live - mMaxCntGhostObj, mPerObjRenderCnt);
}

void MotionGhost2::CreateOneGhostObject() {
  auto model = mModel.lock();
  if (!model) return;
  auto obj = model->GetInstanceObj();
  if (!obj) {
    QLog::LogWarning("Scenode is null!! Close motion ghost !!");
    StopAndForget();
    return;
  }
  const auto& t = obj->transform();
  bool carries_pose = false;
  auto ghost = mSnapshots.Take(*model, t->position(), t->rotation(), carries_pose);
  if (!ghost) return;
  // A snapshot that comes without the pose gets it from the model's current clip and normalized
  // time, before its renderers are grabbed.
  if (!carries_pose) {
    GhostSnapshots::SampleAnimationForGhost(ghost, model->GetCurrentAnimationName(),
                                            model->GetCurrentAnimationNormalizedTime());
  }
  const int renderers =
      mSnapshots.GrabRender(ghost, [this](host::Material& m) { DressMaterial(m); });
  // The first non-zero count stands for later snapshots too: the shrink calls receive it as the
  // number of renderers per ghost. SetArg sets it back to 0 so that it is measured again.
  if (mPerObjRenderCnt == 0) mPerObjRenderCnt = renderers;
}

void MotionGhost2::DressMaterial(host::Material& m) {
  if (mUseSoulModel) {
    if (!mTranspartShader) {
      if (auto* shaders = ShaderManager::GetInstance())
        mTranspartShader = shaders->FindShader(kSoulShader);
    }
    m.SetShader(mTranspartShader);
  } else {
    if (auto* shaders = ShaderManager::GetInstance())
      m.SetShader(shaders->GetTransparentVersion(m.shader()));
    if (m.HasProperty("_Cutoff")) m.SetFloat("_Cutoff", 0.05f);
    if (m.HasProperty("_intensity")) m.SetFloat("_intensity", 1);
  }
  m.SetColor("_Color", mColor);
}

}  // namespace orv
