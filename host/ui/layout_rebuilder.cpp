/*
 * Turns a changed rect into a rebuild of its layout root. Marking climbs through the parents to
 * find that root and queues it; rebuilding walks down from it, gathering each rect's live parts
 * and calling them through member pointers, so one pair of walkers serves both axes. The Pass
 * holds the rects already controlled and is shared by the roots rebuilt with it. Exceptions from a
 * callback are logged per component and do not stop the walk.
 */
#include "host/ui/layout_rebuilder.h"

#include <vector>

#include "host/scene/scene_object.h"
#include "host/scene/scene_ops.h"
#include "host/ui/canvas_update_registry.h"
#include "host/ui/layout_interfaces.h"
#include "host/ui/layout_roles.h"
#include "host/ui/rect_transform.h"

namespace orv::host {
namespace {

// The live components of a rect that play a part in layout.
struct Part {
  Component* component;
  LayoutRoles roles;
};

// The parts of one rect: a few inline, more on the heap (a rect rarely has more than a handful
// of components, so the pass does not allocate for them).
class PartList {
 public:
  void push_back(const Part& p) {
    if (size_ < kInline) {
      inline_[size_++] = p;
      return;
    }
    // The ninth part moves the first eight to the heap, so that iteration always sees one
    // contiguous array.
    if (more_.empty()) more_.assign(inline_, inline_ + kInline);
    more_.push_back(p);
    ++size_;
  }
  // Must switch at the same size as push_back: 8 parts are still inline, 9 are on the heap.
  const Part* begin() const { return size_ <= kInline ? inline_ : more_.data(); }
  const Part* end() const { return begin() + size_; }
  bool empty() const { return size_ == 0; }

 private:
  static constexpr size_t kInline = 8;
  Part inline_[kInline];
  size_t size_ = 0;
  std::vector<Part> more_;
};

// The live parts of `rect` that `keep` accepts (by their roles).
template <typename Keep>
PartList LiveParts(const RectTransform& rect, Keep keep) {
  PartList out;
  const SceneObject* owner = rect.sceneObject();
  if (!owner) return out;
  for (const auto& c : owner->components()) {
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    const LayoutRoles roles = LayoutRoles::Of(*c);
    // The list keeps raw pointers and owns nothing, so it is for use within one step and not for
    // storing.
    if ((roles.element || roles.controller) && keep(roles)) out.push_back({c.get(), roles});
  }
  return out;
}

PartList LiveParts(const RectTransform& rect) {
  return LiveParts(rect, [](const LayoutRoles&) { return true; });
}

// Whether `rect` has a live part that `test` accepts.
template <typename Test>
bool HasLive(const RectTransform& rect, Test test) {
  const SceneObject* owner = rect.sceneObject();
  if (!owner) return false;
  for (const auto& c : owner->components()) {
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    const LayoutRoles roles = LayoutRoles::Of(*c);
    if ((roles.element || roles.controller) && test(roles)) return true;
  }
  return false;
}

bool HasLiveGroup(const RectTransform& rect) {
  return HasLive(rect, [](const LayoutRoles& r) { return r.group; });
}

bool HasLiveController(const RectTransform& rect) {
  return HasLive(rect, [](const LayoutRoles& r) { return r.controller != nullptr; });
}

std::vector<RectTransform*> ChildRects(const RectTransform& rect) {
  std::vector<RectTransform*> out;
  for (const auto& child : rect.children())
    if (auto* rt = RectTransform::Of(child->transform().get())) out.push_back(rt);
  return out;
}

using ElementStep = void (ILayoutElement::*)();
using ControlStep = void (ILayoutController::*)();

void Calculate(RectTransform& rect, ElementStep step, const char* name) {
  const PartList parts = LiveParts(rect);
  bool any = false;
  for (const Part& p : parts) any = any || p.roles.element || p.roles.group;
  // A rect with neither an element nor a group ends the descent, so elements deeper down get no
  // input call from this root.
  if (!any) return;
  // Children go first because a parent's input may be summed from its children's sizes.
  for (RectTransform* child : ChildRects(rect)) Calculate(*child, step, name);
  for (const Part& p : parts) {
    // Checked again since a callback run after the list was built may have destroyed the
    // component.
    if (!p.roles.element || p.component->destroyed()) continue;
    try {
      (p.roles.element->*step)();
    } catch (...) {
      internal::LogCallbackException(*p.component, name);
    }
  }
}

void Control(RectTransform& rect, ControlStep step, const char* name,
             PointerSet& done) {
  const PartList controllers =
      LiveParts(rect, [](const LayoutRoles& r) { return r.controller != nullptr; });
  // A rect already in the set is left together with its subtree, which the earlier visit has
  // walked.
  if (controllers.empty() || !done.Add(&rect)) return;
  const auto run = [&](bool self_controllers) {
    for (const Part& p : controllers) {
      if (p.roles.self_controller != self_controllers || p.component->destroyed()) continue;
      try {
        (p.roles.controller->*step)();
      } catch (...) {
        internal::LogCallbackException(*p.component, name);
      }
    }
  };
  // Self controllers settle the rect's own size before the others place children inside it.
  run(true);
  run(false);
  for (RectTransform* child : ChildRects(rect)) Control(*child, step, name, done);
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(const std::shared_ptr<RectTransform>& rect) {
  if (!Alive(rect) || !rect->sceneObject()) return;
  RectTransform* root = rect.get();
  // Climbs while each parent has a live group. With groups on A and B, in the chain plain P, A, B,
  // rect, the root ends up as A; a group above P is not reached.
  for (RectTransform* parent = RectTransform::Of(rect->parentRaw()); parent;
       parent = RectTransform::Of(parent->parentRaw())) {
    if (!HasLiveGroup(*parent)) break;
    root = parent;
  }
  // With no group directly above and no controller of its own, a rebuild would have nothing to
  // set.
  if (root == rect.get() && !HasLiveController(*rect)) return;
  CanvasUpdateRegistry::RegisterLayoutRebuild(
      std::static_pointer_cast<RectTransform>(root->shared_from_this()));
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(const std::shared_ptr<RectTransform>& rect) {
  if (!Alive(rect)) return;
  // A fresh Pass, so rects handled in some other pass are not skipped here.
  Pass pass;
  Rebuild(*rect, pass);
}

void LayoutRebuilder::Rebuild(RectTransform& root, Pass& pass) {
  Calculate(root, &ILayoutElement::CalculateLayoutInputHorizontal,
            "CalculateLayoutInputHorizontal");
  // Widths are set in the whole tree before any vertical input is read, since a height may depend
  // on the final width, as with wrapped text. Swapping the steps would compute heights from old
  // widths.
  Control(root, &ILayoutController::SetLayoutHorizontal, "SetLayoutHorizontal", pass.horizontal);
  Calculate(root, &ILayoutElement::CalculateLayoutInputVertical, "CalculateLayoutInputVertical");
  Control(root, &ILayoutController::SetLayoutVertical, "SetLayoutVertical", pass.vertical);
}

}  // namespace orv::host
