// Glyph fallback: characters a font lacks come from the system's fallback faces, share the font's
// texture, and lay out with the metrics of the glyphs drawn.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/assets/font.h"
#include "host/log/host_log.h"
#include "host/ui/text_generator.h"

namespace orv::host {
namespace {

constexpr const char* kCjkFile = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CharacterInfo Info(Font& f, char32_t ch, int size, FontStyle style = FontStyle::Normal) {
  f.RequestCharacters(std::u32string_view(&ch, 1), size, style);
  CharacterInfo info;
  EXPECT_TRUE(f.GetCharacterInfo(ch, info, size, style));
  return info;
}

// The summed coverage inside the glyph's rectangle of the font texture.
int Ink(const Font& f, const CharacterInfo& c) {
  const auto& tex = *f.texture();
  const int x0 = static_cast<int>(c.uvBottomLeft.x * tex.width() + 0.5f);
  const int x1 = static_cast<int>(c.uvTopRight.x * tex.width() + 0.5f);
  const int y0 = static_cast<int>(c.uvBottomLeft.y * tex.height() + 0.5f);
  const int y1 = static_cast<int>(c.uvTopRight.y * tex.height() + 0.5f);
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ink += tex.GetPixel(x, y).a;
  return ink;
}

class TextFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Bytes(kCjkFile).empty()) GTEST_SKIP() << "no CJK fallback font on this machine";
    font_ = Font::GetBuiltin("Arial.ttf");
    ASSERT_TRUE(font_);
  }
  void TearDown() override { Font::SetFallbackFontFiles(defaults_); }

  std::vector<std::string> defaults_ = Font::FallbackFontFiles();
  std::shared_ptr<Font> font_;
};

TEST_F(TextFallbackTest, MixedScriptsResolveToGlyphsWithInkAndOneLineOfTheirMetrics) {
  const std::string text = "中文Ab12，。!?";
  const std::u32string chars = Font::DecodeUtf8(text);
  constexpr int kSize = 20;
  float sum = 0;
  std::vector<CharacterInfo> infos;
  for (char32_t ch : chars) {
    EXPECT_TRUE(font_->HasCharacter(ch)) << static_cast<int>(ch);
    infos.push_back(Info(*font_, ch, kSize));
    sum += static_cast<float>(infos.back().advance);
  }
  font_->UpdateGlyphBitmaps();
  for (size_t i = 0; i < chars.size(); ++i)
    EXPECT_GT(Ink(*font_, infos[i]), 0) << "no ink for U+" << static_cast<int>(chars[i]);
  // The ideographs are the fallback face's full-width glyphs (one em), not DejaVu's box (0.6 em).
  EXPECT_EQ(infos[0].advance, kSize);
  EXPECT_EQ(infos[1].advance, kSize);
  EXPECT_GT(infos[0].glyphHeight(), kSize / 2);

  TextGenerationSettings s;
  s.font = font_;
  s.fontSize = kSize;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.generationExtents = {1000, 100};
  s.pivot = {0, 1};
  TextGenerator gen;
  ASSERT_TRUE(gen.Populate(text, s));
  ASSERT_EQ(gen.lineCount(), 1);
  EXPECT_FLOAT_EQ(gen.lines()[0].width, sum);
  EXPECT_EQ(gen.lines()[0].height, font_->LineHeight(kSize));
  ASSERT_EQ(gen.characterCountVisible(), static_cast<int>(chars.size()));
  // Every quad sits on one baseline, its left edge at the pen plus its bearing, and inside the
  // line box of the font's own ascent and descent.
  const float baseline = -static_cast<float>(font_->Ascent(kSize));
  float pen = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const auto& tl = gen.verts()[i * 4];
    const auto& br = gen.verts()[i * 4 + 2];
    EXPECT_FLOAT_EQ(tl.position.x, pen + infos[i].minX) << i;
    EXPECT_FLOAT_EQ(tl.position.y, baseline + infos[i].maxY) << i;
    EXPECT_FLOAT_EQ(br.position.y, baseline + infos[i].minY) << i;
    EXPECT_LE(infos[i].maxY, font_->Ascent(kSize)) << i;
    EXPECT_LE(-infos[i].minY, font_->Descent(kSize)) << i;
    pen += static_cast<float>(infos[i].advance);
  }
}

TEST_F(TextFallbackTest, WrappingAndBestFitMeasureTheFallbackGlyphs) {
  TextGenerationSettings s;
  s.font = font_;
  s.fontSize = 20;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.generationExtents = {50, 200};
  TextGenerator gen;
  // Two 20 px ideographs fit 50 px, three do not (DejaVu's 12 px boxes would fit four).
  ASSERT_TRUE(gen.Populate("中文中文中文", s));
  EXPECT_EQ(gen.lineCount(), 3);

  // Ten ideographs in 100 x 30: the largest size is 10 (10 x 10 px wide).
  s.resizeTextForBestFit = true;
  s.resizeTextMinSize = 1;
  s.resizeTextMaxSize = 40;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Truncate;
  s.generationExtents = {100, 30};
  ASSERT_TRUE(gen.Populate("中文中文中文中文中文", s));
  EXPECT_EQ(gen.fontSizeUsedForBestFit(), 10);
}

TEST_F(TextFallbackTest, BoldFallsBackToASynthesisedBoldAndSharesTheTexture) {
  auto font = Font::Create("copy", Bytes(ORV_FONT_FILE));
  ASSERT_TRUE(font);
  int rebuilt = 0;
  const int id = Font::AddTextureRebuiltListener([&](Font& f) { rebuilt += &f == font.get(); });
  const CharacterInfo regular = Info(*font, U'中', 24);
  const CharacterInfo bold = Info(*font, U'中', 24, FontStyle::Bold);
  EXPECT_GE(bold.advance, regular.advance);
  EXPECT_GT(bold.glyphWidth(), regular.glyphWidth());
  // Enough ideographs to outgrow the first texture: the notice goes out for the fallback glyphs.
  std::u32string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) many.push_back(c);
  font->RequestCharacters(many, 24, FontStyle::Normal);
  Font::RemoveTextureRebuiltListener(id);
  EXPECT_GT(rebuilt, 0);
  EXPECT_GT(font->texture()->width() * font->texture()->height(), 256 * 256);
  font->UpdateGlyphBitmaps();
  EXPECT_GT(Ink(*font, Info(*font, U'中', 24)), 0);
}

TEST_F(TextFallbackTest, ABundleFontComesBeforeTheSystemList) {
  // A font shipped with its own CJK face: its ideographs are its own, and the Latin it lacks
  // falls back to the system list (DejaVu).
  auto cjk = Font::Create("bundle_cjk", Bytes(kCjkFile));
  ASSERT_TRUE(cjk);
  auto dejavu = Font::Create("dejavu", Bytes(ORV_FONT_FILE));
  ASSERT_TRUE(dejavu);
  const CharacterInfo a = Info(*cjk, U'A', 20), expected_a = Info(*dejavu, U'A', 20);
  EXPECT_EQ(a.advance, expected_a.advance);
  EXPECT_EQ(a.maxY, expected_a.maxY);
  EXPECT_EQ(Info(*cjk, U'中', 20).advance, 20);
  // Its line metrics are its own face's, not DejaVu's.
  EXPECT_NE(cjk->LineHeight(20), dejavu->LineHeight(20));
}

TEST_F(TextFallbackTest, WithoutAFallbackFontOneLineSaysSoAndIdeographsAreBoxes) {
  std::vector<std::string> lines;
  const int id = HostLog::Subscribe([&](std::string_view text, std::string_view, LogType) {
    lines.emplace_back(text);
  });
  Font::SetFallbackFontFiles({"/no/such/font.ttf"});
  auto font = Font::Create("lonely", Bytes(ORV_FONT_FILE));
  auto second = Font::Create("second", Bytes(ORV_FONT_FILE));
  HostLog::Unsubscribe(id);
  ASSERT_TRUE(font);
  int cjk_lines = 0;
  for (const auto& l : lines) cjk_lines += l.find("no fallback font has CJK glyphs") != l.npos;
  EXPECT_EQ(cjk_lines, 1);
  EXPECT_FALSE(font->HasCharacter(U'中'));
  // DejaVu's missing glyph: narrower than an em.
  EXPECT_LT(Info(*font, U'中', 20).advance, 20);
  // An unassigned code point is a box with any list.
  Font::SetFallbackFontFiles(defaults_);
  EXPECT_FALSE(font->HasCharacter(U'\U0002FFFF'));
  EXPECT_EQ(Info(*font, U'\U0002FFFF', 20).advance, Info(*second, U'\U0002FFFF', 20).advance);
}

}  // namespace
}  // namespace orv::host
