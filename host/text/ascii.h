#pragma once
// The small ASCII text helpers every reader of lists, side files and headers shares: trimming
// white space, case-blind equality, lower case. Bytes above 0x7F are left as they are. Any thread.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace orv::host::text {

inline bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Without the leading and trailing white space (" \t\r\n\v\f").
inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII letters compared without case (hex digests, header names, schemes).
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

inline std::string ToLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace orv::host::text
