#pragma once
// Change-detecting setters for widget properties: each stores the new value and answers true
// only when it differs from the current one, so that a caller dirties its graphic on a change
// alone. Objects compare by identity, values by equality, colours channel by channel.
#include <memory>

#include "host/math/color.h"

namespace orv {

class SetPropertyUtility {
 public:
  template <typename T>
  static bool SetClass(std::shared_ptr<T>& currentValue, std::shared_ptr<T> newValue) {
    if (currentValue == newValue) return false;
    currentValue = std::move(newValue);
    return true;
  }
  template <typename T>
  static bool SetStruct(T& currentValue, const T& newValue) {
    if (currentValue == newValue) return false;
    currentValue = newValue;
    return true;
  }
  static bool SetColor(host::Color& currentValue, const host::Color& newValue) {
    if (currentValue.r == newValue.r && currentValue.g == newValue.g &&
        currentValue.b == newValue.b && currentValue.a == newValue.a)
      return false;
    currentValue = newValue;
    return true;
  }
};

}  // namespace orv
