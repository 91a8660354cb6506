#pragma once
// One emoji or icon of a rich text: what the asset preparation found for its key (atlas, sprite,
// size, alignment, offset) and, once its line is placed, its centre in the widget's local space
// (while the line is filled, `x` is its left edge). A plain value type.

#include <string>

namespace orv {

struct EmojiData {
  enum class Alignment : int { Upper = 0, Middle = 1, Lower = 2 };

  std::string assetPath;
  int assetType = 0;
  std::string atlasName;
  std::string spriteName;
  Alignment alignment = Alignment::Middle;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float offsetY = 0;
};

}  // namespace orv
