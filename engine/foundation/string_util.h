#pragma once
// Ordinal prefix and suffix tests. On valid UTF-8 a byte-wise match is exactly a match of the
// UTF-16 units, so no conversion is made. The small ASCII helpers the readers of lists, side files
// and headers share: trimming blanks, case-blind equality, lower case. Any thread.

#include <algorithm>
#include <cctype>
#include <string>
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
  // Without the leading and trailing white space (" \t\r\n\v\f").
  static std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
  }
  // ASCII letters compared without case (hex digests, header names, schemes).
  static bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  }
  static std::string ToLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

 private:
  static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
};

}  // namespace orv
