#pragma once
// AssetReferenceInfo: a plain reference record the UI resource manager fills (an atlas and the
// ids of the objects that use it). Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/scene/object.h"

namespace orv {

template <typename T>
class AssetReferenceInfo {
 public:
  std::string name;
  std::shared_ptr<T> refObject;
  std::vector<std::pair<int, std::shared_ptr<host::Object>>> m_Tuples;
  int count = 0;
  float time = 0;
};

}  // namespace orv
