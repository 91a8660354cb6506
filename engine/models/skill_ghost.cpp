/*
 * Leaves a row of copies of a model along its facing and fades them out. SetArg supplies the model
 * and timings and has to come before Open, which records the starting pose; Update then makes
 * copies, fades them and closes the effect by its own clock. The copies belong to mSnapshots,
 * which Close parks for reuse and OnDestroy destroys.
 */
#include "engine/models/skill_ghost.h"

#include <exception>

#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"

namespace orv {

SkillGhost::SkillGhost() : mSnapshots(3, 6, false, true) {}

void SkillGhost::Awake() {
  // Stays enabled if Open ran before Awake.
  if (!mOpen) SetEnabled(false);
}

void SkillGhost::SetArg(const std::shared_ptr<ModelData>& m, float alpha, int maxCount,
                        float lifeTime, float fadeOutTime, float intervalTime, float intervalDis) {
  mModel = m;
  mAlpha = alpha;
  mMaxCntGhostObj = maxCount;
  mLifeTime = lifeTime;
  mFadeOutTime = fadeOutTime;
  mCreateIntervalTime = intervalTime;
  mDeltaDis = intervalDis;
  // 1 / (fadeOutTime / dt), without dividing by a zero fade time from the scripts.
  mFadeOutDeltaAlpha = fadeOutTime > 0 ? host::Time::deltaTime() / fadeOutTime : 1.0f;
}

void SkillGhost::Open() {
  // Parks copies left from an earlier run before new ones are made.
  mSnapshots.CacheScenode();
  if (mModel.expired()) {
    Close();
    return;
  }
  SetEnabled(true);
  mCurIndex = 0;
  mOpen = true;
  mCurLifeTime = 0;
  InitSomeArg();
}

void SkillGhost::InitSomeArg() {
  auto model = mModel.lock();
  if (!model) return;
  mAniName = model->GetCurrentAnimationName();
  auto obj = model->GetInstanceObj();
  if (!obj) return;
  // The facing on the ground: the view's tilt taken off while reading it.
  const auto& t = obj->transform();
  const float tilt = ModelData::GetAdjustAngleFor2D();
  t->Rotate(host::Vector3::right(), -tilt, host::Space::World);
  mRawForward = t->forward();
  t->Rotate(host::Vector3::right(), tilt, host::Space::World);
  // Read after the tilt is put back, so the copies lean like the model while their offset follows
  // the untilted facing.
  mRawPosition = t->position();
  mRawRotation = t->rotation();
}

void SkillGhost::Close() {
  mOpen = false;
  SetEnabled(false);
  mModel.reset();
  mAniName.clear();
  mSnapshots.CacheScenode();
}

void SkillGhost::OnDestroy() {
  mModel.reset();
  mAniName.clear();
  mSnapshots.DestroyScenode();
}

void SkillGhost::Update() {
  if (!mOpen) return;
  mCurLifeTime += host::Time::deltaTime();
  // At most one copy is made per frame. An interval of 0.2 s makes them due at 0, 0.2 and 0.4 s.
  if (mCurIndex < mMaxCntGhostObj &&
      mCurLifeTime >= static_cast<float>(mCurIndex) * mCreateIntervalTime)
    CreateOneGhostObject();
  if (mCurLifeTime >= mLifeTime) {
    Close();
  } else if (mCurLifeTime >= mLifeTime - mFadeOutTime) {
    FadeGhosts();
  }
}

void SkillGhost::CreateOneGhostObject() {
  auto model = mModel.lock();
  if (!model || !model->GetInstanceObj() || mAniName.empty()) return;
  // Counted before the snapshot is taken, so a failed one still uses up its place.
  ++mCurIndex;
  const host::Vector3 offset = mRawForward * (mDeltaDis * static_cast<float>(mCurIndex));
  bool carries_pose = false;
  auto ghost = mSnapshots.Take(*model, mRawPosition + offset, mRawRotation, carries_pose);
  if (!ghost) return;
  // With three copies the fractions are 1/5, 2/5 and 3/5.
  GhostSnapshots::SampleAnimationForGhost(
      ghost, mAniName, static_cast<float>(mCurIndex) / static_cast<float>(mMaxCntGhostObj + 2));
  mSnapshots.GrabRender(ghost, [this](host::Material& m) { DressMaterial(m); });
}

void SkillGhost::DressMaterial(host::Material& m) const {
  if (auto* shaders = ShaderManager::GetInstance())
    m.SetShader(shaders->GetTransparentVersion(m.shader()));
  host::Color c = m.GetColor("_Color");
  c.a = mAlpha;
  m.SetColor("_Color", c);
  if (m.HasProperty("_intensity")) m.SetFloat("_intensity", 1);
}

void SkillGhost::FadeGhosts() {
  for (const auto& materials : mSnapshots.renders()) {
    for (const auto& m : materials) {
      if (!host::Alive(m)) continue;
      // Caught per material, so one failure does not stop the others from fading.
      try {
        host::Color c = m->GetColor("_Color");
        c.a -= mFadeOutDeltaAlpha;
        m->SetColor("_Color", c);
      } catch (const std::exception& e) {
        QLog::LogError("SkillGhost Update Exception: {0}", e.what());
      }
    }
  }
}

}  // namespace orv
