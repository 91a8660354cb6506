#pragma once
// The atlas-reference marker of a scene object: the atlas names it has counted with the atlas
// manager, given back when the object is destroyed (RefAssetIdentify).

#include <string>

#include "engine/ui/ref_asset_identify.h"

namespace orv {

class UGUIATRefAssetIdentify : public RefAssetIdentify<UGUIATRefAssetIdentify> {
 public:
  static void Count(const std::string& atlas);
  static void Uncount(const std::string& atlas);
};

}  // namespace orv
