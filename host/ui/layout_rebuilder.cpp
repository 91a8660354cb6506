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

std::vector<Part> LiveParts(const RectTransform& rect) {
  std::vector<Part> out;
  const SceneObject* owner = rect.sceneObject();
  if (!owner) return out;
  for (const auto& c : owner->components()) {
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    const LayoutRoles roles = LayoutRoles::Of(*c);
    if (roles.element || roles.controller) out.push_back({c.get(), roles});
  }
  return out;
}

bool HasLiveGroup(const RectTransform& rect) {
  for (const Part& p : LiveParts(rect))
    if (p.roles.group) return true;
  return false;
}

bool HasLiveController(const RectTransform& rect) {
  for (const Part& p : LiveParts(rect))
    if (p.roles.controller) return true;
  return false;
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
  const std::vector<Part> parts = LiveParts(rect);
  bool any = false;
  for (const Part& p : parts) any = any || p.roles.element || p.roles.group;
  if (!any) return;
  for (RectTransform* child : ChildRects(rect)) Calculate(*child, step, name);
  for (const Part& p : parts) {
    if (!p.roles.element || p.component->destroyed()) continue;
    try {
      (p.roles.element->*step)();
    } catch (...) {
      internal::LogCallbackException(*p.component, name);
    }
  }
}

void Control(RectTransform& rect, ControlStep step, const char* name,
             std::unordered_set<const RectTransform*>& done) {
  std::vector<Part> controllers = LiveParts(rect);
  std::erase_if(controllers, [](const Part& p) { return !p.roles.controller; });
  if (controllers.empty() || !done.insert(&rect).second) return;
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
  run(true);
  run(false);
  for (RectTransform* child : ChildRects(rect)) Control(*child, step, name, done);
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(const std::shared_ptr<RectTransform>& rect) {
  if (!Alive(rect) || !rect->sceneObject()) return;
  RectTransform* root = rect.get();
  for (RectTransform* parent = RectTransform::Of(rect->parentRaw()); parent;
       parent = RectTransform::Of(parent->parentRaw())) {
    if (!HasLiveGroup(*parent)) break;
    root = parent;
  }
  if (root == rect.get() && !HasLiveController(*rect)) return;
  CanvasUpdateRegistry::RegisterLayoutRebuild(
      std::static_pointer_cast<RectTransform>(root->shared_from_this()));
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(const std::shared_ptr<RectTransform>& rect) {
  if (!Alive(rect)) return;
  Pass pass;
  Rebuild(*rect, pass);
}

void LayoutRebuilder::Rebuild(RectTransform& root, Pass& pass) {
  Calculate(root, &ILayoutElement::CalculateLayoutInputHorizontal,
            "CalculateLayoutInputHorizontal");
  Control(root, &ILayoutController::SetLayoutHorizontal, "SetLayoutHorizontal", pass.horizontal);
  Calculate(root, &ILayoutElement::CalculateLayoutInputVertical, "CalculateLayoutInputVertical");
  Control(root, &ILayoutController::SetLayoutVertical, "SetLayoutVertical", pass.vertical);
}

}  // namespace orv::host
