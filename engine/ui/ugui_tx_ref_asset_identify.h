#pragma once
// The icon-reference marker of a scene object: the icon sets it has counted with the raw-texture
// registry, given back when the object is destroyed (RefAssetIdentify).

#include <string>

#include "engine/ui/ref_asset_identify.h"

namespace orv {

class UGUITXRefAssetIdentify : public RefAssetIdentify<UGUITXRefAssetIdentify> {
 public:
  static void Count(const std::string& icon_set);
  static void Uncount(const std::string& icon_set);
};

}  // namespace orv
