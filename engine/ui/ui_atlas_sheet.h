#pragma once
// The sprite list of an atlas: a stored data asset holding one UISpriteData per sprite (name,
// rectangle in texture pixels, normalised pivot, border left, bottom, right, top in pixels). Names
// are meant to be unique; lookups act on the first entry of a name, through an index by name that
// every change keeps.
//
// Ownership: shared by the atlas component and its copies. Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/math/vector4.h"
#include "host/scene/object.h"

namespace orv {

struct UISpriteData {
  std::string sp_name;
  std::string url;
  host::Rect rect;
  host::Vector2 pivot{0.5f, 0.5f};
  host::Vector4 border;
};

class UIAtlasSheet : public host::Object {
 public:
  static std::shared_ptr<UIAtlasSheet> Create(std::string name = {});

  const std::vector<std::shared_ptr<UISpriteData>>& uiSpriteData() const { return sprites_; }

  // Appends unless an entry of that name exists (then the host log warns "already key, [ name ]").
  void ApendSpriteData(std::shared_ptr<UISpriteData> data);
  bool check(const UISpriteData& data) const { return check(data.sp_name); }
  bool check(const std::string& sp_name) const { return TryGet(sp_name) != nullptr; }
  // The first entry of the name, or the entry at the index; null when none.
  std::shared_ptr<UISpriteData> TryGet(const std::string& sp_name) const;
  std::shared_ptr<UISpriteData> TryGet(int index) const;
  std::vector<std::string> TryGetAllByString() const;
  bool RemoveSpriteData(const std::string& sp_name);
  void Clear();

 private:
  explicit UIAtlasSheet(std::string name) : Object(std::move(name)) {}
  void Reindex();

  std::vector<std::shared_ptr<UISpriteData>> sprites_;
  // Name -> index of its first entry.
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace orv
