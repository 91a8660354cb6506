#pragma once
// Change-detecting setters: they store the new value and answer true only when it differs.

#include <memory>

namespace orv::Engine::Utils {

class PropertyUtility {
 public:
  // Colours of four float components (`r`, `g`, `b`, `a`), compared exactly.
  template <typename Color>
  static bool SetColor(Color& curValue, const Color& newValue) {
    if (curValue.r == newValue.r && curValue.g == newValue.g && curValue.b == newValue.b &&
        curValue.a == newValue.a) {
      return false;
    }
    curValue = newValue;
    return true;
  }

  // Shared objects: unchanged when both are missing, the same object, or equal by the type's own
  // equality (when it has one).
  template <typename T>
  static bool SetClass(std::shared_ptr<T>& curValue, const std::shared_ptr<T>& newValue) {
    if (curValue == newValue) return false;
    if constexpr (requires(const T& a, const T& b) { a == b; }) {
      if (curValue && newValue && *curValue == *newValue) return false;
    }
    curValue = newValue;
    return true;
  }
};

}  // namespace orv::Engine::Utils
