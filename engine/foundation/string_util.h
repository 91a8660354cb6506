#pragma once
// Ordinal prefix and suffix tests. On valid UTF-8 a byte-wise match is exactly a match of the
// UTF-16 units, so no conversion is made. Any thread.

#include <string_view>

namespace orv {

class StringUtil {
 public:
  // True for an empty prefix; false when the prefix is longer than the value.
  static bool CustomStartsWith(std::string_view value, std::string_view start) {
    return start.size() <= value.size() && value.compare(0, start.size(), start) == 0;
  }
  static bool CustomEndsWith(std::string_view value, std::string_view end) {
    return end.size() <= value.size() &&
           value.compare(value.size() - end.size(), end.size(), end) == 0;
  }
};

}  // namespace orv
