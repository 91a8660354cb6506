#include "engine/ui/ugui_atlas_manager.h"

#include "engine/ui/ui_object_util.h"
#include "host/scene/scene_object.h"

namespace orv {

std::shared_ptr<UGUIAtlas> UGUIAtlasManager::GetAtlas(const std::string& atlasName) const {
  if (atlasName.empty()) return nullptr;
  auto it = _atlas.find(atlasName);
  return it == _atlas.end() ? nullptr : it->second;
}

bool UGUIAtlasManager::CheckAtlasIsHas(const std::string& atlasName) const {
  return _atlas.count(atlasName) != 0;
}

void UGUIAtlasManager::CacheAtlasList(const std::vector<std::shared_ptr<UGUIAtlas>>& atlases) {
  for (const auto& atlas : atlases) {
    if (!host::Alive(atlas) || !atlas->sceneObject()) continue;
    std::string name = WithoutClone(atlas->sceneObject()->name());
    atlas->sceneObject()->SetName(name);
    // Every atlas gets its count entry when it registers, so one that no widget ever showed goes
    // at the next unloading pass like one whose last user has gone. Without an entry the pass
    // would never see it, and an atlas loaded for a window that never used it would stay in
    // memory for the rest of the run.
    m_AtlasRefMaps.Ensure(name);
    _atlas[std::move(name)] = atlas;
  }
}

std::optional<UGUIAtlasManager::RefPairs> UGUIAtlasManager::FindNoneRefAtlas() const {
  RefPairs out;
  for (const auto& [name, count] : m_AtlasRefMaps.entries()) {
    if (count != 0) continue;
    auto it = _atlas.find(name);
    if (it == _atlas.end() || !it->second || it->second->CacheTime == -1) continue;
    out.emplace_back(name, count);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

void UGUIAtlasManager::ReleaseAtlas(const std::string& release_atlas) {
  auto it = _atlas.find(release_atlas);
  if (it == _atlas.end()) return;
  auto atlas = it->second;
  _atlas.erase(it);
  if (!atlas) return;
  if (atlas->texture) {
    host::Object::DestroyImmediate(atlas->texture);
    atlas->texture.reset();
  }
  if (host::Alive(atlas) && atlas->sceneObject())
    host::Object::DestroyImmediate(atlas->gameObject());
}

int UGUIAtlasManager::ReleaseNoneRefAtlases() {
  auto releasable = FindNoneRefAtlas();
  if (!releasable) return 0;
  for (const auto& entry : *releasable) {
    ReleaseAtlas(entry.first);
    RemoveAtlasRefMap(entry.first);
  }
  return static_cast<int>(releasable->size());
}

std::shared_ptr<host::Sprite> UGUIAtlasManager::GetCacheSprite(const std::string& sp_name) const {
  auto it = m_CacheSprites.find(sp_name);
  return it == m_CacheSprites.end() ? nullptr : it->second;
}

void UGUIAtlasManager::SetCacheSprite(const std::string& sp_name,
                                      std::shared_ptr<host::Sprite> sprite) {
  m_CacheSprites.try_emplace(sp_name, std::move(sprite));
}

void UGUIAtlasManager::DelCacheSprite(const std::string& sp_name) {
  auto it = m_CacheSprites.find(sp_name);
  if (it == m_CacheSprites.end()) return;
  if (it->second) host::Object::DestroyImmediate(it->second);
  m_CacheSprites.erase(it);
}

}  // namespace orv
