#pragma once
// The layout interfaces a component implements. The answer is worked out once per dynamic type
// and kept: within objects of one most-derived type each interface sits at the same offset from
// the Component base, so later lookups are a table read instead of a cross-cast per component
// and interface (the layout pass asks for every component of every rect it visits). Main thread
// only.

#include "host/ui/layout_interfaces.h"

namespace orv::host {

class Component;

struct LayoutRoles {
  ILayoutElement* element = nullptr;
  ILayoutController* controller = nullptr;
  bool self_controller = false;
  bool group = false;

  static LayoutRoles Of(Component& component);
  static LayoutRoles Of(const Component& component);
};

}  // namespace orv::host
