#pragma once
// Static helpers of the atlas data: texture coordinates of a pixel rectangle, and one sprite entry
// as a line of text ("name;x;y;width;height;left;bottom;right;top;pivotX;pivotY\n") and back.
// The editor-only helpers answer empty values. Main thread only (the error log).

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui_atlas_sheet.h"
#include "host/assets/asset_types.h"
#include "host/math/rect.h"

namespace orv {

class UGUIAtlas;

class UGUIAtlasUtil {
 public:
  // x and width over `width`, y and height over `height`; unchanged when a size is 0.
  static host::Rect ConvertToTexCoords(const host::Rect& rect, int width, int height);
  // Numbers in their shortest round-trip form.
  static std::string GetMetaDataText(const UISpriteData& data);
  // Null, with the reason in the host log, when the line does not hold a name and ten numbers.
  static std::shared_ptr<UISpriteData> GetSpriteData(const std::string& data);

  static std::string OpenSpriteData(const std::shared_ptr<host::TextAsset>&) { return ""; }
  static std::vector<std::shared_ptr<UGUIAtlas>> GetAllAtlas() { return {}; }
  static std::shared_ptr<UGUIAtlas> GetAtalas(const std::string&) { return nullptr; }
  static std::shared_ptr<UISpriteData> GetAtalasData(const std::string&, const std::string&) {
    return nullptr;
  }
};

}  // namespace orv
