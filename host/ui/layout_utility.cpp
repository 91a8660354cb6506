/*
 * Answers what size a rect asks for by polling the live layout elements on its object. The named
 * getters all pass a small accessor to GetLayoutProperty, which picks the winner, and the axis
 * forms choose between width and height. Nothing is cached, so each call reads the components'
 * present values.
 */
#include "host/ui/layout_utility.h"

#include <limits>

#include "host/scene/scene_object.h"
#include "host/ui/layout_roles.h"
#include "host/ui/rect_transform.h"

namespace orv::host {

float LayoutUtility::GetLayoutProperty(const RectTransform& rect, Getter property,
                                       float default_value, const ILayoutElement** source) {
  if (source) *source = nullptr;
  const SceneObject* owner = rect.sceneObject();
  if (!owner) return default_value;
  float value = default_value;
  // Starts at the lowest int so that negative priorities can win too.
  int best_priority = std::numeric_limits<int>::min();
  for (const auto& c : owner->components()) {
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    const ILayoutElement* element = LayoutRoles::Of(*c).element;
    if (!element) continue;
    const int priority = element->layoutPriority();
    if (priority < best_priority) continue;
    const float v = property(*element);
    // A negative value is skipped before best_priority is raised, so a high priority element
    // without a value does not block lower ones.
    if (v < 0) continue;
    // Example: priority 1 elements give 40 and 60, a priority 2 element gives 50. The result is 50
    // in whatever order they come; if the last gave -1 it would be 60.
    if (priority > best_priority || v > value) {
      value = v;
      best_priority = priority;
      if (source) *source = element;
    }
  }
  return value;
}

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  // Any axis other than 0 counts as vertical.
  return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

float LayoutUtility::GetMinWidth(const RectTransform& rect) {
  return GetLayoutProperty(
      rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0);
}

float LayoutUtility::GetPreferredWidth(const RectTransform& rect) {
  const float preferred = GetLayoutProperty(
      rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0);
  const float min = GetMinWidth(rect);
  // Preferred 30 with min 50 gives 50. The two may come from different elements, as each is
  // resolved by itself.
  return preferred > min ? preferred : min;
}

float LayoutUtility::GetFlexibleWidth(const RectTransform& rect) {
  return GetLayoutProperty(
      rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0);
}

float LayoutUtility::GetMinHeight(const RectTransform& rect) {
  return GetLayoutProperty(
      rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0);
}

float LayoutUtility::GetPreferredHeight(const RectTransform& rect) {
  const float preferred = GetLayoutProperty(
      rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0);
  const float min = GetMinHeight(rect);
  return preferred > min ? preferred : min;
}

float LayoutUtility::GetFlexibleHeight(const RectTransform& rect) {
  return GetLayoutProperty(
      rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}

}  // namespace orv::host
