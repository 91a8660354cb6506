#pragma once
// Internal to host/scene and host/loop: the process-wide scene state and the life-cycle steps
// that the scene API and the frame loop share. Engine code uses the public headers instead.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "host/scene/scene_object.h"

namespace orv::host::internal {

struct PendingDestroy {
  std::shared_ptr<Object> object;
  double due = 0.0;
};

struct SceneState {
  std::string active_scene = "Main";
  // Owns the root scene objects, in sibling order.
  std::vector<std::shared_ptr<SceneObject>> roots;
  // Every component that has woken, in wake order; the loop calls them from here. Destroyed ones
  // stay until Compact (removal during a phase is deferred).
  std::vector<std::shared_ptr<Component>> behaviours;
  // The entries of `behaviours` whose type overrides the per-frame callback, in the same order
  // (kept alive by `behaviours` and compacted with it), so that the loop skips the empty
  // defaults. Each component is sorted in once, when it first wakes.
  std::vector<Component*> update_calls;
  std::vector<Component*> fixed_update_calls;
  std::vector<Component*> late_update_calls;
  std::vector<Component*> gui_calls;
  std::vector<std::shared_ptr<Component>> pending_starts;
  std::vector<PendingDestroy> pending_destroys;
  bool behaviours_dirty = false;
};

SceneState& Scene();

struct SceneOps {
  static void Awaken(Component& c);
  static void Enable(Component& c);
  static void Disable(Component& c);
  static void RunPendingStarts();
  // Recomputes activeInHierarchy for `o` and below, running wake, enable and disable steps.
  static void RefreshActive(SceneObject& o);
  static void SetInScene(SceneObject& o, bool in_scene);
  static void DestroyNow(const std::shared_ptr<Object>& o);
  static void DestroyComponentNow(Component& c);
  static void DestroyTreeNow(SceneObject& o);
  static void DetachFromParentOrRoots(SceneObject& o);
  // Records each original transform's copy in `map`.
  static std::shared_ptr<SceneObject> CloneTree(const SceneObject& src, TransformCopyMap& map);
  // Puts `t` in the place of the object's transform: parent, children and the first slot of the
  // components; the old transform is destroyed. With `adopt` the local values carry over and
  // `t` is told it took the place of a plain one; without, `t` keeps its own (a clone's).
  static void ReplaceTransform(SceneObject& o, const std::shared_ptr<Transform>& t, bool adopt);
  static std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& original,
                                                  const std::shared_ptr<Transform>& parent,
                                                  bool instantiate_in_world_space);
  static void Keep(SceneObject& o) { o.keep_across_scenes_ = true; }
  // Runs destructions due by `now` (all of them when `all`), including ones they cause.
  static void RunDestructions(double now, bool all);
  static void Compact();
  // Destroys every scene object now and clears the state.
  static void DestroyEverything();
  static SceneObject* OwnerOf(const Transform* t) { return t ? t->owner_ : nullptr; }
  static std::shared_ptr<SceneObject> NewObject(std::string name, bool in_scene);
};

// Calls one callback of a component; an exception is logged with the component and callback.
void Guarded(Component& c, const char* callback, void (Component::*fn)());
void LogCallbackException(Component& c, const char* callback);
std::string TypeName(const Component& c);

}  // namespace orv::host::internal
