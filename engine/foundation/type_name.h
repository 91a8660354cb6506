#pragma once
// Readable names of C++ types for log lines ("orv::WWWLoaderBatch" and "WWWLoaderBatch").

#include <string>
#include <string_view>

namespace orv {

template <typename T>
std::string TypeFullName() {
  std::string_view f = __PRETTY_FUNCTION__;
  const size_t start = f.find("T = ");
  if (start == std::string_view::npos) return "?";
  f.remove_prefix(start + 4);
  // GCC appends "; std::string = ..." after the argument; both compilers close with ']'.
  size_t end = 0;
  int depth = 0;
  for (; end < f.size(); ++end) {
    const char c = f[end];
    if (c == '<' || c == '(' || c == '[') ++depth;
    if (c == '>' || c == ')') --depth;
    if (depth == 0 && (c == ';' || c == ']')) break;
    if (c == ']') --depth;
  }
  return std::string(f.substr(0, end));
}

// The name without its namespaces (template arguments kept).
template <typename T>
std::string TypeShortName() {
  const std::string full = TypeFullName<T>();
  const size_t args = full.find('<');
  const size_t scope = full.rfind("::", args);
  return scope == std::string::npos ? full : full.substr(scope + 2);
}

}  // namespace orv
