/*
 * Stores sprites in a list in the order they were added, with a map from name to list position
 * beside it. Lookups by name go through the map and lookups by number go straight to the list, so
 * a change to the list must leave the map's positions matching it.
 */
#include "engine/ui/ui_atlas_sheet.h"

#include <algorithm>

#include "host/log/host_log.h"

namespace orv {

std::shared_ptr<UIAtlasSheet> UIAtlasSheet::Create(std::string name) {
  return std::shared_ptr<UIAtlasSheet>(new UIAtlasSheet(std::move(name)));
}

void UIAtlasSheet::ApendSpriteData(std::shared_ptr<UISpriteData> data) {
  if (!data) return;
  if (check(*data)) {
    host::HostLog::LogWarning("already key, [ " + data->sp_name + " ]");
    return;
  }
  // The position is read before the push, while size() is still the index the new sprite will get:
  // with 3 sprites stored it is 3.
  index_.emplace(data->sp_name, sprites_.size());
  sprites_.push_back(std::move(data));
}

std::shared_ptr<UISpriteData> UIAtlasSheet::TryGet(const std::string& sp_name) const {
  auto it = index_.find(sp_name);
  return it == index_.end() ? nullptr : sprites_[it->second];
}

std::shared_ptr<UISpriteData> UIAtlasSheet::TryGet(int index) const {
  if (index < 0 || index >= static_cast<int>(sprites_.size())) return nullptr;
  return sprites_[static_cast<size_t>(index)];
}

std::vector<std::string> UIAtlasSheet::TryGetAllByString() const {
  std::vector<std::string> names;
  names.reserve(sprites_.size());
  for (const auto& d : sprites_) names.push_back(d->sp_name);
  return names;
}

bool UIAtlasSheet::RemoveSpriteData(const std::string& sp_name) {
  auto it = index_.find(sp_name);
  if (it == index_.end()) return false;
  sprites_.erase(sprites_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // The erase moved later sprites down by one, so their stored positions are stale until this
  // rebuild.
  Reindex();
  return true;
}

void UIAtlasSheet::Clear() {
  sprites_.clear();
  index_.clear();
}

void UIAtlasSheet::Reindex() {
  index_.clear();
  for (size_t i = 0; i < sprites_.size(); ++i) index_.emplace(sprites_[i]->sp_name, i);
}

}  // namespace orv
