/*
 * Finds sprite entries by name in the atlas sheet and makes host sprites from the atlas texture.
 * GetSprite and HasSprite both go through GetSpriteData, so a missing sheet and an unknown name
 * look the same to the caller.
 */
#include "engine/ui/ugui_atlas_common.h"

#include "engine/ui/ugui_atlas_manager.h"
#include "host/assets/asset_bundle.h"
#include "host/log/host_log.h"

namespace orv {

std::shared_ptr<host::Sprite> UGUIAtlasCommon::GetSprite(const std::string& spriteName) const {
  auto data = GetSpriteData(spriteName);
  if (!data) return nullptr;
  auto sprite = host::Sprite::Create(texture, data->rect, data->pivot, 100, 0,
                                     host::SpriteMeshType::Tight, data->border);
  if (!sprite) {
    host::HostLog::LogError("UGUIAtlasCommon GetSprite result is Null!! sprite name: " +
                            spriteName);
    return nullptr;
  }
  sprite->SetName(data->sp_name);
  return sprite;
}

std::shared_ptr<UISpriteData> UGUIAtlasCommon::GetSpriteData(const std::string& spriteName) const {
  return atlasSheet ? atlasSheet->TryGet(spriteName) : nullptr;
}

std::shared_ptr<UISpriteData> UGUIAtlasCommon::GetSpriteByFirstIndex() const {
  return atlasSheet ? atlasSheet->TryGet(0) : nullptr;
}

bool UGUIAtlasCommon::HasSprite(const std::string& spriteName) const {
  return GetSpriteData(spriteName) != nullptr;
}

BetterList<std::string> UGUIAtlasCommon::GetListOfSprites(const std::string& match) const {
  BetterList<std::string> names;
  if (!atlasSheet) return names;
  for (const auto& d : atlasSheet->uiSpriteData()) {
    // A substring match that respects case: "btn" finds "btn_ok" but not "Btn".
    if (match.empty() || d->sp_name.find(match) != std::string::npos) names.Add(d->sp_name);
  }
  return names;
}

std::string UGUIAtlasCommon::AtlasSheet() const { return atlasSheet ? atlasSheet->name() : ""; }

void UGUIAtlasCommon::OnDestroy() {
  auto& manager = UGUIAtlasManager::Instance();
  // The cache holds shared pointers, so its entries go before the sweep; otherwise their sprites
  // would still be referenced. DelCacheSprite skips names that are not cached.
  for (const auto& name : m_LoadedSpriteNames) manager.DelCacheSprite(name);
  host::AssetBundle::UnloadUnusedAssets();
}

}  // namespace orv
