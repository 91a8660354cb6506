/*
 * Carries out the life cycle behind the scene API: waking, enabling, starting, disabling,
 * destroying and cloning. All of it works on the one SceneState from Scene(), whose `behaviours`
 * own the listed components while the per-callback lists hold raw pointers into them. Awaken comes
 * first, then Enable, which queues Start for RunPendingStarts. Destruction only marks components
 * destroyed and sets behaviours_dirty; Compact later takes them out of the lists. Callbacks may
 * change the scene while these functions run, so flags are set before a callback and read again
 * after it.
 */
#include "host/scene/scene_ops.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/log/host_log.h"
#include "host/loop/routine.h"
#include "host/loop/time.h"

namespace orv::host::internal {

// Allocated once and never deleted, so the state stays usable while other static objects are being
// destroyed at exit.
SceneState& Scene() {
  static SceneState* state = new SceneState();
  return *state;
}

std::string TypeName(const Component& c) { return FullTypeName(c); }

// Call this only from inside a catch block: the bare throw raises the current exception again to
// read its message, and with none in flight it would end the process.
void LogCallbackException(Component& c, const char* callback) {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  HostLog::LogException(TypeName(c) + "." + callback + " on '" + c.name() + "' threw: " + what);
}

// Keeps an exception from a callback inside this call, so the caller's remaining steps still run.
void Guarded(Component& c, const char* callback, void (Component::*fn)()) {
  try {
    (c.*fn)();
  } catch (...) {
    LogCallbackException(c, callback);
  }
}

namespace {

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
using CallbackAddress = void (*)(Component*);

// A component type that overrides nothing: its callbacks are the base's empty defaults.
class PlainComponent final : public Component {};

// True when the dynamic type of `c` has its own `Fn` (anywhere below Component). The compiler
// resolves the virtual call through the object's table; comparing with the base's tells an
// override from the default.
template <void (Component::*Fn)()>
bool Overrides(Component& c) {
  // Computed once for each callback, from a probe whose entry is the base's own function.
  static const CallbackAddress kDefault = [] {
    PlainComponent probe;
    return (CallbackAddress)(probe.*Fn);
  }();
  return (CallbackAddress)(c.*Fn) != kDefault;
}
#pragma GCC diagnostic pop
#else
// Without a way to read the resolved callback, every component is called.
template <void (Component::*Fn)()>
bool Overrides(Component&) {
  return true;
}
#endif

}  // namespace

// awoken_ is set before Awake runs, so a nested refresh from within Awake does not wake the
// component a second time.
void SceneOps::Awaken(Component& c) {
  c.awoken_ = true;
  if (!c.listed_) {
    c.listed_ = true;
    SceneState& s = Scene();
    s.behaviours.push_back(std::static_pointer_cast<Component>(c.shared_from_this()));
    // Only components that override a callback enter its list, so the others cost nothing per
    // frame. The pointers are raw; the shared pointer just added to `behaviours` keeps them valid.
    if (Overrides<&Component::Update>(c)) s.update_calls.push_back(&c);
    if (Overrides<&Component::FixedUpdate>(c)) s.fixed_update_calls.push_back(&c);
    if (Overrides<&Component::LateUpdate>(c)) s.late_update_calls.push_back(&c);
    if (Overrides<&Component::OnGui>(c)) s.gui_calls.push_back(&c);
  }
  Guarded(c, "Awake", &Component::Awake);
}

// live_ is set before OnEnable for the same reason as in Awaken. Start is only queued here, and
// the two flags keep a component from being queued twice or started again after a later enable.
void SceneOps::Enable(Component& c) {
  c.live_ = true;
  if (!c.started_ && !c.start_queued_) {
    c.start_queued_ = true;
    Scene().pending_starts.push_back(std::static_pointer_cast<Component>(c.shared_from_this()));
  }
  Guarded(c, "OnEnable", &Component::OnEnable);
}

void SceneOps::Disable(Component& c) {
  c.live_ = false;
  Guarded(c, "OnDisable", &Component::OnDisable);
}

void SceneOps::RunPendingStarts() {
  auto& pending = Scene().pending_starts;
  // Components enabled by a Start call join this pass.
  for (size_t i = 0; i < pending.size(); ++i) {
    // A shared copy rather than a reference: Start may enable other components, and the growing
    // vector could move its elements.
    std::shared_ptr<Component> c = pending[i];
    c->start_queued_ = false;
    if (!c->live_ || c->started_) continue;  // queued again when next enabled
    c->started_ = true;
    Guarded(*c, "Start", &Component::Start);
  }
  pending.clear();
}

// Recomputes whether the object is active in the hierarchy and, on a change, brings its components
// and then its children into line. An object with active_self_ true under an inactive parent comes
// out inactive. Call it after changing any input of that test: the parent link, in_scene_ or
// active_self_.
void SceneOps::RefreshActive(SceneObject& o) {
  SceneObject* parent = OwnerOf(o.transform_->parent_);
  const bool now =
      !o.destroyed() && o.in_scene_ && o.active_self_ && (!parent || parent->active_in_hierarchy_);
  // The children depend on this object only through this flag, so with no change here the walk can
  // stop.
  if (now == o.active_in_hierarchy_) return;
  o.active_in_hierarchy_ = now;
  const auto components = o.components_;  // callbacks may add or remove components
  for (const auto& c : components) {
    if (c->destroyed() || c->is_transform_) continue;
    if (now) {
      if (!o.active_in_hierarchy_) break;  // a callback deactivated the object again
      if (!c->awoken_) Awaken(*c);
      if (c->enabled_ && !c->live_ && !c->destroyed() && o.active_in_hierarchy_) Enable(*c);
    } else {
      if (o.active_in_hierarchy_) break;
      if (c->live_) Disable(*c);
      // Routines stop for components that were not live as well, since a disabled component may
      // still have some running.
      RoutineScheduler::StopAllOf(c.get());
    }
  }
  // A copy, because callbacks in the subtree may move or destroy children.
  const auto children = o.transform_->children_;
  for (const auto& child : children) RefreshActive(*child);
}

// Sets only the flag, throughout the subtree; RefreshActive must follow for anything to wake or
// sleep.
void SceneOps::SetInScene(SceneObject& o, bool in_scene) {
  o.in_scene_ = in_scene;
  for (const auto& child : o.transform_->children_) SetInScene(*child, in_scene);
}

// The erased entry may be the last owner of the object, so the caller must hold its own reference.
void SceneOps::DetachFromParentOrRoots(SceneObject& o) {
  Transform& t = *o.transform_;
  if (t.parent_) {
    auto& siblings = t.parent_->children_;
    std::erase_if(siblings, [&](const std::shared_ptr<SceneObject>& s) { return s.get() == &o; });
    t.parent_ = nullptr;
  } else {
    auto& roots = Scene().roots;
    std::erase_if(roots, [&](const std::shared_ptr<SceneObject>& s) { return s.get() == &o; });
  }
}

void SceneOps::DestroyComponentNow(Component& c) {
  if (c.destroyed()) return;
  if (c.is_transform_) {
    HostLog::LogError(
        "Destroying the Transform component is not permitted; destroy the scene "
        "object '" +
        c.name() + "' instead.");
    return;
  }
  // Erasing the component from its owner below may drop the last other reference, and this one
  // keeps it alive to the end of the function.
  auto keep = std::static_pointer_cast<Component>(c.shared_from_this());
  if (c.live_) Disable(c);
  RoutineScheduler::StopAllOf(&c);
  if (c.awoken_) Guarded(c, "OnDestroy", &Component::OnDestroy);
  // A second time, for routines that OnDestroy itself started.
  RoutineScheduler::StopAllOf(&c);
  c.destroyed_ = true;
  c.live_ = false;
  if (SceneObject* owner = c.owner_) {
    std::erase_if(owner->components_,
                  [&](const std::shared_ptr<Component>& x) { return x.get() == &c; });
  }
  c.owner_ = nullptr;
  c.OnObjectDestroyed();
  Scene().behaviours_dirty = true;
}

namespace {

// Lists parents before their children, and the shared pointers keep every node alive until the
// destruction is finished.
void Collect(const std::shared_ptr<SceneObject>& o,
             std::vector<std::shared_ptr<SceneObject>>& out) {
  out.push_back(o);
  for (const auto& child : o->transform()->children()) Collect(child, out);
}

}  // namespace

// Works in passes over a list fixed at the start: disable everything, call OnDestroy everywhere,
// then detach and mark. During the callbacks the tree is still linked and its nodes do not yet
// answer as destroyed, so they can still reach one another.
void SceneOps::DestroyTreeNow(SceneObject& root) {
  if (root.destroyed()) return;
  std::vector<std::shared_ptr<SceneObject>> nodes;
  Collect(std::static_pointer_cast<SceneObject>(root.shared_from_this()), nodes);
  // Every OnDisable first, then every OnDestroy, parents before children.
  for (const auto& node : nodes) {
    node->destroy_pending_ = true;
    const auto components = node->components_;
    for (const auto& c : components) {
      if (c->live_) Disable(*c);
      RoutineScheduler::StopAllOf(c.get());
    }
    node->active_in_hierarchy_ = false;  // no routine can start from OnDestroy
  }
  for (const auto& node : nodes) {
    const auto components = node->components_;
    for (const auto& c : components) {
      // A component that never woke gets no OnDestroy, and one destroyed by an earlier callback
      // does not get a second.
      if (c->awoken_ && !c->destroyed() && !c->is_transform_)
        Guarded(*c, "OnDestroy", &Component::OnDestroy);
      RoutineScheduler::StopAllOf(c.get());
    }
  }
  // Only the root needs taking out of an outside list; links within the tree are cleared in the
  // loop below.
  DetachFromParentOrRoots(root);
  for (const auto& node : nodes) {
    for (const auto& c : node->components_) {
      c->destroyed_ = true;
      c->live_ = false;
      c->owner_ = nullptr;
      c->OnObjectDestroyed();
    }
    node->destroyed_ = true;
    node->transform_->parent_ = nullptr;
    node->transform_->children_.clear();
    node->OnObjectDestroyed();
  }
  Scene().behaviours_dirty = true;
}

// Scene objects go with their whole subtree, components alone, and any other Object is just marked
// and told.
void SceneOps::DestroyNow(const std::shared_ptr<Object>& o) {
  if (!o || o->destroyed()) return;
  if (auto so = std::dynamic_pointer_cast<SceneObject>(o)) {
    DestroyTreeNow(*so);
  } else if (auto c = std::dynamic_pointer_cast<Component>(o)) {
    DestroyComponentNow(*c);
  } else {
    o->destroyed_ = true;
    o->OnObjectDestroyed();
  }
}

std::shared_ptr<SceneObject> SceneOps::NewObject(std::string name, bool in_scene) {
  // The constructor is private, which std::make_shared cannot reach, so the object is built with
  // new.
  std::shared_ptr<SceneObject> o(new SceneObject(std::move(name)));
  o->in_scene_ = in_scene;
  o->transform_ = std::make_shared<Transform>();
  o->transform_->owner_ = o.get();
  o->transform_->owner_ref_ = o;
  // The transform counts as awake from the start, so it is not passed to Awaken and does not enter
  // the call lists.
  o->transform_->awoken_ = true;
  o->components_.push_back(o->transform_);
  return o;
}

// Puts `t` in the place of the current transform. With `adopt` it takes over the local values and
// is told so through TookPlaceOfPlain; CloneTree passes false because its copy brings its own
// state. The parent's list holds scene objects, not transforms, so the sibling index needs no
// work.
void SceneOps::ReplaceTransform(SceneObject& o, const std::shared_ptr<Transform>& t, bool adopt) {
  const std::shared_ptr<Transform> old = o.transform_;
  t->owner_ = &o;
  t->owner_ref_ = std::static_pointer_cast<SceneObject>(o.shared_from_this());
  t->awoken_ = true;
  t->enabled_ = true;
  if (adopt) {
    t->local_position_ = old->local_position_;
    t->local_rotation_ = old->local_rotation_;
    t->local_scale_ = old->local_scale_;
  }
  t->parent_ = old->parent_;
  t->children_ = std::move(old->children_);
  // Children point to their parent's transform with a raw pointer, so each one has to be moved
  // over to the new transform.
  for (const auto& child : t->children_) child->transform_->parent_ = t.get();
  o.components_.front() = t;  // the transform is always the first component
  o.transform_ = t;
  old->parent_ = nullptr;
  old->children_.clear();
  old->owner_ = nullptr;
  old->destroyed_ = true;
  old->OnObjectDestroyed();
  if (adopt) t->TookPlaceOfPlain();
}

// Copies one object and, by recursion, its children, noting in `map` which new transform stands
// for which source transform. Destroyed components and children are left out.
std::shared_ptr<SceneObject> SceneOps::CloneTree(const SceneObject& src, TransformCopyMap& map) {
  // Built outside the scene, so nothing wakes until the whole tree is in place.
  auto dst = NewObject(src.Object::name(), false);
  dst->SetHideFlags(src.hideFlags());
  dst->tag_ = src.tag_;
  dst->layer_ = src.layer_;
  dst->active_self_ = src.active_self_;
  const Transform& st = *src.transform_;
  if (typeid(st) != typeid(Transform)) {
    // A kind of transform copies its own state (a rect transform's anchors and sizes).
    if (auto copy = std::dynamic_pointer_cast<Transform>(st.Clone()))
      ReplaceTransform(*dst, copy, false);
  }
  Transform& dt = *dst->transform_;
  // Entered after any replacement above, so the map names the transform the copy ends up with.
  map.Add(&st, dst->transform_);
  dt.local_position_ = st.local_position_;
  dt.local_rotation_ = st.local_rotation_;
  dt.local_scale_ = st.local_scale_;
  for (const auto& c : src.components_) {
    if (c->is_transform_ || c->destroyed()) continue;
    std::shared_ptr<Component> copy;
    try {
      copy = c->Clone();
    } catch (...) {
      LogCallbackException(*c, "Clone");
    }
    if (!copy) {
      HostLog::LogWarning("Instantiate: component " + TypeName(*c) + " on '" + src.Object::name() +
                          "' has no clone hook and no registered type; left out of the copy");
      continue;
    }
    // The copy is outside the scene and inactive, so attaching runs neither Awake nor OnEnable
    // here.
    dst->AttachComponent(copy);
  }
  for (const auto& child : st.children_) {
    if (child->destroyed()) continue;
    auto cc = CloneTree(*child, map);
    cc->transform_->parent_ = &dt;
    dt.children_.push_back(cc);
  }
  return dst;
}

namespace {

// Runs once the whole tree is cloned: a reference in the first node may point to the last one,
// which the map does not know any earlier.
void RemapTree(SceneObject& o, const TransformCopyMap& map) {
  for (const auto& c : o.components()) {
    try {
      c->RemapCopiedReferences(map);
    } catch (...) {
      LogCallbackException(*c, "RemapCopiedReferences");
    }
  }
  for (const auto& child : o.transform()->children()) RemapTree(*child, map);
}

}  // namespace

// Clones, remaps references, links the copy under its parent or the roots, fixes its pose, and
// only then wakes it. Awake therefore sees the final name, parent and position.
std::shared_ptr<SceneObject> SceneOps::Instantiate(const std::shared_ptr<SceneObject>& original,
                                                   const std::shared_ptr<Transform>& parent,
                                                   bool instantiate_in_world_space) {
  if (IsNull(original)) {
    HostLog::LogError("The object to instantiate is null.");
    return nullptr;
  }
  const Transform& ot = *original->transform();
  const Vector3 world_pos = ot.position();
  const Quaternion world_rot = ot.rotation();
  const Vector3 world_scale = ot.lossyScale();
  TransformCopyMap map;
  std::shared_ptr<SceneObject> copy = CloneTree(*original, map);
  RemapTree(*copy, map);
  // Only the root is renamed: "Crate" becomes "Crate(Clone)", while its children keep their names.
  copy->SetName(copy->name() + "(Clone)");
  Transform& ct = *copy->transform();
  bool in_scene = true;
  if (Alive(parent)) {
    SceneObject* parent_owner = OwnerOf(parent.get());
    in_scene = parent_owner && parent_owner->in_scene_;
    ct.parent_ = parent.get();
    parent->children_.push_back(copy);
  } else {
    Scene().roots.push_back(copy);
  }
  // Without a live parent, or when asked to, the copy keeps the original's world pose. Otherwise
  // the cloned local values stay and now count relative to the new parent.
  if (!Alive(parent) || instantiate_in_world_space) {
    ct.SetPosition(world_pos);
    ct.SetRotation(world_rot);
    // The local scale is the world scale divided by the parent's: 6 under a parent of 2 gives 3.
    // An axis where the parent's scale is 0 gets 0 rather than a division by zero.
    const Vector3 ps = ct.parent_ ? ct.parent_->lossyScale() : Vector3::one();
    ct.local_scale_ = {ps.x != 0 ? world_scale.x / ps.x : 0, ps.y != 0 ? world_scale.y / ps.y : 0,
                       ps.z != 0 ? world_scale.z / ps.z : 0};
  }
  ct.ParentLinkChanged();
  if (!in_scene && !parent) in_scene = true;
  // The flag has to reach the whole tree before RefreshActive, which treats objects outside the
  // scene as inactive. Under a template parent the copy stays asleep.
  SetInScene(*copy, in_scene);
  RefreshActive(*copy);
  return copy;
}

void SceneOps::RunDestructions(double now, bool all) {
  auto& pending = Scene().pending_destroys;
  // Repeats until nothing is due, because a callback run by one destruction may queue another that
  // is due at once.
  while (true) {
    std::vector<PendingDestroy> due;
    // Moves due entries to the back with both groups in queue order, so objects are destroyed in
    // the order they were queued. The small margin absorbs rounding: with now at 1.9999999995, an
    // entry due at 2.0 still counts.
    auto split = std::stable_partition(
        pending.begin(), pending.end(),
        [&](const PendingDestroy& p) { return !(all || p.due <= now + 1e-9); });
    std::move(split, pending.end(), std::back_inserter(due));
    // The due entries leave the queue before any callback runs, since callbacks may add to it.
    pending.erase(split, pending.end());
    if (due.empty()) break;
    for (const auto& p : due) DestroyNow(p.object);
  }
}

// Must not run while one of these lists is being iterated, as it erases from them. Without the
// dirty flag it costs a single test.
void SceneOps::Compact() {
  SceneState& s = Scene();
  if (!s.behaviours_dirty) return;
  s.behaviours_dirty = false;
  // The call lists first: their entries are kept alive by `behaviours`.
  const auto gone = [](const Component* c) { return c->destroyed(); };
  std::erase_if(s.update_calls, gone);
  std::erase_if(s.fixed_update_calls, gone);
  std::erase_if(s.late_update_calls, gone);
  std::erase_if(s.gui_calls, gone);
  std::erase_if(s.behaviours, [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
}

// Brings the scene state back to its beginning, kept roots included.
void SceneOps::DestroyEverything() {
  SceneState& s = Scene();
  const auto roots = s.roots;
  for (const auto& r : roots) DestroyTreeNow(*r);
  // Queued objects that are neither scene objects nor components have no place in the tree, so the
  // loop above missed them; they are destroyed now whatever their due time.
  for (const auto& p : s.pending_destroys) {
    if (p.object && !p.object->destroyed() && !std::dynamic_pointer_cast<Component>(p.object) &&
        !std::dynamic_pointer_cast<SceneObject>(p.object))
      DestroyNow(p.object);
  }
  s.roots.clear();
  s.update_calls.clear();
  s.fixed_update_calls.clear();
  s.late_update_calls.clear();
  s.gui_calls.clear();
  s.behaviours.clear();
  s.pending_starts.clear();
  s.pending_destroys.clear();
  s.behaviours_dirty = false;
  s.active_scene = "Main";
}

}  // namespace orv::host::internal
