#pragma once
// The widgets of one named node inside a list cell, by kind, as UGUIItemChild caches them. A
// lookup answers a copy of the entry with `state` true, or the all-empty record. Plain values;
// main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/ui/component_type.h"
#include "host/scene/component.h"

namespace orv {

struct SVItemNodesCompInfo {
  bool state = false;
  std::shared_ptr<host::Component> comp;
  std::string type;
};

class SVItemNodes {
 public:
  std::map<CanGetCompTypes, SVItemNodesCompInfo> CompMap;

  // The entry of the kind with `state` true, or the all-empty record.
  SVItemNodesCompInfo Find(CanGetCompTypes kind) const {
    auto it = CompMap.find(kind);
    if (it == CompMap.end()) return {};
    auto found = it->second;
    found.state = true;
    return found;
  }
};

}  // namespace orv
