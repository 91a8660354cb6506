#pragma once
// The sizes the layout system reads off a rect: each of min, preferred and flexible per axis is
// taken from the live ILayoutElement components of the rect's object. The highest priority that
// gives a value (zero or more) wins; among elements of that priority the largest value wins; with
// no value the default applies (0). The preferred size is never below the min size. Main thread
// only.

#include "host/ui/layout_interfaces.h"

namespace orv::host {

class RectTransform;

class LayoutUtility {
 public:
  using Getter = float (*)(const ILayoutElement&);

  // axis 0 is horizontal, 1 vertical.
  static float GetMinSize(const RectTransform& rect, int axis);
  static float GetPreferredSize(const RectTransform& rect, int axis);
  static float GetFlexibleSize(const RectTransform& rect, int axis);
  static float GetMinWidth(const RectTransform& rect);
  static float GetPreferredWidth(const RectTransform& rect);
  static float GetFlexibleWidth(const RectTransform& rect);
  static float GetMinHeight(const RectTransform& rect);
  static float GetPreferredHeight(const RectTransform& rect);
  static float GetFlexibleHeight(const RectTransform& rect);

  // The rule above for one property; `source`, when given, receives the winning element (null
  // when the default applied).
  static float GetLayoutProperty(const RectTransform& rect, Getter property, float default_value,
                                 const ILayoutElement** source = nullptr);
};

}  // namespace orv::host
