#pragma once
// A shared pointer to an object that lives for the process (a static single instance), so that
// Lua can hold it like any bound object: the last copy going deletes nothing.
#include <memory>

namespace orv::host::lua {

template <typename T>
std::shared_ptr<T> Unowned(T& object) {
  return std::shared_ptr<T>(&object, [](T*) {});
}

}  // namespace orv::host::lua
