#pragma once
// The loaded atlases by name, a count per atlas name of the live scene objects that show one of
// its sprites (kept by their UGUIATRefAssetIdentify markers), and a sprite cache. Nothing is freed
// when a count reaches 0: the UI unloading pass releases every registered atlas whose count is 0
// and that is not pinned (CacheTime -1). Registering an atlas gives it a count entry of 0, so an
// atlas that no object ever showed is released too.
//
// Single instance, created on first use. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/ui/atlas_map_refs.h"
#include "engine/ui/key_counts.h"
#include "engine/ui/ugui_atlas.h"
#include "host/assets/asset_types.h"

namespace orv {

class UGUISprite;

class UGUIAtlasManager : public Singleton<UGUIAtlasManager> {
 public:
  using RefPairs = std::vector<std::pair<std::string, int>>;

  // Null for an empty or unregistered name.
  std::shared_ptr<UGUIAtlas> GetAtlas(const std::string& atlasName) const;
  bool CheckAtlasIsHas(const std::string& atlasName) const;
  const std::unordered_map<std::string, std::shared_ptr<UGUIAtlas>>& Atlass() const {
    return _atlas;
  }
  // Registers each atlas under its object's name less "(Clone)", replacing (not destroying) an
  // atlas of the same name; a new name gets a count of 0, an existing count stays.
  void CacheAtlasList(const std::vector<std::shared_ptr<UGUIAtlas>>& atlases);

  void RegisterAtlasRef(const std::string& atlas) { m_AtlasRefMaps.Up(atlas); }
  // Only when the entry exists.
  void RemoveAtlasRef(const std::string& atlas) { m_AtlasRefMaps.Down(atlas); }
  // -1 when there is no entry (tests and diagnostics).
  int RefCount(const std::string& atlas) const { return m_AtlasRefMaps.Get(atlas); }

  // (name, count) of every releasable atlas: count 0, registered, not pinned; none when empty.
  std::optional<RefPairs> FindNoneRefAtlas() const;
  // Unregisters the atlas, destroys its texture and then its object, both at once.
  void ReleaseAtlas(const std::string& release_atlas);
  void RemoveAtlasRefMap(const std::string& rm_key) { m_AtlasRefMaps.Erase(rm_key); }
  // The atlas step of the UI unloading pass: releases every releasable atlas and drops its count
  // entry. Returns how many went.
  int ReleaseNoneRefAtlases();

  std::shared_ptr<host::Sprite> GetCacheSprite(const std::string& sp_name) const;
  // Adds only when absent.
  void SetCacheSprite(const std::string& sp_name, std::shared_ptr<host::Sprite> sprite);
  // Destroys the cached sprite and drops the entry.
  void DelCacheSprite(const std::string& sp_name);

  void SetAtlasRefCountByPanel(const std::vector<AtlasMapRefs>&) {}
  void RelievePanelAtlas(const std::vector<AtlasMapRefs>&) {}
  void TryUnloadSpriteRef(const std::shared_ptr<UGUISprite>&) {}
  void RegisterSpriteLoading(const std::shared_ptr<UGUISprite>&, const std::string&) {}
  int FindUGUISpRefObject(int) const { return -1; }

 private:
  std::unordered_map<std::string, std::shared_ptr<UGUIAtlas>> _atlas;
  KeyCounts m_AtlasRefMaps;
  std::vector<std::pair<std::weak_ptr<UGUISprite>, std::vector<std::string>>> m_UGUISpriteRefAtlas;
  std::unordered_map<std::string, std::shared_ptr<host::Sprite>> m_CacheSprites;
};

}  // namespace orv
