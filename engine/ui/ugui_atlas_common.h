#pragma once
// The component of an atlas object: the atlas texture, its sprite list (UIAtlasSheet) and the
// atlas name, and sprites made from them by name. UGUIAtlas adds the template data and the pin.
// CacheTime -1 pins the atlas against the unloading pass; any other value leaves it releasable.
// When the component is destroyed it drops the sprite cache entries it lists and sweeps the
// assets nothing references any more (which frees the sprites GetSprite made).
//
// Ownership: the atlas object owns the component; the texture and the sheet are shared assets.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/better_list.h"
#include "engine/ui/ui_atlas_sheet.h"
#include "host/assets/asset_types.h"
#include "host/render/texture.h"
#include "host/scene/component.h"

namespace orv {

enum class AtlasAssetStatus : int { RELEASE = 0, NOMAL = 1 };

class UGUIAtlasCommon : public host::Component {
 public:
  AtlasAssetStatus atlasAssetStatu = AtlasAssetStatus::NOMAL;
  std::shared_ptr<UIAtlasSheet> atlasSheet;
  std::shared_ptr<host::Texture2D> texture;
  std::string m_AtlasPath;
  std::string m_AtlasName;
  int referenceCount = 0;
  float CacheTime = 60;
  float releaseTime = 5;
  std::vector<std::string> m_LoadedSpriteNames;

  // A new sprite of the atlas texture for every call (never cached here); null when the sheet
  // has no such name (no log) or the sprite cannot be made (logged).
  std::shared_ptr<host::Sprite> GetSprite(const std::string& spriteName) const;
  std::shared_ptr<UISpriteData> GetSpriteData(const std::string& spriteName) const;
  std::shared_ptr<UISpriteData> GetSpriteByFirstIndex() const;
  bool HasSprite(const std::string& spriteName) const;
  // Every name in sheet order, or those containing `match` when it is not empty.
  BetterList<std::string> GetListOfSprites() const { return GetListOfSprites({}); }
  BetterList<std::string> GetListOfSprites(const std::string& match) const;
  // The sheet asset's name; "" without a sheet.
  std::string AtlasSheet() const;
  void ClearAllData() {}

  void OnDestroy() override;
};

}  // namespace orv
