#include "host/ui/layout_rebuilder.h"

#include <vector>

#include "host/scene/scene_object.h"
#include "host/scene/scene_ops.h"
#include "host/ui/canvas_update_registry.h"
#include "host/ui/layout_interfaces.h"
#include "host/ui/rect_transform.h"

namespace orv::host {
namespace {

template <typename I>
std::vector<std::pair<Component*, I*>> Live(const RectTransform& rect) {
  std::vector<std::pair<Component*, I*>> out;
  const SceneObject* owner = rect.sceneObject();
  if (!owner) return out;
  for (const auto& c : owner->components()) {
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* i = dynamic_cast<I*>(c.get())) out.emplace_back(c.get(), i);
  }
  return out;
}

RectTransform* ParentRect(const RectTransform& rect) {
  return dynamic_cast<RectTransform*>(rect.parentRaw());
}

std::vector<RectTransform*> ChildRects(const RectTransform& rect) {
  std::vector<RectTransform*> out;
  for (const auto& child : rect.children())
    if (auto* rt = dynamic_cast<RectTransform*>(child->transform().get())) out.push_back(rt);
  return out;
}

using ElementStep = void (ILayoutElement::*)();
using ControlStep = void (ILayoutController::*)();

void Calculate(RectTransform& rect, ElementStep step, const char* name) {
  const auto elements = Live<ILayoutElement>(rect);
  if (elements.empty() && Live<ILayoutGroup>(rect).empty()) return;
  for (RectTransform* child : ChildRects(rect)) Calculate(*child, step, name);
  for (const auto& [c, e] : elements) {
    try {
      (e->*step)();
    } catch (...) {
      internal::LogCallbackException(*c, name);
    }
  }
}

void Control(RectTransform& rect, ControlStep step, const char* name,
             std::unordered_set<const RectTransform*>& done) {
  const auto controllers = Live<ILayoutController>(rect);
  if (controllers.empty() || !done.insert(&rect).second) return;
  const auto run = [&](bool self_controllers) {
    for (const auto& [c, controller] : controllers) {
      if ((dynamic_cast<ILayoutSelfController*>(controller) != nullptr) != self_controllers)
        continue;
      if (c->destroyed()) continue;
      try {
        (controller->*step)();
      } catch (...) {
        internal::LogCallbackException(*c, name);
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
  for (RectTransform* parent = ParentRect(*rect); parent; parent = ParentRect(*parent)) {
    if (Live<ILayoutGroup>(*parent).empty()) break;
    root = parent;
  }
  if (root == rect.get() && Live<ILayoutController>(*rect).empty()) return;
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
