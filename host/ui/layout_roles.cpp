#include "host/ui/layout_roles.h"

#include <cstddef>
#include <typeinfo>
#include <vector>

#include "host/scene/component.h"

namespace orv::host {
namespace {

struct Offsets {
  std::ptrdiff_t element = -1;  // -1: not implemented
  std::ptrdiff_t controller = -1;
  bool self_controller = false;
  bool group = false;
};

std::ptrdiff_t OffsetOf(const void* part, const Component& c) {
  return part ? static_cast<const char*>(part) - reinterpret_cast<const char*>(&c) : -1;
}

struct Known {
  const std::type_info* type;
  Offsets offsets;
};

Offsets Work(Component& c) {
  Offsets o;
  o.element = OffsetOf(dynamic_cast<ILayoutElement*>(&c), c);
  o.controller = OffsetOf(dynamic_cast<ILayoutController*>(&c), c);
  o.self_controller = dynamic_cast<ILayoutSelfController*>(&c) != nullptr;
  o.group = dynamic_cast<ILayoutGroup*>(&c) != nullptr;
  return o;
}

// A short flat list, searched from the most recent type: a layout pass meets few component
// types, the same ones again and again. Each type is in it once.
Offsets OffsetsOf(Component& c) {
  static auto* known = new std::vector<Known>();
  const std::type_info* type = &typeid(c);
  for (auto it = known->rbegin(); it != known->rend(); ++it)
    if (it->type == type) return it->offsets;
  known->push_back({type, Work(c)});
  return known->back().offsets;
}

template <typename I>
I* At(Component& c, std::ptrdiff_t offset) {
  return offset < 0 ? nullptr : reinterpret_cast<I*>(reinterpret_cast<char*>(&c) + offset);
}

}  // namespace

LayoutRoles LayoutRoles::Of(Component& c) {
  const Offsets o = OffsetsOf(c);
  return {At<ILayoutElement>(c, o.element), At<ILayoutController>(c, o.controller),
          o.self_controller, o.group};
}

LayoutRoles LayoutRoles::Of(const Component& c) { return Of(const_cast<Component&>(c)); }

}  // namespace orv::host
