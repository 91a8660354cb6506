#pragma once
// Rules shared by every reader of relative paths that come from outside (package reads, resource
// paths): one place that says what a parent segment is. Any thread.

#include <string_view>

namespace orv::host {

// Whether a "/"-separated path has a segment that is exactly "..".
inline bool HoldsParentSegment(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace orv::host
