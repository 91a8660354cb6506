#pragma once
// One atlas of a panel's atlas list: its name and a reference count.

#include <string>

namespace orv {

struct AtlasMapRefs {
  std::string AtlasName;
  int RefCount = 0;
};

}  // namespace orv
