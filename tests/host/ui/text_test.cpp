/*
 * Follows text from the font to the drawn quads: glyph metrics and texture packing, rich tags,
 * wrapping, best fit and alignment, with HTML colour parsing at the end. Most label tests build a
 * Text under the fixture's canvas, change a property and call Update, because the vertices are
 * only brought up to date when the canvas rebuilds. Preferred sizes are read without that step.
 * Each visible character gives four vertices, in the order top left, top right, bottom right,
 * bottom left, so quad n starts at vertex 4 * n.
 */
#include "host/ui/text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/ui/color_utility.h"
#include "host/ui/shadow.h"
#include "tests/host/ui/ui_fixture.h"

namespace orv::host {
namespace {

// A file that cannot be opened gives an empty vector, which Font::Create answers with no font.
std::vector<uint8_t> DejaVuBytes() {
  std::ifstream in(ORV_FONT_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TextTest : public UiFixture {
 protected:
  std::shared_ptr<Text> Label(const std::string& s, const Vector2& size = {400, 200},
                              int font_size = 20) {
    auto t = Add<Text>("label", size);
    t->SetFont(Font::GetBuiltin("Arial.ttf"));
    t->SetFontSize(font_size);
    t->SetText(s);
    return t;
  }
  static int Quads(const Text& t) { return static_cast<int>(Verts(t).size() / 4); }
  // Requests the character first, since metrics can be read only for a size and style that has
  // been requested.
  static CharacterInfo Info(Font& f, char32_t ch, int size, FontStyle style = FontStyle::Normal) {
    char32_t s[1] = {ch};
    f.RequestCharacters({s, 1}, size, style);
    CharacterInfo info;
    EXPECT_TRUE(f.GetCharacterInfo(ch, info, size, style));
    return info;
  }
};

TEST_F(TextTest, BuiltInFontMeasuresDejaVuGlyphs) {
  auto font = Font::GetBuiltin("Arial.ttf");
  ASSERT_TRUE(font);
  // Asking twice gives the same font object, and an unknown name gives none.
  EXPECT_EQ(Font::GetBuiltin("Arial.ttf"), font);
  EXPECT_FALSE(Font::GetBuiltin("Helvetica.ttf"));

  const CharacterInfo w = Info(*font, U'W', 20), i = Info(*font, U'i', 20);
  EXPECT_GT(w.advance, i.advance);
  EXPECT_GT(w.glyphWidth(), i.glyphWidth());
  EXPECT_GT(w.maxY, 0);
  EXPECT_EQ(Info(*font, U'g', 20).minY < 0, true);  // a descender
  // Bold widens the advance, while italic only slants the glyph and keeps it.
  EXPECT_GT(Info(*font, U'W', 20, FontStyle::Bold).advance, w.advance);
  EXPECT_EQ(Info(*font, U'W', 20, FontStyle::Italic).advance, w.advance);
  CharacterInfo unrequested;
  // W is in the font at size 20, but nothing here has requested it at 21, so the lookup fails.
  EXPECT_FALSE(font->GetCharacterInfo(U'W', unrequested, 21));

  // A character no face has (an unassigned code point) takes the missing glyph's box.
  EXPECT_FALSE(font->HasCharacter(U'\U0002FFFF'));
  const CharacterInfo missing = Info(*font, U'\U0002FFFF', 20);
  EXPECT_GT(missing.advance, 0);
  EXPECT_GT(missing.glyphHeight(), 0);
  // uvs lie inside the texture and frame the glyph's rectangle.
  EXPECT_LT(w.uvBottomLeft.x, w.uvTopRight.x);
  EXPECT_LT(w.uvBottomLeft.y, w.uvTopRight.y);
  EXPECT_LE(w.uvTopRight.x, 1);
}

TEST_F(TextTest, BrokenFontFileGivesNoFont) {
  EXPECT_FALSE(Font::Create("broken", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}));
  EXPECT_FALSE(Font::Create("empty", {}));
  auto bytes = DejaVuBytes();
  // The first eighth still begins like a real font, so this case is about data that runs out, not
  // a wrong header.
  bytes.resize(bytes.size() / 8);
  EXPECT_FALSE(Font::Create("truncated", bytes));
}

TEST_F(TextTest, RepackRaisesTheTextureRebuiltNoticeAndDirtiesItsTexts) {
  // A font of its own starts with a fresh texture and a rebuild count of 0, whatever the built-in
  // font already holds.
  auto font = Font::Create("ui", DejaVuBytes());
  ASSERT_TRUE(font);
  int notices = 0;
  // The listener hears about every font, so it counts only notices for this one.
  const int id = Font::AddTextureRebuiltListener([&](Font& f) {
    if (&f == font.get()) ++notices;
  });
  auto label = Add<Text>("label", {400, 100});
  label->SetFont(font);
  label->SetText("A");
  Update();
  // Kept as a copy, because the later Update replaces the vertices.
  const Vector2 uv_before = Verts(*label)[0].uv0;
  EXPECT_EQ(notices, 0);
  EXPECT_FALSE(label->verticesDirty());

  // Large glyphs overflow the first 256 x 256 texture: it grows and packs every glyph again.
  font->RequestCharactersInTexture("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 90);
  // The 26 letters raise one notice between them, not one per glyph.
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(font->textureRebuilds(), 1);
  EXPECT_GT(font->texture()->width() * font->texture()->height(), 256 * 256);
  EXPECT_TRUE(label->verticesDirty());
  Update();
  // The label's text never changed, but its glyph now sits elsewhere in the texture, so stale uvs
  // would draw the wrong pixels.
  EXPECT_NE(Verts(*label)[0].uv0, uv_before);
  Font::RemoveTextureRebuiltListener(id);
  // This request comes after the listener is removed, so the count must stay at 1.
  font->RequestCharactersInTexture("abcdefghijklmnopqrstuvwxyz0123456789", 120);
  EXPECT_EQ(notices, 1);
}

TEST_F(TextTest, OneQuadPerVisibleCharacterWithGlyphUvs) {
  auto label = Label("a b\nc\t");
  Update();
  // The blank, the line break and the tab take no quad, which leaves a, b and c: 3 quads, 12
  // vertices and 18 indices.
  ASSERT_EQ(Quads(*label), 3);
  auto font = label->font();
  CharacterInfo a;
  ASSERT_TRUE(font->GetCharacterInfo(U'a', a, 20));
  const auto& v = Verts(*label);
  EXPECT_EQ(v[0].uv0, a.uvTopLeft);
  EXPECT_EQ(v[2].uv0, a.uvBottomRight);
  EXPECT_EQ(v[1].position.x - v[0].position.x, a.glyphWidth());
  EXPECT_EQ(label->canvasRenderer()->indices().size(), 18u);
  EXPECT_EQ(label->mainTexture(), font->texture());
  // "c" opens the second line: one line height lower, at the left edge again.
  CharacterInfo c;
  ASSERT_TRUE(font->GetCharacterInfo(U'c', c, 20));
  // Taking maxY from a quad's top edge gives its baseline, so letters of different heights can be
  // compared. Vertex 8 is the top left of "c", the third quad.
  EXPECT_EQ((v[0].position.y - a.maxY) - (v[8].position.y - c.maxY), font->LineHeight(20));
  EXPECT_EQ(v[0].position.x - a.minX, v[8].position.x - c.minX);
}

TEST_F(TextTest, EmptyTextEmitsNothing) {
  auto label = Label("");
  // An outline copies the vertices it is given, so this also shows that it adds nothing to an
  // empty mesh.
  auto shadow = label->gameObject()->AddComponent<Outline>();
  Update();
  EXPECT_EQ(Verts(*label).size(), 0u);
  EXPECT_EQ(label->preferredWidth(), 0);
  EXPECT_EQ(label->preferredHeight(), 0);
  auto fontless = Add<Text>("no font");
  fontless->SetText("text");
  Update();
  EXPECT_EQ(Verts(*fontless).size(), 0u);
}

TEST_F(TextTest, RichTagsEmitNoQuadsAndUnknownOrUnbalancedOnesShow) {
  struct Case {
    const char* text;
    int quads;
  };
  // A tag that shows as text costs one quad per character, brackets included: "<size=big>x</size>"
  // is 10 + 1 + 7 = 18.
  const Case cases[] = {
      {"<b>ab</b>", 2},
      {"<i>a</i><size=30>b</size>", 2},
      {"<color=#ff0000>x</color>", 1},
      {"<color=red>x</color>", 1},
      {"<u>x</u>", 8},             // unknown
      {"<b>x", 4},                 // never closed
      {"x</b>", 5},                // nothing to close
      {"<b><i>x</b></i>", 8},      // </b> does not close the innermost <i>: <b> and </b> show
      {"<size=big>x</size>", 18},  // a bad value
      {"<color=#ggg>x</color>", 21},
  };
  // The wide rect keeps even the longest case on one line, so truncation cannot change the counts.
  auto label = Label("", {2000, 200});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label->SetText(c.text);
    Update();
    EXPECT_EQ(Quads(*label), c.quads);
  }
  label->SetSupportRichText(false);
  label->SetText("<b>ab</b>");
  Update();
  // With rich text off the tags are plain characters: 3 + 2 + 4 = 9.
  EXPECT_EQ(Quads(*label), 9);
}

TEST_F(TextTest, TagsSetColourSizeAndStyle) {
  auto label = Label("x<color=#00ff0080>x</color><size=40>x</size><i>x</i>", {2000, 200});
  label->SetColor({0, 0, 1, 1});
  Update();
  const auto& v = Verts(*label);
  ASSERT_EQ(v.size(), 16u);
  // The untagged x takes the label's blue. The tag replaces that colour instead of multiplying it,
  // which would give black, and its alpha of hex 80 is 128.
  EXPECT_EQ(v[0].color, Color32(0, 0, 255, 255));
  EXPECT_EQ(v[4].color, Color32(0, 255, 0, 128));
  const float plain = v[0].position.y - v[3].position.y;
  // Size 40 is twice the label's 20; asking for only 1.5 times the height leaves room for pixel
  // rounding.
  EXPECT_GT(v[8].position.y - v[11].position.y, plain * 1.5f);
  // Italic leans: the top edge sits right of the bottom edge.
  EXPECT_EQ(v[0].position.x, v[3].position.x);
  EXPECT_GT(v[12].position.x, v[15].position.x);
}

TEST_F(TextTest, BoldIsWiderThanRegular) {
  auto label = Label("Hello World");
  const float regular = label->preferredWidth();
  label->SetFontStyle(FontStyle::Bold);
  EXPECT_GT(label->preferredWidth(), regular);
  label->SetFontStyle(FontStyle::Normal);
  label->SetText("<b>Hello World</b>");
  EXPECT_GT(label->preferredWidth(), regular);
}

TEST_F(TextTest, WrapsAtTheWidthAndTruncatesAtTheHeight) {
  auto font = Font::GetBuiltin("Arial.ttf");
  // Measures one word with a throwaway label, so the rects below follow the font instead of fixed
  // pixel counts. The probe is then switched off.
  const float word = [&] {
    auto probe = Label("wwww");
    const float w = probe->preferredWidth();
    probe->gameObject()->SetActive(false);
    return w;
  }();
  const int line = font->LineHeight(20);
  // Room for two words and the blank between them, not three.
  auto label = Label("wwww wwww wwww wwww wwww", {word * 2.5f, line * 10.0f});
  Update();
  const auto& gen = label->cachedTextGenerator();
  // Five words at two per line make three lines. The second starts at character 10, because the
  // blank at the break stays with the line before it: "wwww wwww " is 10 characters.
  ASSERT_EQ(gen.lineCount(), 3);
  EXPECT_EQ(gen.lines()[1].startCharIdx, 10);
  for (const auto& l : gen.lines()) EXPECT_LE(l.width, word * 2.5f);
  EXPECT_EQ(Quads(*label), 20);

  // Truncate keeps the lines that fit; overflow keeps all.
  RectOf(*label)->SetSizeDelta({word * 2.5f, line * 2.5f});
  Update();
  // Two and a half line heights hold two whole lines, so four words of four letters remain: 16
  // quads.
  EXPECT_EQ(label->cachedTextGenerator().lineCount(), 2);
  EXPECT_EQ(Quads(*label), 16);
  label->SetVerticalOverflow(VerticalWrapMode::Overflow);
  Update();
  EXPECT_EQ(Quads(*label), 20);
  // Without wrapping there is one line.
  label->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  Update();
  EXPECT_EQ(label->cachedTextGenerator().lineCount(), 1);

  // A word longer than the width breaks inside.
  auto narrow = Label("wwwwwwww", {word * 0.6f, line * 10.0f});
  Update();
  EXPECT_GE(narrow->cachedTextGenerator().lineCount(), 2);
  // Breaking inside the word loses no letters.
  EXPECT_EQ(Quads(*narrow), 8);
}

TEST_F(TextTest, PreferredHeightGrowsALineHeightPerLine) {
  auto label = Label("a");
  const int line = label->font()->LineHeight(20);
  EXPECT_EQ(label->preferredHeight(), line);
  label->SetText("a\nb");
  EXPECT_EQ(label->preferredHeight(), 2 * line);
  label->SetText("a\nb\nc");
  EXPECT_EQ(label->preferredHeight(), 3 * line);
  label->SetLineSpacing(1.5f);
  // The spacing scales the last line too: 3 lines * 1.5 = 4.5 line heights.
  EXPECT_EQ(label->preferredHeight(), 4.5f * line);
  // The preferred width ignores the rect; the height wraps at its width.
  label->SetLineSpacing(1);
  label->SetText("wwww wwww");
  const float one_line = label->preferredWidth();
  // At 0.7 of the one-line width the second word has to wrap, which doubles the height.
  RectOf(*label)->SetSizeDelta({one_line * 0.7f, 10});
  EXPECT_EQ(label->preferredWidth(), one_line);
  EXPECT_EQ(label->preferredHeight(), 2 * line);
}

TEST_F(TextTest, BestFitShrinksUntilItFits) {
  const std::string text = "The quick brown fox jumps over the lazy dog again and again";
  auto label = Label(text, {200, 60});
  label->SetResizeTextForBestFit(true);
  label->SetResizeTextMinSize(6);
  label->SetResizeTextMaxSize(40);
  Update();
  const auto& gen = label->cachedTextGenerator();
  const int chosen = gen.fontSizeUsedForBestFit();
  EXPECT_LT(chosen, 40);
  EXPECT_GE(chosen, 6);
  float height = 0;
  for (const auto& l : gen.lines()) height += l.height;
  EXPECT_LE(height, 60);
  // The twelve words have 48 letters, and the blanks take no quads.
  EXPECT_EQ(Quads(*label), 48);  // nothing truncated
  // One size up would not fit.
  TextGenerator probe;
  // Lays the same text out at the next size with best fit off. Vertical overflow keeps every line,
  // so the summed height is not cut to the rect.
  auto s = label->GetGenerationSettings({200, 60});
  s.resizeTextForBestFit = false;
  s.fontSize = chosen + 1;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  probe.Populate(text, s);
  float taller = 0;
  for (const auto& l : probe.lines()) taller += l.height;
  EXPECT_GT(taller, 60);
  // A larger rect takes a larger size, up to the maximum.
  RectOf(*label)->SetSizeDelta({2000, 400});
  Update();
  EXPECT_EQ(label->cachedTextGenerator().fontSizeUsedForBestFit(), 40);
}

TEST_F(TextTest, AlignmentPlacesTheBlock) {
  auto label = Label("ab", {300, 100});
  Update();
  const float left = Verts(*label)[0].position.x;
  // The rect is centred, so its left edge is at -150; 3 px allow for the glyph's own bearing.
  EXPECT_NEAR(left, -150, 3);
  label->SetAlignment(TextAnchor::LowerRight);
  Update();
  const auto& v = Verts(*label);
  // Vertices 5 and 6 are the right-hand corners of the second quad. The bottom gets a looser 8 px,
  // since "b" stands on the baseline and the line's descent lies below it.
  EXPECT_NEAR(v[5].position.x, 150, 3);  // the right edge of "b"
  EXPECT_NEAR(v[6].position.y, -50, 8);
}

TEST(ColorUtility, ParsesHtmlColours) {
  struct Case {
    const char* html;
    bool ok;
    Color32 color;
  };
  // Three or four digits are doubled, so the 8 in "#F008" becomes hex 88, or 136. "#ff00"
  // therefore reads as red ff, green ff, blue 00 and alpha 00. Names ignore case but must match
  // whole.
  const Case cases[] = {
      {"#f00", true, {255, 0, 0, 255}},    {"#F008", true, {255, 0, 0, 136}},
      {"#00ff00", true, {0, 255, 0, 255}}, {"#0000FF80", true, {0, 0, 255, 128}},
      {"red", true, {255, 0, 0, 255}},     {"Orange", true, {255, 165, 0, 255}},
      {"ff0000", false, {0, 0, 0, 0}},     {"#ff00", true, {255, 255, 0, 0}},
      {"#12345", false, {0, 0, 0, 0}},     {"#zzz", false, {0, 0, 0, 0}},
      {"", false, {0, 0, 0, 0}},           {"reddish", false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    // Starting from white shows that a failed parse overwrites the output with transparent black.
    Color out = Color::white();
    EXPECT_EQ(ColorUtility::TryParseHtmlString(c.html, out), c.ok);
    EXPECT_EQ(Color32(out), c.color);
  }
  // Half alpha is 127.5 of 255, which rounds up to 128, hex 80.
  EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({1, 0, 0, 0.5f}), "FF000080");
}

}  // namespace
}  // namespace orv::host
