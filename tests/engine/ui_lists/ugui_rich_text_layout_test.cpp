/*
 * Feeds marked-up strings to the rich text widget and checks the lines, quads, link areas and
 * plain text that come out. Both overflow modes start as Overflow, so nothing wraps or is cut
 * until a test asks for it. Lay sets the text and hands back the resulting lines, while setters
 * that affect the layout run it again by themselves, so a test may read the lines straight after
 * calling one. The expected numbers rest on the scripted font: at size 20 a plain character
 * advances 10 and a bold one 12.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui_lists/ugui_rich_text.h"
#include "tests/engine/ui_lists/rich_text_fixture.h"

namespace orv {
namespace {

using host::Color32;

class RichTextLayout : public test::RichTextFixture {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the calls below already use the widget.
    RichTextFixture::SetUp();
    rich->SetHorizontalOverflow(USRTHorizontalWrap::Overflow);
    rich->SetVerticalOverflow(USRTVerticalWrap::Overflow);
  }
  // Vertices 0 and 1 are the top edge of a quad and 2 and 3 the bottom edge, so one vertex of each
  // pair is enough to read a vertical gradient.
  static Color32 Top(const CharData& q) { return q.vertices[0].color; }
  static Color32 Bottom(const CharData& q) { return q.vertices[3].color; }
  // The left and right ends of a quad, read along its top edge.
  static std::pair<float, float> Span(const CharData& q) {
    return {q.vertices[0].position.x, q.vertices[1].position.x};
  }
};

TEST_F(RichTextLayout, OneLinePerNewlineWithSpacedWidths) {
  rich->SetOffCharX(2);
  const auto& lines = Lay("ab\ncde\n\nf");
  ASSERT_EQ(lines.size(), 4u);
  // Σ(advance + spacing) - spacing.
  EXPECT_FLOAT_EQ(lines[0]->width, 22);
  // Three advances of 10 with a spacing of 2 after each make 36, and the spacing after the last
  // character is taken off again.
  EXPECT_FLOAT_EQ(lines[1]->width, 34);
  EXPECT_FLOAT_EQ(lines[2]->width, 0);
  EXPECT_FLOAT_EQ(lines[3]->width, 10);
  EXPECT_EQ(Lefts(*lines[1]), (std::vector<float>{0, 12, 24}));
  // An empty line keeps the base line height; a line with glyphs grows to their extent.
  EXPECT_FLOAT_EQ(lines[2]->height, 10);
  EXPECT_FLOAT_EQ(lines[1]->height, 20);
  EXPECT_FLOAT_EQ(rich->preferredWidth(), 34);
  // The three lines with glyphs are 20 high and the empty one is 10.
  EXPECT_FLOAT_EQ(rich->preferredHeight(), 70);
  // A newline is appended to the text before layout, which is why the plain text ends in one more
  // than was passed in and the count is 10 for nine characters.
  EXPECT_EQ(rich->GetNormalString(), "ab\ncde\n\nf\n");
  EXPECT_EQ(rich->normalTextCount, 10);
}

TEST_F(RichTextLayout, WrapsPerCharacterAndAnOversizeFirstCharacterStandsAlone) {
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Wrap);
  Size(25, 200);
  // W alone is wider than the rect, so it cannot fit on any line.
  font->SetAdvance(U'W', 40);
  const auto& lines = Lay("Wabc");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0]->charDatas.empty());  // closed while still empty
  EXPECT_FLOAT_EQ(lines[0]->height, 10);
  EXPECT_EQ(Lefts(*lines[1]), (std::vector<float>{0}));
  EXPECT_FLOAT_EQ(lines[1]->width, 40);
  EXPECT_EQ(Lefts(*lines[2]), (std::vector<float>{0, 10}));  // "ab": 20 + 10 reaches 25
  EXPECT_EQ(Lefts(*lines[3]), (std::vector<float>{0}));
  // The custom wrap width replaces the rect's.
  rich->SetCustomWidthToNewLine(1000);
  rich->SetIsCustomWidthToNewLine(true);
  // At 1000 units the whole text, 70 wide, fits on one line. No new Lay is needed, as the setters
  // lay the text out again.
  EXPECT_EQ(rich->lines().size(), 1u);
}

TEST_F(RichTextLayout, BlanksAndTabsTakeRoomWithoutQuads) {
  const auto& lines = Lay("a \tb");
  ASSERT_EQ(lines.size(), 1u);
  // The blank and the tab advance 10 each, which puts b at 30, but neither gets a quad.
  EXPECT_EQ(Lefts(*lines[0]), (std::vector<float>{0, 30}));
  EXPECT_FLOAT_EQ(lines[0]->width, 40);
  // Blanks are left out of the plain string yet still counted: a, blank, tab, b and the appended
  // newline make 5.
  EXPECT_EQ(rich->GetNormalString(), "ab\n");
  EXPECT_EQ(rich->normalTextCount, 5);
}

TEST_F(RichTextLayout, BoldAndItalicFollowTheirTable) {
  using S = USRTFontStyle;
  // Listed in the order of the table's rows, since k indexes both.
  const S all[] = {S::Normal, S::Bold, S::Italic, S::BoldAndItalic};
  // Rows: the style before; columns: <b>, </b>, <i>, </i>.
  const S table[4][4] = {
      {S::Bold, S::Normal, S::Italic, S::Normal},
      {S::Bold, S::Normal, S::BoldAndItalic, S::Bold},
      {S::BoldAndItalic, S::Italic, S::Italic, S::Normal},
      {S::Bold, S::Italic, S::Italic, S::Bold},
  };
  for (int k = 0; k < 4; ++k) {
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(std::to_string(k) + "," + std::to_string(t));
      CharInfo ci;
      ci.fontStyle = all[k];
      // The first two columns go through CalcBold and the last two through CalcItalic; within each
      // pair the first is the opening tag.
      if (t < 2) rich->CalcBold(ci, t == 0);
      if (t >= 2) rich->CalcItalic(ci, t == 2);
      EXPECT_EQ(ci.fontStyle, table[k][t]);
    }
  }
  const auto& lines = Lay("<b><i>x</i>y</b>z");
  // The style a character ends up with shows in what was asked of the font: x is inside both tags,
  // y just inside the bold one, z outside both.
  EXPECT_TRUE(font->Requested(U'x', 20, S::BoldAndItalic));
  EXPECT_TRUE(font->Requested(U'y', 20, S::Bold));
  EXPECT_TRUE(font->Requested(U'z', 20, S::Normal));
  EXPECT_FALSE(font->Requested(U'x', 20, S::Normal));
  EXPECT_EQ(Lefts(*lines[0]), (std::vector<float>{0, 12, 24}));  // bold advances 12
}

TEST_F(RichTextLayout, ColourAndLinkEndsReturnToTheBaseColour) {
  rich->SetColor(Color32{10, 20, 30, 255});
  // Colours do not stack. The first closing tag returns to the base colour although the red is
  // still open, and closing the link also drops the blue opened before it, so d is drawn in the
  // base colour.
  const auto& lines = Lay("<color=#ff0000><color=#00ff00>a</color>b<color=#0000ff><url=p>c</url>d");
  const auto q = Quads(*lines[0], CharType::Normal);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(Top(*q[0]), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(Top(*q[1]), (Color32{10, 20, 30, 255}));  // not the outer red
  EXPECT_EQ(Top(*q[2]), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(Top(*q[3]), (Color32{10, 20, 30, 255}));
}

TEST_F(RichTextLayout, ColourTagsAndTheAlphaRule) {
  struct Case {
    const char* tag;
    bool own_alpha;
    Color32 top, bottom;
  };
  // With the flag off a single colour takes the base alpha, 128, even if the tag carries its own.
  // With it on the tag's alpha counts: 0x40 is 64, and a tag without one gives 255. In a
  // two-colour tag the flag decides just the top, while the bottom keeps its own 0x20, 32, either
  // way.
  const Case cases[] = {
      {"<color=#ff0000>", false, {255, 0, 0, 128}, {255, 0, 0, 128}},
      {"<color=#ff0000>", true, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"<color=#ff000040>", false, {255, 0, 0, 128}, {255, 0, 0, 128}},
      {"<color=#ff000040>", true, {255, 0, 0, 64}, {255, 0, 0, 64}},
      {"<color=#ff00004000ff0020>", false, {255, 0, 0, 128}, {0, 255, 0, 32}},
      {"<color=#ff00004000ff0020>", true, {255, 0, 0, 64}, {0, 255, 0, 32}},
  };
  rich->SetColor(Color32{1, 2, 3, 128});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.own_alpha ? " own alpha" : ""));
    // The flag is a plain field and lays nothing out by itself, so it is set before Lay.
    rich->m_AnalysisLableAlpha = c.own_alpha;
    const auto& lines = Lay(std::string(c.tag) + "a");
    const auto q = Quads(*lines[0], CharType::Normal);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(Top(*q[0]), c.top);
    EXPECT_EQ(q[0]->vertices[1].color, c.top);
    EXPECT_EQ(q[0]->vertices[2].color, c.bottom);
    EXPECT_EQ(Bottom(*q[0]), c.bottom);
  }
}

TEST_F(RichTextLayout, AColourChangeSplitsAnUnderlineButNotAStrikeThrough) {
  const Color32 black{0, 0, 0, 255}, red{255, 0, 0, 255};
  // The opening colour tag ends the first piece at 20 and the closing one ends the second at 40.
  // The underline's own end then closes a third piece of no length.
  auto u = Quads(*Lay("<u>ab<color=#ff0000>cd</color></u>")[0], CharType::UnderWire);
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(Span(*u[0]), std::make_pair(0.f, 20.f));
  EXPECT_EQ(Top(*u[0]), black);
  EXPECT_EQ(Span(*u[1]), std::make_pair(20.f, 40.f));
  EXPECT_EQ(Top(*u[1]), red);
  EXPECT_EQ(Span(*u[2]), std::make_pair(40.f, 40.f));  // zero length kept
  auto d = Quads(*Lay("<d>ab<color=#ff0000>cd</color></d>")[0], CharType::DeleteWire);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(Span(*d[0]), std::make_pair(0.f, 40.f));
  EXPECT_EQ(Top(*d[0]), black);  // the base colour, not the current one
}

TEST_F(RichTextLayout, SpansSplitAtAWrapAndContinueAtZero) {
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Wrap);
  // A character wraps when it would reach the width, not just exceed it: after two characters, 20
  // + 10 equals 30, so each line holds two.
  Size(30, 200);
  const auto& lines = Lay("<u><d><url=p>abcdef</url></d></u>");
  ASSERT_EQ(lines.size(), 3u);
  // The tags stay open across a wrap. Each line gets its own underline, strike-through and link
  // area, starting again at 0 and ending with the line at 20.
  for (const auto& line : lines) {
    ASSERT_EQ(Quads(*line, CharType::UnderWire).size(), 1u);
    ASSERT_EQ(Quads(*line, CharType::DeleteWire).size(), 1u);
    EXPECT_EQ(Span(*Quads(*line, CharType::UnderWire)[0]), std::make_pair(0.f, 20.f));
    EXPECT_EQ(Span(*Quads(*line, CharType::DeleteWire)[0]), std::make_pair(0.f, 20.f));
    ASSERT_EQ(line->linkInfos.size(), 1u);
    EXPECT_FLOAT_EQ(line->linkInfos[0].rect.xMin(), 0);
    EXPECT_FLOAT_EQ(line->linkInfos[0].rect.xMax(), 20);
    EXPECT_EQ(line->linkInfos[0].paramInfo, "p");
  }
}

TEST_F(RichTextLayout, DeclinedTagsAndEmojiWithoutRecordsAreText) {
  struct Case {
    const char* text;
    const char* normal;  // what went through the plain-character step
    size_t quads;
    int size_requested;  // 0: no other size than the base one
  };
  // A declined tag falls back to ordinary characters, so each of its printable characters draws a
  // quad: <size=513>a gives 11, while the accepted <size=512>a</size> gives one.
  const Case cases[] = {
      {"</u>a", "</u>a\n", 5, 0},
      {"</d></url>", "</d></url>\n", 10, 0},
      // Sizes a font cannot rasterise are declined.
      {"<size=2000000000>a", "<size=2000000000>a\n", 18, 0},
      {"<size=0>a", "<size=0>a\n", 9, 0},
      {"<size=513>a", "<size=513>a\n", 11, 0},
      {"<size=512>a</size>", "a\n", 1, 512},
      // An animated emoji has no record: its "<" is drawn but not counted as plain text.
      {"<600>a", "600>a\n", 6, 0},
      // An icon refused for its atlas word.
      {"<icon=../x y>", "icon=../xy>\n", 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh font for each case keeps glyph requests of earlier cases out of the checks below.
    font = std::make_shared<test::ScriptedRichTextFont>();
    rich->SetFont(font);
    const auto& lines = Lay(c.text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(rich->GetNormalString(), c.normal);
    EXPECT_EQ(Quads(*lines[0], CharType::Normal).size(), c.quads);
    EXPECT_TRUE(lines[0]->emojiDatas.empty());
    EXPECT_EQ(font->Requested(U'a', 2000000000, USRTFontStyle::Normal), false);
    if (c.size_requested != 0) {
      EXPECT_TRUE(font->Requested(U'a', c.size_requested, USRTFontStyle::Normal));
    }
  }
}

TEST_F(RichTextLayout, EmojiWithARecordTakeTheirWidth) {
  const auto& lines = Lay("<5>a<icon=ui star 30 40>b");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->emojiDatas.size(), 2u);
  EXPECT_EQ(lines[0]->emojiDatas[0]->assetType, 10000);
  EXPECT_EQ(lines[0]->emojiDatas[1]->assetType, 21500);
  // The first emoji is 20 wide, so a starts at 20 and ends at 30; the icon adds its 30, so b
  // starts at 60. The icon's height of 40 also sets the line's.
  EXPECT_EQ(Lefts(*lines[0]), (std::vector<float>{20, 60}));
  EXPECT_FLOAT_EQ(lines[0]->height, 40);
  EXPECT_FLOAT_EQ(lines[0]->emoji_height, 40);
  // Emoji are not counted as text: just a, b and the appended newline are.
  EXPECT_EQ(rich->normalTextCount, 3);
}

TEST_F(RichTextLayout, TruncateBelowTheFirstLineGivesNoLines) {
  rich->SetVerticalOverflow(USRTVerticalWrap::Truncate);
  Size(200, 5);
  EXPECT_TRUE(Lay("ab\ncd").empty());
  // Stopped at the character that ended the line.
  EXPECT_EQ(rich->GetNormalString(), "ab\n");
  // The first line is 20 high and fits in 25, while a second one would need 40.
  Size(200, 25);
  EXPECT_EQ(Lay("ab\ncd").size(), 1u);
}

TEST_F(RichTextLayout, EllipsisByNumberReplacesTheTenthCharacterOn) {
  rich->SetEllipsis(true);
  rich->SetEllipsisModel(EllipsisModel::Number);
  rich->SetEllipsisNumber(10);
  const auto& lines = Lay("abcdefgh ijk");
  const auto q = Quads(*lines[0], CharType::Normal);
  ASSERT_EQ(q.size(), 11u);  // the replaced blank still draws nothing
  USRTGlyph e, i;
  font->GetCharacterInfo(U'\u2026', e, 20, USRTFontStyle::Normal);
  font->GetCharacterInfo(U'h', i, 20, USRTFontStyle::Normal);
  // The blank is the ninth character and has no quad, so h is quad 7 and the tenth character, i,
  // is quad 8.
  EXPECT_EQ(q[7]->vertices[0].uv0, i.uvTopLeft);
  for (size_t k = 8; k < q.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(q[k]->vertices[0].uv0, e.uvTopLeft);
    // Eight units high from the line's lowest point.
    EXPECT_FLOAT_EQ(q[k]->vertices[0].position.y - q[k]->vertices[3].position.y, 8);
  }
  // The replacement touches just what is drawn; the plain text keeps the original letters.
  EXPECT_EQ(rich->GetNormalString(), "abcdefghijk\n");
}

TEST_F(RichTextLayout, SingleRowEllipsisInAOneLineRect) {
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Wrap);
  rich->SetVerticalOverflow(USRTVerticalWrap::Truncate);
  rich->SetEllipsis(true);
  Size(50, 20);
  const auto& lines = Lay("abcdefgh");
  ASSERT_EQ(lines.size(), 1u);
  const auto q = Quads(*lines[0], CharType::Normal);
  // A fifth character would reach the width of 50, so the row holds four, and the ellipsis takes
  // the place of the fourth at 30 instead of being added after it.
  ASSERT_EQ(q.size(), 4u);
  USRTGlyph e;
  font->GetCharacterInfo(U'\u2026', e, 20, USRTFontStyle::Normal);
  EXPECT_NE(q[2]->vertices[0].uv0, e.uvTopLeft);
  EXPECT_EQ(q[3]->vertices[0].uv0, e.uvTopLeft);
  EXPECT_FLOAT_EQ(q[3]->vertices[0].position.x, 30);
}

TEST_F(RichTextLayout, SettersClampAndLayOutAgain) {
  Lay("abc");
  // Taken after the first layout, so that the sums below count just the calls that follow.
  const int marks = rich->materialDirtyMarks();
  rich->SetFontSize(0);
  EXPECT_EQ(rich->fontSize(), 1);
  rich->SetFontSize(40);
  // Twice the font size doubles the advance to 20, giving 60 for three characters.
  EXPECT_FLOAT_EQ(rich->preferredWidth(), 60);
  rich->SetMaxChars(-3);
  EXPECT_EQ(rich->maxChars(), 0);
  // A limit of zero drops the whole text, but the appended newline remains and still makes one
  // line.
  EXPECT_EQ(rich->parsedText(), U"\n");
  EXPECT_EQ(rich->lines().size(), 1u);
  // The limit counts markup: a cut tag is text.
  rich->SetMaxChars(4);
  Lay("<b>xy");
  // Four characters of the input are kept, which is <b>x: the tag is complete and takes effect,
  // leaving one letter.
  EXPECT_EQ(rich->GetNormalString(), "x\n");
  Lay("<url=a>");
  EXPECT_EQ(rich->GetNormalString(), "<url\n");
  // Four setter calls and two Lay calls, each marking the material once; clamped values count as
  // well.
  EXPECT_EQ(rich->materialDirtyMarks(), marks + 6);
  // The ellipsis settings and an outline colour with the outline off only store.
  rich->SetEllipsis(true);
  rich->SetOutLineColor(Color32{1, 1, 1, 1});
  EXPECT_EQ(rich->materialDirtyMarks(), marks + 6);
  rich->SetIsNeedOutLine(true);
  rich->SetOutLineColor(Color32{2, 2, 2, 2});
  // Turning the outline on adds one mark, and with it on a change of its colour adds another.
  EXPECT_EQ(rich->materialDirtyMarks(), marks + 8);
}

TEST_F(RichTextLayout, NoFontNoLines) {
  // Without a font the layout ends with no lines and zero width, not even the line for the
  // appended newline.
  rich->SetFont(nullptr);
  EXPECT_TRUE(Lay("abc").empty());
  EXPECT_FLOAT_EQ(rich->preferredWidth(), 0);
}

}  // namespace
}  // namespace orv
