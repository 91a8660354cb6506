/*
 * Checks how laid-out rich text becomes a mesh and how a click finds a link in it. Lay() parses
 * and lays out a string into lines of quads, and OnPopulateMesh turns those quads into vertices
 * and indices, with extra copies when an outline is on. The mesh tests compare the two quad by
 * quad, so they depend on the order in which quads are written. The link tests click at chosen
 * points and collect what the callback receives in `clicks`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/host_rich_text_font.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/screen/screen.h"
#include "host/ui/event_data.h"
#include "host/ui/vertex_helper.h"
#include "tests/engine/ui_lists/rich_text_fixture.h"
#include "tests/engine/ui_lists/rich_text_lua_fixture.h"

namespace orv {
namespace {

using host::Color32;

class RichTextMesh : public test::RichTextFixture {
 protected:
  // The mesh of every line, as the widget's mesh callback builds it.
  host::VertexHelper Mesh() {
    host::VertexHelper vh;
    rich->OnPopulateMesh(vh);
    return vh;
  }
};

TEST_F(RichTextMesh, OutlineCopiesEachGlyphFourTimesBeforeItButNotTheWire) {
  rich->SetIsNeedOutLine(true);
  rich->SetOutLineWidth(2);
  rich->SetOutLineColor(Color32{9, 8, 7, 255});
  const auto& lines = Lay("<u>ab</u>");
  ASSERT_EQ(lines.size(), 1u);
  const auto& quads = lines[0]->charDatas;
  ASSERT_EQ(quads.size(), 3u);
  ASSERT_EQ(quads[2].charType, CharType::UnderWire);

  const host::VertexHelper vh = Mesh();
  // Each of the 2 glyphs gives 4 outline copies and itself, and the wire gives one quad: 2 * 5 + 1
  // = 11.
  ASSERT_EQ(vh.currentVertCount(), 11 * 4);
  const float offsets[4][2] = {{2, 2}, {2, -2}, {-2, -2}, {-2, 2}};
  for (int glyph = 0; glyph < 2; ++glyph) {
    for (int copy = 0; copy < 5; ++copy) {
      SCOPED_TRACE(testing::Message() << "glyph " << glyph << " copy " << copy);
      for (int k = 0; k < 4; ++k) {
        const auto& want = quads[glyph].vertices[k];
        const auto& got = vh.vertices()[(glyph * 5 + copy) * 4 + k];
        // Copy 4 is the glyph itself, unmoved and in its own colour. It follows its copies in the
        // mesh, so it is drawn over them.
        const float dx = copy < 4 ? offsets[copy][0] : 0;
        const float dy = copy < 4 ? offsets[copy][1] : 0;
        EXPECT_FLOAT_EQ(got.position.x, want.position.x + dx);
        EXPECT_FLOAT_EQ(got.position.y, want.position.y + dy);
        EXPECT_EQ(got.uv0, want.uv0);
        const Color32 outline{9, 8, 7, 255};
        EXPECT_EQ(got.color, copy < 4 ? outline : want.color);
      }
    }
  }
  // The wire starts at vertex 40, after 10 glyph quads of 4 vertices.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(vh.vertices()[40 + k].position, quads[2].vertices[k].position);
  }
  ASSERT_EQ(vh.currentIndexCount(), 11 * 6);
  for (int q = 0; q < 11; ++q) {
    // Two triangles share the diagonal of each quad; the last quad, 10, gives 40, 41, 42 and 42,
    // 43, 40.
    const std::vector<int> want = {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 3, 4 * q};
    EXPECT_EQ(std::vector<int>(vh.indices().begin() + 6 * q, vh.indices().begin() + 6 * q + 6),
              want)
        << "quad " << q;
  }
  // Off again: one quad per record.
  rich->SetIsNeedOutLine(false);
  EXPECT_EQ(Mesh().currentVertCount(), 3 * 4);
}

TEST_F(RichTextMesh, ClampedSettingsAndNoFontGiveAnEmptyMesh) {
  rich->SetMaxChars(-5);
  EXPECT_EQ(rich->maxChars(), 0);
  Lay("abc");
  // With no characters allowed only the closing newline is left, which still makes a line but no
  // quad.
  EXPECT_EQ(rich->parsedText(), U"\n");
  EXPECT_EQ(rich->lines().size(), 1u);
  EXPECT_EQ(Mesh().currentVertCount(), 0);
  rich->SetFontSize(0);
  EXPECT_EQ(rich->fontSize(), 1);
  rich->SetMaxChars(100);
  rich->SetFont(nullptr);
  // Without a font there is not even an empty line, unlike the case of zero characters above.
  Lay("abc");
  EXPECT_TRUE(rich->lines().empty());
  EXPECT_EQ(Mesh().currentVertCount(), 0);
}

TEST_F(RichTextMesh, MainTextureIsTheFontMaterialsThenTheOwnMaterials) {
  EXPECT_EQ(rich->mainTexture(), host::Texture2D::whiteTexture());
  auto own = host::Material::Create(host::Shader::Create("test"));
  auto own_tex = host::Texture2D::Create(2, 2);
  own->SetTexture("_MainTex", own_tex);
  rich->SetMaterial(own);
  EXPECT_EQ(rich->mainTexture(), own_tex);
  auto builtin = HostRichTextFont::Builtin();
  ASSERT_TRUE(builtin);
  rich->SetFont(builtin);
  // The font's texture wins although the widget's own material is still set.
  EXPECT_EQ(rich->mainTexture(), builtin->hostFont()->texture());
}

class RichTextLinkClick : public test::RichTextLuaFixture {
 protected:
  void SetUp() override {
    RichTextLuaFixture::SetUp();
    // Overflow keeps long text from wrapping, so lines break only at the newlines in the test
    // strings.
    rich->SetHorizontalOverflow(USRTHorizontalWrap::Overflow);
    rich->onClickLinkCallBack = [this](const std::string& p) { clicks.push_back(p); };
  }
  std::vector<std::string> clicks;
};

TEST_F(RichTextLinkClick, LeftAndLowerEdgesHitAcrossTwoLines) {
  AddCamera();
  // Line 1: p over [0, 20) x [-20, 0); line 2: p over [0, 10), q over [10, 20), y [-40, -20).
  Lay("<url=p>ab\nc</url><url=q>d</url>");
  ASSERT_EQ(rich->lines().size(), 2u);
  struct Case {
    float x, y;
    const char* want;
  };
  const Case cases[] = {
      {0, -20, "p"}, {19.5f, -1, "p"}, {20, -10, ""},    {10, 0, ""},   {10, -20, "p"},
      {0, -40, "p"}, {10, -30, "q"},   {9.9f, -39, "p"}, {20, -30, ""}, {5, -40.5f, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    clicks.clear();
    Click(c.x, c.y);
    EXPECT_EQ(clicks, std::string(c.want).empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.want});
  }
}

TEST_F(RichTextLinkClick, IgnoredWhileDraggingWithoutCallbackOrCamera) {
  Lay("<url=p>ab</url>");
  Click(5, -10);
  EXPECT_TRUE(clicks.empty()) << "no object tagged UICamera";
  AddCamera();
  host::PointerEventData data(nullptr);
  rich->OnBeginDrag(data);
  Click(5, -10);
  EXPECT_TRUE(clicks.empty()) << "dragging";
  rich->OnEndDrag(data);
  Click(5, -10);
  EXPECT_EQ(clicks, std::vector<std::string>{"p"});
  // A missing callback must be tolerated: the click passes and the count stays at 1.
  rich->onClickLinkCallBack = nullptr;
  Click(5, -10);
  EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
}  // namespace orv
