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

}  // namespace
}  // namespace orv
