/*
 * Supplies posed copies of a model and moves them between a live list and a cache of parked ones.
 * Take reuses a parked copy or makes a new one; the owner may then set its pose with
 * SampleAnimationForGhost and passes it to GrabRender, which makes it live and records its
 * materials. ShrinkOldGhostByCount and CacheScenode park live copies again, and DestroyScenode
 * ends everything. The live list and the render list run in the same order, oldest first, and the
 * trimming relies on that.
 */
#include "engine/models/ghost_snapshots.h"

#include <algorithm>
#include <utility>

#include "engine/effects/fx_stick_mode.h"
#include "engine/effects/particle_instance.h"
#include "engine/foundation/common_const.h"
#include "engine/models/blink_object.h"
#include "engine/models/blink_object_custom_frame.h"
#include "engine/models/blink_object_rim_light.h"
#include "engine/models/model_data.h"
#include "engine/models/model_hierarchy_manager.h"
#include "host/anim/animation.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/transform.h"

namespace orv {
namespace {

const host::Vector3 kFarPosition(-10000.0f, -10000.0f, -10000.0f);

// The modes whose effect object hangs on the model or one of its bones, so that a copy of the
// model carries it.
bool FollowsTheModel(TStickMode mode) {
  switch (mode) {
    case TStickMode::UserBone:
    case TStickMode::UserBoneNoRotation:
    case TStickMode::UserBoneFixedZeroRotation:
    case TStickMode::Follow:
    case TStickMode::PartFollow:
    case TStickMode::BoxColiderTop:
    case TStickMode::UserBoneNoFixedLocalScale:
    case TStickMode::FollowFixedLocalScale:
      return true;
    default:
      return false;
  }
}

void SetSkinnedRenderersEnabled(const GhostSnapshots::ObjectPtr& ghost, bool on) {
  if (!host::Alive(ghost)) return;
  for (const auto& r : ghost->GetComponentsInChildren<host::SkinnedMeshRenderer>(true))
    r->SetEnabled(on);
}

template <typename T>
void DestroyComponentsOf(const GhostSnapshots::ObjectPtr& copy) {
  for (const auto& c : copy->GetComponents<T>()) host::Object::DestroyImmediate(c);
}

}  // namespace

GhostSnapshots::GhostSnapshots(size_t capacity, size_t renderCapacity, bool parkFar,
                               bool copyLiveAfterPartChange)
    : park_far_(parkFar), copy_live_after_part_change_(copyLiveAfterPartChange) {
  mGhostObj.reserve(capacity);
  mGhostObjCache.reserve(capacity);
  mGhostRender.reserve(renderCapacity);
}

GhostSnapshots::ObjectPtr GhostSnapshots::Take(ModelData& model, const host::Vector3& pos,
                                               const host::Quaternion& rot, bool& carriesPose) {
  carriesPose = false;
  // A reused snapshot still shows the pose of its earlier use, so `carriesPose` stays false and
  // the caller knows that the pose has yet to be set.
  if (auto reused = TryGetGhostFromCache(model, pos, rot)) return reused;
  return InstantiateNewGhost(model, pos, rot, carriesPose);
}

GhostSnapshots::ObjectPtr GhostSnapshots::TryGetGhostFromCache(ModelData& model,
                                                               const host::Vector3& pos,
                                                               const host::Quaternion& rot) {
  if (model.HaveChangedFashion()) {
    // Parked copies show the old parts.
    DestroyCacheScenode();
    return nullptr;
  }
  if (mGhostObjCache.empty()) return nullptr;
  // The front entry leaves the cache even when its object is dead. The null result then sends Take
  // on to a new copy, so a dead entry costs one lookup and is not met again.
  ObjectPtr ghost = std::move(mGhostObjCache.front());
  mGhostObjCache.erase(mGhostObjCache.begin());
  if (!host::Alive(ghost)) return nullptr;
  ghost->transform()->SetPositionAndRotation(pos, rot);
  return ghost;
}

GhostSnapshots::ObjectPtr GhostSnapshots::InstantiateNewGhost(ModelData& model,
                                                              const host::Vector3& pos,
                                                              const host::Quaternion& rot,
                                                              bool& carriesPose) {
  carriesPose = false;
  ObjectPtr copy;
  // Starts true for the branch that copies a live snapshot: that one was stripped when it was
  // made, so its copy skips the removal below. Only GetRawScenodeCopy can turn it false, which
  // means that attachments are present and that the pose is the model's current one.
  bool clean = true;
  const bool may_copy_live = copy_live_after_part_change_ || !model.HaveChangedFashion();
  if (may_copy_live && !mGhostObj.empty() && host::Alive(mGhostObj.front())) {
    copy = host::Object::Instantiate(mGhostObj.front());
  } else {
    copy = model.GetRawScenodeCopy(clean);
    if (!host::Alive(copy)) return nullptr;
    carriesPose = !clean;
  }
  copy->transform()->SetPositionAndRotation(pos, rot);
  if (!clean) RemoveAttachedScenode(model, copy);
  ModelHierarchyManager::Instance().AddtoTempScenodeRoot(copy);
  return copy;
}

void GhostSnapshots::SampleAnimationForGhost(const ObjectPtr& ghost, const std::string& clip,
                                             float normalizedTime) {
  if (!host::Alive(ghost) || clip.empty()) return;
  auto animation = ghost->GetComponent<host::Animation>();
  if (!animation) return;
  auto state = animation->state(clip);
  if (!state) return;
  // Sample takes in only enabled states with weight, so both are set before it. Disabling the
  // state afterwards keeps the clip from playing on, and the snapshot stays frozen in that pose.
  state->SetNormalizedTime(normalizedTime);
  state->SetEnabled(true);
  state->SetWeight(1);
  animation->Sample();
  state->SetEnabled(false);
}

void GhostSnapshots::RemoveAttachedScenode(ModelData& model, const ObjectPtr& copy) {
  if (!host::Alive(copy)) return;
  DestroyComponentsOf<BlinkObject>(copy);
  DestroyComponentsOf<BlinkObjectCustomFrame>(copy);
  DestroyComponentsOf<BlinkObjectRimLight>(copy);
  // Collected once: the names are looked up in the tree as it was copied.
  const auto transforms = copy->GetComponentsInChildren<host::Transform>(true);
  // Removes one object per call. Destroying an object takes its children along, so later entries
  // of the list may be dead and are checked first. Two effects of the same name need two calls:
  // the second passes over the dead match and finds the next.
  auto destroy_first_named = [&](const std::string& name) {
    for (const auto& t : transforms) {
      if (host::Alive(t) && t->name() == name) {
        host::Object::DestroyImmediate(t->gameObject());
        return;
      }
    }
  };
  for (const auto& bone : CommonConst::ModelBindBone) destroy_first_named(bone);
  for (const auto* list :
       {&model.GetCurrentAnimList(), &model.GetStaticFxList(), &model.GetPlayOnceFxList()}) {
    for (const auto& fx : *list) {
      if (!fx || !fx->FX) continue;
      const auto stick = fx->GetStickMode();
      // Effects with other stick modes do not hang on the model, so searching for their names
      // could only hit some unrelated object of the copy.
      if (!stick || !FollowsTheModel(stick->Mode)) continue;
      destroy_first_named(fx->FX->PSName());
    }
  }
}

int GhostSnapshots::GrabRender(const ObjectPtr& ghost,
                               const std::function<void(host::Material&)>& dress) {
  mGhostObj.push_back(ghost);
  if (!host::Alive(ghost)) return 0;
  const auto renderers = ghost->GetComponentsInChildren<host::SkinnedMeshRenderer>(true);
  for (const auto& r : renderers) {
    MaterialArray materials = r->materials();
    r->SetEnabled(true);
    for (const auto& m : materials) {
      if (m) dress(*m);
    }
    // One array goes in per skinned renderer, even an empty one, so the returned count is the
    // number of arrays this snapshot takes up. ShrinkOldGhostByCount needs that same number to cut
    // the list at the right place.
    mGhostRender.push_back(std::move(materials));
  }
  return static_cast<int>(renderers.size());
}

void GhostSnapshots::Park(const ObjectPtr& ghost) {
  SetSkinnedRenderersEnabled(ghost, false);
  if (park_far_ && host::Alive(ghost)) ghost->transform()->SetLocalPosition(kFarPosition);
  mGhostObjCache.push_back(ghost);
}

void GhostSnapshots::ShrinkOldGhostByCount(int count, int perObjRenderCnt) {
  for (int i = 0; i < count && !mGhostObj.empty(); ++i) {
    Park(mGhostObj.front());
    mGhostObj.erase(mGhostObj.begin());
    // With count 2 and 3 renderers each, two snapshots are parked and the first six arrays leave
    // the list. The materials themselves are not destroyed, as the parked renderers still use
    // them.
    if (perObjRenderCnt > 0 && mGhostRender.size() >= static_cast<size_t>(perObjRenderCnt))
      mGhostRender.erase(mGhostRender.begin(), mGhostRender.begin() + perObjRenderCnt);
  }
}

void GhostSnapshots::CacheScenode() {
  // Parked from oldest to newest, and TryGetGhostFromCache takes from the front, so the snapshots
  // are reused in that same order.
  for (const auto& ghost : mGhostObj) Park(ghost);
  mGhostObj.clear();
  mGhostRender.clear();
}

void GhostSnapshots::DestroyCacheScenode() {
  for (const auto& ghost : mGhostObjCache) {
    if (host::Alive(ghost)) host::Object::Destroy(ghost);
  }
  mGhostObjCache.clear();
}

void GhostSnapshots::DestroyScenode() {
  for (const auto& ghost : mGhostObj) {
    if (host::Alive(ghost)) host::Object::Destroy(ghost);
  }
  mGhostObj.clear();
  DestroyCacheScenode();
  // The materials are destroyed separately from the objects that showed them. The check passes
  // over null entries and any that are already gone.
  for (const auto& materials : mGhostRender) {
    for (const auto& m : materials) {
      if (host::Alive(m)) host::Object::Destroy(m);
    }
  }
  mGhostRender.clear();
}

}  // namespace orv
