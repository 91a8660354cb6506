#pragma once
// Ordinal prefix and suffix tests. On valid UTF-8 a byte-wise match is exactly a match of the
// UTF-16 units, so no conversion is made. The small ASCII helpers the readers of lists, side files
// and headers share: trimming blanks, case-blind equality, lower case. Any thread.

#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "host/text/ascii.h"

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
  // The shared ASCII helpers (host/text/ascii.h), as the engine's code calls them.
  static std::string Trim(std::string_view s) { return std::string(host::text::Trim(s)); }
  static bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return host::text::EqualsIgnoreCase(a, b);
  }
  static std::string ToLower(std::string s) { return host::text::ToLower(std::move(s)); }
  // Shortest text that reads back as the same float ("0.1", "2", "-1.5").
  static std::string FloatText(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
  }
};

}  // namespace orv
