#include "engine/ui_lists/host_rich_text_font.h"

#include <gtest/gtest.h>

#include "tests/engine/ui_lists/rich_text_fixture.h"

namespace orv {
namespace {

class DejaVuRichText : public test::RichTextFixture {
 protected:
  void SetUp() override {
    RichTextFixture::SetUp();
    dejavu = HostRichTextFont::Builtin();
    ASSERT_NE(dejavu, nullptr);
    rich->SetFont(dejavu);
  }
  std::shared_ptr<HostRichTextFont> dejavu;
};

TEST_F(DejaVuRichText, ASentenceWrapsAtTheWidth) {
  Size(120, 400);
  const auto& lines = Lay("The quick brown fox jumps over the lazy dog");
  ASSERT_GE(lines.size(), 3u);
  float all = 0;
  for (const auto& line : lines) {
    EXPECT_LT(line->width, 120);
    EXPECT_GT(line->width, 60);   // a line breaks only when the next character no longer fits
    EXPECT_GT(line->height, 10);  // grown to the glyphs, above the base line height
    all += line->width;
    for (const auto& q : line->charDatas) {
      EXPECT_LE(q.vertices[1].position.x, 120 + 1);
      // Real uvs: inside the font texture and not degenerate.
      EXPECT_GE(q.vertices[0].uv0.x, 0);
      EXPECT_LE(q.vertices[1].uv0.x, 1);
      EXPECT_LT(q.vertices[0].uv0.x, q.vertices[1].uv0.x);
    }
  }
  EXPECT_EQ(rich->GetNormalString(), "Thequickbrownfoxjumpsoverthelazydog\n");
  // Nothing lost: unwrapped, the same text is one line as wide as the wrapped ones together
  // plus the advances of the blanks the wraps fell on.
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Overflow);
  ASSERT_EQ(rich->lines().size(), 1u);
  EXPECT_GE(rich->lines()[0]->width, all);
}

TEST_F(DejaVuRichText, BoldIsWiderThanNormal) {
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Overflow);
  const float normal = Lay("Rich text")[0]->width;
  const float bold = Lay("<b>Rich text</b>")[0]->width;
  EXPECT_GT(normal, 40);
  EXPECT_GT(bold, normal);
  USRTGlyph g;
  EXPECT_TRUE(dejavu->GetCharacterInfo(U'R', g, 20, USRTFontStyle::Bold));
}

TEST_F(DejaVuRichText, ChineseComesFromTheFallbackFaceAndWrapsByItsAdvances) {
  USRTGlyph zhong;
  dejavu->RequestCharacters(U"中", rich->fontSize(), USRTFontStyle::Normal);
  ASSERT_TRUE(dejavu->GetCharacterInfo(U'中', zhong, rich->fontSize(), USRTFontStyle::Normal));
  if (!dejavu->hostFont()->HasCharacter(U'中')) GTEST_SKIP() << "no CJK fallback font";
  // A full-width ideograph is one em wide.
  EXPECT_EQ(zhong.advance, static_cast<float>(rich->fontSize()));
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Overflow);
  const auto& one = Lay("中文AB");
  ASSERT_EQ(one.size(), 1u);
  USRTGlyph a, b;
  dejavu->GetCharacterInfo(U'A', a, rich->fontSize(), USRTFontStyle::Normal);
  dejavu->GetCharacterInfo(U'B', b, rich->fontSize(), USRTFontStyle::Normal);
  EXPECT_FLOAT_EQ(one[0]->width, 2 * zhong.advance + a.advance + b.advance);
  // The line grows to the ideographs' ink.
  EXPECT_GE(one[0]->height, static_cast<float>(zhong.maxY - zhong.minY));
  // Wrapped at three ideographs' width, six ideographs make two lines.
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Wrap);
  Size(3 * zhong.advance + 1, 400);
  EXPECT_EQ(Lay("中文中文中文").size(), 2u);
}

}  // namespace
}  // namespace orv
