#pragma once
// Getter and setter of a static variable for ClassBuilder::StaticProperty:
//   .StaticProperty<&StaticGet<&Foo::count>, &StaticSet<&Foo::count>>("count")

#include <type_traits>
#include <utility>

namespace orv::host::lua {

template <auto* P>
auto StaticGet() {
  return *P;
}
template <auto* P>
void StaticSet(std::remove_cvref_t<decltype(*P)> v) {
  *P = std::move(v);
}

}  // namespace orv::host::lua
