#pragma once
// A rich-text font of round metrics for tests, fuzzing and benchmarks. At size s: every
// character advances s/2 (s/2 + 2 in the bold styles), spans x 0 to its advance and y -s/4 to
// 3s/4; "\n" has no advance and no extent; "_" spans y -s/10 to s/10. Single characters can be
// given another advance. Each character sits in its own 1/16 cell of the texture (uvs from its
// code), "█" in the cell at (0.5, 0.5). A character must have been requested at its size and
// style before it is read, as with the host font: an unrequested read answers false.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/ui_lists/rich_text_font.h"

namespace orv::test {

class ScriptedRichTextFont : public RichTextFont {
 public:
  void RequestCharacters(std::u32string_view chars, int size, USRTFontStyle style) override {
    for (char32_t c : chars) requested_.insert({c, size, static_cast<int>(style)});
    ++requests_;
  }

  bool GetCharacterInfo(char32_t c, USRTGlyph& g, int size, USRTFontStyle style) const override {
    if (requested_.count({c, size, static_cast<int>(style)}) == 0) return false;
    const bool bold = style == USRTFontStyle::Bold || style == USRTFontStyle::BoldAndItalic;
    g = USRTGlyph{};
    auto it = advances_.find(c);
    g.advance = it != advances_.end() ? it->second : static_cast<float>(size / 2 + (bold ? 2 : 0));
    g.minX = 0;
    g.maxX = static_cast<int>(g.advance);
    g.minY = -size / 4;
    g.maxY = size * 3 / 4;
    if (c == U'\n') {
      g.advance = 0;
      g.maxX = g.minY = g.maxY = 0;
    }
    if (c == U'_') {
      g.minY = -size / 10;
      g.maxY = size / 10;
    }
    float u = static_cast<float>(c % 16) / 16, v = static_cast<float>((c / 16) % 16) / 16;
    if (c == U'\u2588') u = v = 0.5f;
    const float d = 1.0f / 16;
    g.uvTopLeft = {u, v + d};
    g.uvTopRight = {u + d, v + d};
    g.uvBottomRight = {u + d, v};
    g.uvBottomLeft = {u, v};
    return true;
  }

  std::string name() const override { return "scripted"; }

  void SetAdvance(char32_t c, float advance) { advances_[c] = advance; }
  bool Requested(char32_t c, int size, USRTFontStyle style) const {
    return requested_.count({c, size, static_cast<int>(style)}) != 0;
  }
  int requests() const { return requests_; }

 private:
  std::set<std::tuple<char32_t, int, int>> requested_;
  std::map<char32_t, float> advances_;
  int requests_ = 0;
};

}  // namespace orv::test
