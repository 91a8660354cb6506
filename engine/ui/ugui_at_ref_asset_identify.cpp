/*
 * Forwards the marker's counting of atlas names to the atlas manager, one step up or down per
 * call.
 */
#include "engine/ui/ugui_at_ref_asset_identify.h"

#include "engine/ui/ugui_atlas_manager.h"

namespace orv {

void UGUIATRefAssetIdentify::Count(const std::string& atlas) {
  UGUIAtlasManager::Instance().RegisterAtlasRef(atlas);
}

void UGUIATRefAssetIdentify::Uncount(const std::string& atlas) {
  UGUIAtlasManager::Instance().RemoveAtlasRef(atlas);
}

}  // namespace orv
