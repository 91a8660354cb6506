/*
 * Backs the base template's counting with the shared raw-texture manager, pairing Cache on Count
 * with UnRegister on Uncount.
 */
#include "engine/ui/ugui_tx_ref_asset_identify.h"

#include "engine/ui/raw_texture_manager.h"

namespace orv {

void UGUITXRefAssetIdentify::Count(const std::string& icon_set) {
  RawTextureManager::Instance().Cache(icon_set);
}

void UGUITXRefAssetIdentify::Uncount(const std::string& icon_set) {
  RawTextureManager::Instance().UnRegister(icon_set);
}

}  // namespace orv
