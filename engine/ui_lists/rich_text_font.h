#pragma once
// The font seam of the rich text: what the layout asks of a font. A character is requested at a
// size and a style before its metrics are read; the metrics are the advance, the whole-number
// horizontal and vertical extents relative to the origin on the baseline, and the four uv
// corners in the font's texture. The host font stands behind it in the game; tests script one of
// round metrics. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "host/math/vector2.h"

namespace orv {

namespace host {
class Font;
class Material;
}  // namespace host

enum class USRTFontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct USRTGlyph {
  float advance = 0;
  int minX = 0;
  int maxX = 0;
  int minY = 0;
  int maxY = 0;
  host::Vector2 uvTopLeft;
  host::Vector2 uvTopRight;
  host::Vector2 uvBottomRight;
  host::Vector2 uvBottomLeft;
};

class RichTextFont {
 public:
  virtual ~RichTextFont() = default;
  virtual void RequestCharacters(std::u32string_view chars, int size, USRTFontStyle style) = 0;
  // False (glyph untouched) for a character not requested at that size and style.
  virtual bool GetCharacterInfo(char32_t ch, USRTGlyph& glyph, int size,
                                USRTFontStyle style) const = 0;
  virtual std::string name() const = 0;
  // The font's material (its "_MainTex" is the glyph texture); none for a font without one.
  virtual std::shared_ptr<host::Material> material() const { return nullptr; }
  // Whether this is the host font `font` (its texture-rebuilt notices are this font's).
  virtual bool IsHostFont(const host::Font& font) const { return false; }
};

}  // namespace orv
