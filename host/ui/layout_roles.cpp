#include "host/ui/layout_roles.h"

#include <cstddef>
#include <typeinfo>
#include <unordered_map>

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

const Offsets& OffsetsOf(Component& c) {
  static auto* cache = new std::unordered_map<const std::type_info*, Offsets>();
  const std::type_info* type = &typeid(c);
  auto it = cache->find(type);
  if (it != cache->end()) return it->second;
  Offsets o;
  o.element = OffsetOf(dynamic_cast<ILayoutElement*>(&c), c);
  o.controller = OffsetOf(dynamic_cast<ILayoutController*>(&c), c);
  o.self_controller = dynamic_cast<ILayoutSelfController*>(&c) != nullptr;
  o.group = dynamic_cast<ILayoutGroup*>(&c) != nullptr;
  return cache->emplace(type, o).first->second;
}

template <typename I>
I* At(Component& c, std::ptrdiff_t offset) {
  return offset < 0 ? nullptr : reinterpret_cast<I*>(reinterpret_cast<char*>(&c) + offset);
}

}  // namespace

LayoutRoles LayoutRoles::Of(Component& c) {
  const Offsets& o = OffsetsOf(c);
  return {At<ILayoutElement>(c, o.element), At<ILayoutController>(c, o.controller),
          o.self_controller, o.group};
}

LayoutRoles LayoutRoles::Of(const Component& c) { return Of(const_cast<Component&>(c)); }

}  // namespace orv::host
