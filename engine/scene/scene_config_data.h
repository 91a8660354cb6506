#pragma once
// The named text assets of one scene, taken from its data bundle: "map_effect_info" (effect
// placements), "map_data" (the map file) and "map_object_data" (the static-article tree). Main
// thread only.
#include <map>
#include <memory>
#include <string>

#include "host/assets/asset_types.h"

namespace orv {

struct SceneConfigData {
  std::map<std::string, std::shared_ptr<host::TextAsset>> map_config_dic;

  // The asset under `key`, or none.
  std::shared_ptr<host::TextAsset> Find(const std::string& key) const {
    auto it = map_config_dic.find(key);
    return it == map_config_dic.end() ? nullptr : it->second;
  }
};

}  // namespace orv
