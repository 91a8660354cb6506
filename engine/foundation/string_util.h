#pragma once
// Ordinal prefix and suffix tests. On valid UTF-8 a byte-wise match is exactly a match of the
// UTF-16 units, so no conversion is made. The small ASCII helpers the readers of lists, side files
// and headers share: trimming blanks, case-blind equality, lower case. Any thread.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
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
  // Length of UTF-8 text in UTF-16 units (a character beyond the basic plane counts two); a
  // malformed lead byte counts as one unit.
  static size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
      const size_t len = Utf8SequenceLength(static_cast<unsigned char>(s[i]));
      units += len == 4 ? 2 : 1;
      i += len;
    }
    return units;
  }
  // Bytes of the longest prefix that holds at most `units` UTF-16 units, never inside a character.
  static size_t Utf16PrefixBytes(std::string_view s, size_t units) {
    size_t i = 0, u = 0;
    while (i < s.size()) {
      const size_t len = Utf8SequenceLength(static_cast<unsigned char>(s[i]));
      const size_t w = len == 4 ? 2 : 1;
      if (u + w > units || i + len > s.size()) break;
      u += w;
      i += len;
    }
    return i;
  }
  // A decimal 32-bit integer with optional blanks around it and an optional sign; nothing when
  // the text is not one or does not fit.
  static std::optional<int32_t> ParseInt32(std::string_view s) {
    s = host::text::Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
  }
  // As ParseInt32; throws std::invalid_argument naming the text when it is not one.
  static int32_t ToInt32(std::string_view s) {
    if (auto v = ParseInt32(s)) return *v;
    throw std::invalid_argument("not a 32-bit integer: \"" + std::string(s) + "\"");
  }
  // Shortest text that reads back as the same float ("0.1", "2", "-1.5").
  static std::string FloatText(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
  }

 private:
  static size_t Utf8SequenceLength(unsigned char c) {
    return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  }
};

}  // namespace orv
