#pragma once
// Lays text out with a font's character info: rich tags, line breaking, best fit, truncation and
// alignment, giving one quad (TL, TR, BR, BL) per visible character. Blanks (space, tab) take
// their advance and line breaks end a line; neither gets a quad.
//
// Rich tags (with richText on): <b> </b>, <i> </i>, <size=N> </size> and <color=V> </color>
// with V an HTML colour (ColorUtility), quotes allowed. A tag shows as text when it is unknown,
// has a bad value, or is unbalanced (a closing tag that does not close the innermost open one,
// or an opening tag never closed).
//
// Lines: a line is as high as the font's line height at its largest size times the line
// spacing, the first baseline sits the line's ascent below the top. Wrapping breaks at the last
// blank that keeps the line within the width, else before the character that overflows. With
// truncation the lines that do not fit the height are dropped. Best fit takes the largest size
// between the minimum and the maximum at which the text fits; sizes set by tags stay.
// Positions are in the rect's space (the rect is -pivot * extents, extents). Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets/font.h"
#include "host/math/color.h"
#include "host/math/vector2.h"
#include "host/ui/ui_vertex.h"

namespace orv::host {

enum class TextAnchor : int {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
enum class HorizontalWrapMode : int { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int { Truncate = 0, Overflow = 1 };

struct TextGenerationSettings {
  std::shared_ptr<Font> font;
  Color color = Color::white();
  int fontSize = 14;
  float lineSpacing = 1;
  bool richText = true;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  Vector2 generationExtents;
  Vector2 pivot{0.5f, 0.5f};
};

struct UILineInfo {
  int startCharIdx = 0;  // index of the line's first character in the laid-out text
  int height = 0;
  float topY = 0;
  float width = 0;
};

class TextGenerator {
 public:
  TextGenerator() = default;

  // Lays the text out; false (nothing laid out) without a font.
  bool Populate(std::string_view text, const TextGenerationSettings& settings);
  // The widest line without wrapping, at the settings' size (no best fit).
  float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  // The height of the lines wrapped at the extents' width, untruncated, at the settings' size.
  float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

  const std::vector<UIVertex>& verts() const { return verts_; }
  const std::vector<UILineInfo>& lines() const { return lines_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // The characters that got a quad.
  int characterCountVisible() const { return static_cast<int>(verts_.size() / 4); }
  int fontSizeUsedForBestFit() const { return size_used_; }

  // One laid-out character (after tags): its code point, size (0: the base size), style and
  // colour.
  struct Glyph {
    char32_t ch = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    bool has_color = false;
    Color32 color;
  };
  // The text after its tags (exposed for tests and the fuzzer).
  static std::vector<Glyph> Parse(std::string_view text, const TextGenerationSettings& settings);

 private:
  struct Line {
    int begin = 0, end = 0;  // glyph range, the breaking blank or newline excluded
    float width = 0;
    int height = 0;
    int ascent = 0;
  };
  // Breaks `glyphs` into lines at base size `size`; `wrap_width` < 0 for no wrapping.
  std::vector<Line> Break(const std::vector<Glyph>& glyphs, Font& font, int size,
                          float wrap_width) const;
  // The lines of `text` at the settings' size, without best fit or truncation.
  std::vector<Line> Measure(std::string_view text, const TextGenerationSettings& s,
                            float wrap_width) const;
  bool Fits(const std::vector<Line>& lines, const TextGenerationSettings& s) const;
  void Request(const std::vector<Glyph>& glyphs, Font& font, int size) const;

  std::vector<UIVertex> verts_;
  std::vector<UILineInfo> lines_;
  int size_used_ = 0;
};

}  // namespace orv::host
