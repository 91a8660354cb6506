#pragma once
// GhostSnapshots: the snapshot objects of the afterimage components (MotionGhost2, SkillGhost):
// copies of a model's scene object, posed once, made transparent and kept for reuse. Live
// snapshots are shown, oldest first; parked ones wait under the temporary root, their skinned
// renderers off, until they are taken again, the model changes parts, or the owner goes.
//
// Where a snapshot comes from, in order: a parked one (none after a part change of the model,
// which destroys them all); a copy of the oldest live one (it carries no attachments any more);
// a raw copy of the model's object, stripped of its attachments unless it is a clean copy of the
// template. Every new copy goes under the temporary root.
//
// Ownership: the owning component owns every snapshot and every material taken from them.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/render/material.h"
#include "host/scene/scene_object.h"

namespace orv {

class ModelData;

class GhostSnapshots {
 public:
  using ObjectPtr = std::shared_ptr<host::SceneObject>;
  using MaterialArray = std::vector<std::shared_ptr<host::Material>>;

  // `parkFar`: parked snapshots also move to the far parking position. `copyLiveAfterPartChange`:
  // a live snapshot may be copied after the model changed parts.
  GhostSnapshots(size_t capacity, size_t renderCapacity, bool parkFar,
                 bool copyLiveAfterPartChange);
  GhostSnapshots(const GhostSnapshots&) = delete;
  GhostSnapshots& operator=(const GhostSnapshots&) = delete;

  // A snapshot at the position and rotation: reused, else newly copied; none when the model has
  // nothing to copy. `carriesPose` tells a raw copy of the model's live object, which already
  // shows the current pose.
  ObjectPtr Take(ModelData& model, const host::Vector3& pos, const host::Quaternion& rot,
                 bool& carriesPose);
  ObjectPtr TryGetGhostFromCache(ModelData& model, const host::Vector3& pos,
                                 const host::Quaternion& rot);
  ObjectPtr InstantiateNewGhost(ModelData& model, const host::Vector3& pos,
                                const host::Quaternion& rot, bool& carriesPose);

  // Sets the clip's normalised time, samples once at weight 1 and disables the state again; a
  // snapshot without the animation or the clip stays as it is.
  static void SampleAnimationForGhost(const ObjectPtr& ghost, const std::string& clip,
                                      float normalizedTime);
  // Destroys at once the bound "wing" and "pf" objects, the blink components, and the objects of
  // the model's effects that follow its bones (by stick mode).
  static void RemoveAttachedScenode(ModelData& model, const ObjectPtr& copy);

  // Appends the snapshot to the live list and makes it a ghost: each skinned renderer is enabled
  // and its material instances, dressed by `dress`, are appended to the render list. Returns the
  // number of skinned renderers.
  int GrabRender(const ObjectPtr& ghost, const std::function<void(host::Material&)>& dress);

  // The oldest `count` live snapshots to the cache, with `perObjRenderCnt` material arrays each
  // taken from the front of the render list when there are that many.
  void ShrinkOldGhostByCount(int count, int perObjRenderCnt);
  // Every live snapshot to the cache; the live and render lists emptied.
  void CacheScenode();
  void DestroyCacheScenode();
  // Every live and parked snapshot and every material of the render list.
  void DestroyScenode();

  const std::vector<ObjectPtr>& live() const { return mGhostObj; }
  const std::vector<ObjectPtr>& cache() const { return mGhostObjCache; }
  const std::vector<MaterialArray>& renders() const { return mGhostRender; }

 private:
  void Park(const ObjectPtr& ghost);

  std::vector<ObjectPtr> mGhostObj;
  std::vector<ObjectPtr> mGhostObjCache;
  std::vector<MaterialArray> mGhostRender;
  bool park_far_;
  bool copy_live_after_part_change_;
};

}  // namespace orv
