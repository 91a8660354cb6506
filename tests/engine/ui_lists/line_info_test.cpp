/*
 * Checks how a LineInfo collects glyphs, wires, emojis and links and where it finally puts them,
 * partly on lines filled by hand and partly on lines the rich text lays out itself. Hand-built
 * lines take their data through the Add calls in line-local coordinates; tests of the final
 * position then set x and y and call OnFinish, which shifts everything into place. The expected
 * numbers rest on the fixture font's regular metrics: at size 20 a glyph spans y -5 to 15 and
 * advances 10, and at size 40 both double.
 */
#include "engine/ui_lists/line_info.h"

#include <gtest/gtest.h>

#include "tests/engine/ui_lists/rich_text_fixture.h"

namespace orv {
namespace {

using host::Color32;
using host::Vector2;

class LineInfoTest : public test::RichTextFixture {
 protected:
  // The base SetUp has to come first, since Lay works on the rich text it creates. Lines built by
  // hand skip layout, so the wire glyphs must be in the font before a test adds a wire.
  void SetUp() override {
    RichTextFixture::SetUp();
    Lay("");  // requests "█" and "_" at the base size
  }
  // Requests the character before reading it, because the lookup's result is not checked here. The
  // size is fixed at 20, the size the expected numbers assume.
  USRTGlyph Glyph(char32_t c) {
    font->RequestCharacters(std::u32string(1, c), 20, USRTFontStyle::Normal);
    USRTGlyph g;
    font->GetCharacterInfo(c, g, 20, USRTFontStyle::Normal);
    return g;
  }
  // Returns by value while AddWireData takes a pointer, so callers keep the wire in a named local
  // for the call.
  static WireInfo Wire(WireType type, float b, float e) {
    WireInfo w;
    w.wireType = type;
    w.beginX = b;
    w.endX = e;
    w.uColor = {9, 8, 7, 255};
    return w;
  }
};

TEST_F(LineInfoTest, AGlyphQuadRunsClockwiseFromTopLeftWithItsGradient) {
  LineInfo line(rich.get());
  const USRTGlyph g = Glyph(U'a');
  line.AddCharData(U'a', g, 3, 13, Color32{1, 2, 3, 4}, Color32{5, 6, 7, 8});
  ASSERT_EQ(line.charDatas.size(), 1u);
  const auto& v = line.charDatas[0].vertices;
  EXPECT_EQ(line.charDatas[0].charType, CharType::Normal);
  // Corners go top left, top right, bottom right, bottom left. The x values are the begin and end
  // passed to AddCharData, not the glyph's own width; the y values are the glyph's maxY and minY.
  const float xs[] = {3, 13, 13, 3}, ys[] = {15, 15, -5, -5};
  const Vector2 uvs[] = {g.uvTopLeft, g.uvTopRight, g.uvBottomRight, g.uvBottomLeft};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(v[k].position.x, xs[k]);
    EXPECT_FLOAT_EQ(v[k].position.y, ys[k]);
    EXPECT_EQ(v[k].uv0, uvs[k]);
    // The first colour belongs to the two top corners and the second to the two bottom ones, which
    // makes the gradient vertical.
    EXPECT_EQ(v[k].color, k < 2 ? (Color32{1, 2, 3, 4}) : (Color32{5, 6, 7, 8}));
  }
  EXPECT_FLOAT_EQ(line.charMinY, -5);
  EXPECT_FLOAT_EQ(line.charMaxY, 15);
  EXPECT_FLOAT_EQ(line.charMaxHeight, 20);
  EXPECT_FLOAT_EQ(line.height, 20);
  // A newline counts in the metrics but gets no quad.
  USRTGlyph tall = g;
  // Only minY changes, so the expected height is 15 - (-9) = 24 while the quad count stays at one.
  tall.minY = -9;
  line.AddCharData(U'\n', tall, 0, 0, {}, {});
  EXPECT_EQ(line.charDatas.size(), 1u);
  EXPECT_FLOAT_EQ(line.charMaxHeight, 24);
}

TEST_F(LineInfoTest, WiresAreCheckedAndSampleTheSolidMiddleOfTheBlock) {
  LineInfo line(rich.get());
  // An end before its beginning is refused, as is null, but a zero-length wire is accepted and
  // still adds a quad. That is why the underline checked below is at index 1.
  const WireInfo backwards = Wire(WireType::UnderWire, 5, 4);
  EXPECT_FALSE(line.AddWireData(&backwards));
  EXPECT_FALSE(line.AddWireData(nullptr));
  const WireInfo empty = Wire(WireType::DeleteWire, 5, 5);
  EXPECT_TRUE(line.AddWireData(&empty));
  const WireInfo under = Wire(WireType::UnderWire, 2, 30);
  EXPECT_TRUE(line.AddWireData(&under));
  ASSERT_EQ(line.charDatas.size(), 2u);
  EXPECT_EQ(line.charDatas[0].charType, CharType::DeleteWire);
  const CharData& q = line.charDatas[1];
  EXPECT_EQ(q.charType, CharType::UnderWire);
  // "_" spans y -2 to 2 at size 20: a thickness of 2.
  const float xs[] = {2, 30, 30, 2}, ys[] = {2, 2, 0, 0};
  const USRTGlyph b = Glyph(U'\u2588');
  // A quarter of the block's uv size is cut off on each side, leaving its middle half. The v inset
  // is negative at the top and positive at the bottom because v grows upwards.
  const float du = (b.uvTopRight.x - b.uvTopLeft.x) / 4;
  const float dv = (b.uvTopRight.y - b.uvTopLeft.y) / 4;
  const Vector2 uvs[] = {b.uvTopLeft + Vector2{du, -dv}, b.uvTopRight + Vector2{-du, -dv},
                         b.uvBottomRight + Vector2{-du, dv}, b.uvBottomLeft + Vector2{du, dv}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(q.vertices[k].position.x, xs[k]);
    EXPECT_FLOAT_EQ(q.vertices[k].position.y, ys[k]);
    EXPECT_EQ(q.vertices[k].uv0, uvs[k]);
    EXPECT_EQ(q.vertices[k].color, (Color32{9, 8, 7, 255}));
  }
  // Pins one coordinate to an absolute number, since the array above is derived from the same
  // glyph lookup as the code under test.
  EXPECT_FLOAT_EQ(uvs[0].x, 0.5f + 1.0f / 64);
  // Wires leave the glyph metrics alone.
  EXPECT_FLOAT_EQ(line.height, 0);
}

TEST_F(LineInfoTest, OnFinishShiftsByKindAndByTheTallestEmoji) {
  struct Case {
    float emoji_height;
    float char_offset_y;
    float glyph_dy, under_dy, strike_dy;
  };
  // Line top 100, glyphs -5..15; bottom = 100 - height.
  const Case cases[] = {
      {0, 0, 85, 80, 90},
      {0, 3, 88, 83, 93},
      // An emoji of 30: the line is 30 high (bottom 70), everything at 70 + 15 - 20 / 4.
      {30, 0, 80, 80, 80},
      {30, -1, 79, 79, 79},
  };
  // Without an emoji the bottom is 100 - 20 = 80: glyphs move by 80 + 5 so that their minY lands
  // on it, underlines by 80, and strikes by 80 plus half the height, 90. An emoji taller than the
  // glyphs gives all three kinds one common shift, 70 + 15 - 5 = 80. The character offset is added
  // last in either case.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.emoji_height) + " " + std::to_string(c.char_offset_y));
    rich->SetCharOffsetY(c.char_offset_y);
    LineInfo line(rich.get());
    line.AddCharData(U'a', Glyph(U'a'), 0, 10, {}, {});
    const WireInfo u = Wire(WireType::UnderWire, 0, 10), d = Wire(WireType::DeleteWire, 0, 10);
    line.AddWireData(&u);
    line.AddWireData(&d);
    auto emoji = std::make_shared<EmojiData>();
    emoji->width = 24;
    emoji->height = c.emoji_height;
    if (c.emoji_height > 0) line.AddEmojiData(emoji, 10);
    line.x = 7;
    line.y = 100;
    line.OnFinish();
    // Vertex 3 is the bottom left corner. It starts at -5 for a glyph and at 0 for both wires, so
    // only the glyph's expectation subtracts 5.
    EXPECT_FLOAT_EQ(line.charDatas[0].vertices[3].position.y, c.glyph_dy - 5);
    EXPECT_FLOAT_EQ(line.charDatas[1].vertices[3].position.y, c.under_dy);
    EXPECT_FLOAT_EQ(line.charDatas[2].vertices[3].position.y, c.strike_dy);
    EXPECT_FLOAT_EQ(line.charDatas[0].vertices[0].position.x, 7);
  }
}

TEST_F(LineInfoTest, EmojiCentresFollowTheirAlignment) {
  using A = EmojiData::Alignment;
  // The line is 30 high with its top at 100, so its bottom is 70. The alignment picks the middle,
  // top or bottom of the line for the centre, and the emoji's offsetY of 2 is added to that.
  const std::pair<A, float> cases[] = {
      {A::Middle, 70 + 15 + 2}, {A::Upper, 70 + 30 + 2}, {A::Lower, 70 + 2}};
  for (const auto& [alignment, y] : cases) {
    SCOPED_TRACE(static_cast<int>(alignment));
    LineInfo line(rich.get());
    auto e = std::make_shared<EmojiData>();
    e->width = 24;
    e->height = 30;
    e->offsetY = 2;
    e->alignment = alignment;
    line.AddEmojiData(e, 10);
    // A null emoji is ignored, so the count below stays at one.
    line.AddEmojiData(nullptr, 0);
    ASSERT_EQ(line.emojiDatas.size(), 1u);
    line.x = 5;
    line.y = 100;
    line.OnFinish();
    // Line x, plus the position given to AddEmojiData, plus half the width of 24: the stored x is
    // a centre, not a left edge.
    EXPECT_FLOAT_EQ(e->x, 5 + 10 + 12);
    EXPECT_FLOAT_EQ(e->y, y);
  }
}

TEST_F(LineInfoTest, LinkRectsSpanTheTallestGlyphFromTheLineBottom) {
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Overflow);
  // "x" takes 0 to 10, "a" 10 to 20 and the double-size "b" 20 to 40, so the link covers 10 to 40.
  const auto& lines = Lay("x<url=p>a<size=40>b</size></url>");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->linkInfos.size(), 1u);
  const host::Rect r = lines[0]->linkInfos[0].rect;
  // Size 40 glyphs span -10..30; the line is 40 high from its top at y 0.
  EXPECT_FLOAT_EQ(r.xMin(), 10);
  EXPECT_FLOAT_EQ(r.xMax(), 40);
  EXPECT_FLOAT_EQ(r.yMin(), -40);
  EXPECT_FLOAT_EQ(r.height, 40);
  LineInfo line(rich.get());
  line.AddLinkData(nullptr, 3);
  EXPECT_TRUE(line.linkInfos.empty());
}

TEST_F(LineInfoTest, AlignmentRowsAndColumns) {
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Overflow);
  rich->SetVerticalOverflow(USRTVerticalWrap::Overflow);
  // A centred pivot puts the rect's edges at plus and minus half its size, so a 100 high rect has
  // its top at 50 and a 30 high one at 15.
  rect->SetPivot({0.5f, 0.5f});
  struct Case {
    USRTTextAnchor anchor;
    float rect_h;
    float first_y;
    float x0, x1;  // lines "ab" (20) and "abcd" (40) in a rect 100 wide
  };
  using T = USRTTextAnchor;
  const Case cases[] = {
      {T::UpperLeft, 100, 50, -50, -50},
      {T::MiddleCenter, 100, 20, -10, -20},  // 50 - (100 - 40) / 2
      {T::LowerRight, 100, -10, 30, 10},     // 50 - (100 - 40)
      // Text taller than the rect starts at its top edge.
      {T::MiddleLeft, 30, 15, -50, -50},
      {T::LowerCenter, 30, 15, -10, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    Size(100, c.rect_h);
    rich->SetAlignment(c.anchor);
    const auto& lines = Lay("ab\nabcd");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0]->y, c.first_y);
    // Lines stack downwards by the height of the first, 20, whatever the anchor.
    EXPECT_FLOAT_EQ(lines[1]->y, c.first_y - 20);
    EXPECT_FLOAT_EQ(lines[0]->x, c.x0);
    EXPECT_FLOAT_EQ(lines[1]->x, c.x1);
  }
}

TEST_F(LineInfoTest, ResetDataEmptiesTheLine) {
  const auto& lines = Lay("<u><url=a>a<5></url></u>");
  ASSERT_EQ(lines.size(), 1u);
  // Copies the pointer out of the list, because the line itself is still inspected after
  // ClearLinesInfos has emptied that list.
  auto line = lines[0];
  EXPECT_FALSE(line->charDatas.empty());
  EXPECT_FALSE(line->emojiDatas.empty());
  EXPECT_FALSE(line->linkInfos.empty());
  rich->ClearLinesInfos();
  EXPECT_TRUE(rich->lines().empty());
  EXPECT_TRUE(line->charDatas.empty());
  EXPECT_TRUE(line->emojiDatas.empty());
  EXPECT_TRUE(line->linkInfos.empty());
}

}  // namespace
}  // namespace orv
