/*
 * Checks how a label's glyph quads are recoloured and outlined between the label and the canvas.
 * The label fills a VertexHelper, and TextEffect rewrites it in place: it tints the corners,
 * splits glyphs for a third colour and adds moved copies for the vertex outline. With the shader
 * outline on, OutlineEx then turns the quads into a triangle list, enlarges them and stores the
 * outline data in spare vertex channels. Some tests call ModifyMesh directly on a mesh, while
 * others run Frame() and read what reached the canvas renderer. The text shader has to be
 * installed before the shader outline is switched on, or the label keeps its default material.
 */
#include "engine/ui/text_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/shader_manager.h"
#include "engine/ui/i_effect_text.h"
#include "engine/ui/outline_ex.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_label.h"
#include "host/assets/asset_bundle.h"
#include "host/render/material.h"
#include "host/render/texture.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/vertex_helper.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {
namespace {

using host::Color32;
using host::UIVertex;
using host::Vector2;
using host::VertexHelper;

// A quad TL, TR, BR, BL from (x0, y0) to (x1, y1) with uv0 from (u0, v0) to (u1, v1).
void AddQuad(VertexHelper& vh, float x0, float y0, float x1, float y1, Vector2 uv_min = {0, 0},
             Vector2 uv_max = {1, 1}) {
  // The corner order is part of what the tests check: entries 0 and 1 are the top edge, 2 and 3
  // the bottom one. v grows upward, so the top corners take the larger v.
  UIVertex tl, tr, br, bl;
  tl.position = {x0, y1, 0};
  tr.position = {x1, y1, 0};
  br.position = {x1, y0, 0};
  bl.position = {x0, y0, 0};
  tl.uv0 = {uv_min.x, uv_max.y};
  tr.uv0 = uv_max;
  br.uv0 = {uv_max.x, uv_min.y};
  bl.uv0 = uv_min;
  vh.AddUIVertexQuad({tl, tr, br, bl});
}

class TextEffectTest : public test::UiWidgetFixture {
 protected:
  void SetUp() override {
    UiWidgetFixture::SetUp();
    label_ = Widget<UGUILabel>("label");
    label_->SetSize(400, 100);
    label_->SetFontSizeValue(20);
    label_->Setcontent("Hi");
    // The tint is deliberately not white, so that glyphs painted white by the effect can be told
    // from untouched ones.
    label_->SetColor(host::Color(0.5f, 0.25f, 1, 1));
    effect_ = PluginStaticFunction::AddTextEffect(label_->gameObject());
  }
  void TearDown() override {
    // Undoes InstallTextShader() before the base teardown. A shader left behind would give the
    // label its own material in the test that expects the default one to stay.
    findShader = nullptr;
    ShaderManager::DestroyInstance();
    UiWidgetFixture::TearDown();
  }
  // The label's own glyph quads.
  VertexHelper Glyphs() const {
    // Builds a new mesh on each call and leaves the effect out, so it serves as the source to
    // compare with.
    VertexHelper vh;
    label_->OnPopulateMesh(vh);
    return vh;
  }
  // The label's glyphs through the effect.
  VertexHelper Modified() const {
    VertexHelper vh = Glyphs();
    // Calls the effect directly, so the result reflects the current settings even when the label
    // was not marked for a rebuild.
    effect_->ModifyMesh(vh);
    return vh;
  }
  // The text shader from the test bundle, known to the shader lookup.
  void InstallTextShader() {
    auto bundle = host::AssetBundle::LoadFromFile(ORV_UI_SHADER_BUNDLE);
    // A failed ASSERT here leaves this helper but not the test that called it, so the test goes on
    // without the shader.
    ASSERT_TRUE(bundle);
    auto shader = bundle->LoadAsset<host::Shader>("text_outline");
    ASSERT_TRUE(shader);
    ShaderManager::Instance().AddShader(shader);
    ShaderManager::Init();
  }

  std::shared_ptr<UGUILabel> label_;
  std::shared_ptr<TextEffect> effect_;
};

TEST_F(TextEffectTest, DefaultsPaintTheGlyphsWhiteInPlace) {
  const VertexHelper before = Glyphs();
  ASSERT_EQ(before.currentVertCount(), 8) << "two glyphs";
  const VertexHelper after = Modified();
  ASSERT_EQ(after.currentVertCount(), 8);
  // Two triangles of three indices for each of the two glyphs.
  EXPECT_EQ(after.currentIndexCount(), 12);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(after.vertices()[i].position, before.vertices()[i].position);
    EXPECT_EQ(after.vertices()[i].color, Color32(255, 255, 255, 255)) << i;
    // Guards the check above: had the label been white already, the repaint would prove nothing.
    EXPECT_NE(before.vertices()[i].color, Color32(255, 255, 255, 255));
  }
  // One colour leaves the label's tint in the vertices.
  effect_->SetGradientType(GradientType::OneColor);
  EXPECT_EQ(Modified().vertices()[0].color, before.vertices()[0].color);
}

// The counts are built from quads of 4. A vertex outline makes five copies of a glyph, 5 * 4 = 20;
// a third colour cuts a glyph into two quads, 8, or 5 * 8 = 40 with the outline. The shader
// outline adds one plain quad to the two halves: 4 + 8 = 12.
TEST_F(TextEffectTest, EachModeEmitsItsVertexCountPerGlyph) {
  struct Case {
    const char* mode;
    GradientType type;
    bool outline, shader;
    int per_glyph;
  };
  const Case cases[] = {
      {"two colours", GradientType::TwoColor, false, false, 4},
      {"two colours, vertex outline", GradientType::TwoColor, true, false, 20},
      {"one colour, vertex outline", GradientType::OneColor, true, false, 20},
      {"three colours", GradientType::ThreeColor, false, false, 8},
      {"three colours, vertex outline", GradientType::ThreeColor, true, false, 40},
      {"three colours, shader outline", GradientType::ThreeColor, true, true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The effect is shared by the cases, so each one sets all three switches and inherits nothing
    // from the case before.
    effect_->SetGradientType(c.type);
    effect_->SetEnableOutline(c.outline);
    effect_->SetShaderOutLine(c.shader);
    // The shader outline's own step is measured on its own below.
    effect_->outlineEx()->SwitchShaderOutLine(false);
    const VertexHelper vh = Modified();
    EXPECT_EQ(vh.currentVertCount(), 2 * c.per_glyph);
    // Six indices per quad: for 40 vertices per glyph that is 2 * 40 / 4 * 6 = 120.
    EXPECT_EQ(vh.currentIndexCount(), 2 * c.per_glyph / 4 * 6);
  }
}

TEST_F(TextEffectTest, VertexOutlineDrawsFourMovedCopiesUnderEachGlyph) {
  effect_->SetEnableOutline(true);
  effect_->SetOutLineWidth(2);
  effect_->SetOutLineColor(host::Color(1, 0, 0, 0.5f));
  effect_->SetTopColor(host::Color::green());
  effect_->SetBottomColor(host::Color::blue());
  const VertexHelper glyphs = Glyphs();
  const VertexHelper vh = Modified();
  // One copy per diagonal, moved by the outline width of 2 on both axes.
  const Vector2 offsets[] = {{-2, 2}, {2, 2}, {-2, -2}, {2, -2}};
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    for (int copy = 0; copy < 4; ++copy) {
      for (int k = 0; k < 4; ++k) {
        // A glyph takes a block of 20 vertices: the four copies at 0 to 15, then the glyph itself
        // at 16 to 19. Coming last, it is drawn over its own outline.
        const UIVertex& v = vh.vertices()[g * 20 + copy * 4 + k];
        const UIVertex& src = glyphs.vertices()[g * 4 + k];
        EXPECT_FLOAT_EQ(v.position.x, src.position.x + offsets[copy].x);
        EXPECT_FLOAT_EQ(v.position.y, src.position.y + offsets[copy].y);
        EXPECT_EQ(v.color, Color32(host::Color(1, 0, 0, 0.5f)));
      }
    }
    const UIVertex* glyph = &vh.vertices()[g * 20 + 16];
    EXPECT_EQ(glyph[0].position, glyphs.vertices()[g * 4].position);
    // The top edge takes the top colour and the bottom edge the bottom colour; the outline colour,
    // with its half alpha, stays on the copies.
    EXPECT_EQ(glyph[0].color, Color32(0, 255, 0, 255));
    EXPECT_EQ(glyph[1].color, Color32(0, 255, 0, 255));
    EXPECT_EQ(glyph[2].color, Color32(0, 0, 255, 255));
    EXPECT_EQ(glyph[3].color, Color32(0, 0, 255, 255));
  }
}

TEST_F(TextEffectTest, ThreeColoursSplitTheGlyphAtTheOffset) {
  struct Case {
    float offset, left_y, right_y;
  };
  effect_->SetGradientType(GradientType::ThreeColor);
  effect_->SetMiddleColor(host::Color::red());
  // The offset is measured down from the top edge. At 0.5 the cut meets the left side at 5 and the
  // right side slightly lower, at 4.95; at 0 it lies on the top edge and the upper part has no
  // height.
  for (const Case& c : {Case{0.5f, 5, 4.95f}, Case{0, 10, 10}}) {
    SCOPED_TRACE(c.offset);
    effect_->SetColorOffset(c.offset);
    VertexHelper vh;
    // A new quad for each case, because ModifyMesh replaces the mesh it is given.
    AddQuad(vh, 0, 0, 10, 10, {0, 0.2f}, {0.1f, 0.4f});
    effect_->ModifyMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 8);
    const auto& v = vh.vertices();
    // V0, V1, MR, ML, ML, MR, V2, V3.
    EXPECT_FLOAT_EQ(v[2].position.y, c.right_y);
    EXPECT_FLOAT_EQ(v[3].position.y, c.left_y);
    // Both halves repeat the two cut vertices at equal positions, so no gap opens between them.
    EXPECT_EQ(v[4].position, v[3].position);
    EXPECT_EQ(v[5].position, v[2].position);
    EXPECT_FLOAT_EQ(v[2].position.x, 10);
    EXPECT_FLOAT_EQ(v[3].position.x, 0);
    EXPECT_EQ(v[2].color, Color32(255, 0, 0, 255));
    // Upright in the font texture: the middle uv runs along v.
    EXPECT_FLOAT_EQ(v[2].uv0.x, 0.1f);
    // The uv follows the offset itself, not the slightly lower right position: 0.4 - 0.2 * 0.5 =
    // 0.3, and 0.4 for offset 0.
    EXPECT_FLOAT_EQ(v[2].uv0.y, 0.4f - 0.2f * c.offset);
    EXPECT_FLOAT_EQ(v[3].uv0.x, 0);
  }
  // A glyph stored turned (u changes down the glyph) takes the middle uv along u.
  effect_->SetColorOffset(0.5f);
  VertexHelper vh;
  AddQuad(vh, 0, 0, 10, 10);
  for (int i = 0; i < 4; ++i) {
    UIVertex v;
    vh.PopulateUIVertex(v, i);
    // The top corners get u = 0 and the bottom ones u = 1, while v runs from 0 on the left to 1 on
    // the right.
    v.uv0 = {i < 2 ? 0.0f : 1.0f, i == 0 || i == 3 ? 0.0f : 1.0f};
    // PopulateUIVertex fills a copy, so the changed uv has to be written back.
    vh.SetUIVertex(v, i);
  }
  effect_->ModifyMesh(vh);
  // Halfway down the glyph is now halfway along u, and the right side keeps v = 1.
  EXPECT_FLOAT_EQ(vh.vertices()[2].uv0.x, 0.5f);
  EXPECT_FLOAT_EQ(vh.vertices()[2].uv0.y, 1);
}

TEST_F(TextEffectTest, AlphaAndColourSettersRedrawOnlyWhereTheyShould) {
  effect_->SetOutLineColor(host::Color(0, 0, 0, 0.75f));
  effect_->SetAlpah(0.5f);
  // Conversion to bytes cuts the fraction off: 0.5 * 255 = 127.5 becomes 127, and 0.75 * 255 =
  // 191.25 becomes 191.
  EXPECT_EQ(Color32(effect_->GetTopColor()).a, 127);
  EXPECT_EQ(effect_->middleColor().a, 127);
  EXPECT_EQ(effect_->bottomColor().a, 127);
  EXPECT_EQ(Color32(effect_->GetOutLineColor()).a, 191) << "the outline keeps its alpha";
  EXPECT_TRUE(label_->verticesDirty());

  // The frame rebuilds the label and clears the dirty flag, so the checks below see just what the
  // next setters do.
  Frame();
  ASSERT_FALSE(label_->verticesDirty());
  effect_->SetMiddleColor(host::Color::red());
  effect_->SetBottomColor(host::Color::red());
  effect_->SetGradientType(GradientType::ThreeColor);
  effect_->SetEnableOutline(true);
  EXPECT_FALSE(label_->verticesDirty()) << "these show at the next rebuild";
  // The top colour does ask for a redraw, and that rebuild picks up the quieter changes as well:
  // 40 vertices per glyph means three colours with a vertex outline.
  effect_->SetTopColor(host::Color::red());
  EXPECT_TRUE(label_->verticesDirty());
  Frame();
  EXPECT_EQ(label_->canvasRenderer()->vertexCount(), 2 * 40);
}

TEST_F(TextEffectTest, EmptyTextEmitsNothing) {
  label_->Setcontent("");
  // The outline is switched on to show that it makes no copies out of nothing.
  effect_->SetEnableOutline(true);
  const VertexHelper vh = Modified();
  EXPECT_EQ(vh.currentVertCount(), 0);
  EXPECT_EQ(vh.currentIndexCount(), 0);
}

TEST_F(TextEffectTest, ShaderOutlineInstallsTheTextShaderAndOpensTheChannels) {
  // Must come before SetShaderOutLine(true), which looks the shader up.
  InstallTextShader();

  effect_->SetEnableOutline(true);
  effect_->SetOutLineWidth(1.5f);
  effect_->SetShaderOutLine(true);
  auto outline = effect_->outlineEx();
  ASSERT_TRUE(outline);
  EXPECT_TRUE(outline->openState());
  // The width was set before the shader outline was on and is still handed over to the outline
  // component.
  EXPECT_FLOAT_EQ(outline->OutlineWidth, 1.5f);
  EXPECT_EQ(outline->graphic.lock(), label_);
  ASSERT_TRUE(label_->hasOwnMaterial());
  EXPECT_EQ(label_->material()->shader()->name(), TextEffect::OutLineShaderName);
  EXPECT_EQ(label_->material()->GetTexture("_MainTex"), label_->font()->texture());
  namespace ch = host::AdditionalCanvasShaderChannels;
  // OutlineEx stores its data in uv1 to uv3, the normal and the tangent, so the canvas has to
  // carry these channels through to the shader.
  EXPECT_EQ(label_->canvas()->additionalShaderChannels(),
            ch::TexCoord1 | ch::TexCoord2 | ch::TexCoord3 | ch::Normal | ch::Tangent);

  // Two colours: the drawn mesh is the enlarged triangle list, 6 entries per glyph.
  Frame();
  ASSERT_EQ(label_->canvasRenderer()->vertexCount(), 12);
  // normal.z holds the outline width.
  EXPECT_FLOAT_EQ(label_->canvasRenderer()->vertices()[0].normal.z, 1.5f);

  // Back to the vertex outline: the outline component is switched off at the next rebuild.
  effect_->SetShaderOutLine(false);
  // Switching off waits for the rebuild, while switching on further down takes effect at once.
  EXPECT_TRUE(outline->enabled());
  Frame();
  EXPECT_FALSE(outline->enabled());
  EXPECT_EQ(label_->canvasRenderer()->vertexCount(), 2 * 20);
  effect_->SetShaderOutLine(true);
  EXPECT_TRUE(outline->enabled());
  // Going off and on again reuses the component instead of adding a second one.
  EXPECT_EQ(label_->sceneObject()->GetComponents<OutlineEx>().size(), 1u);
}

// A text graphic of a higher floor beside the label, as the effect sees it (the rich text).
class BesideText : public host::Component, public IEffectText {
 public:
  // The font counts as missing until a test assigns a texture, which lets one object play both
  // cases.
  bool HasEffectFont() const override { return font_texture != nullptr; }
  std::shared_ptr<host::Texture2D> EffectFontTexture() const override { return font_texture; }
  // Keeps a record of the calls, so a test can check how often a colour was handed over as well as
  // which one.
  void SetContentColor(const host::Color& value) override { content.push_back(value); }

  std::shared_ptr<host::Texture2D> font_texture;
  std::vector<host::Color> content;
};

TEST_F(TextEffectTest, ATextBesideTakesTheOneColourAndLendsItsFontTexture) {
  // Added after the effect was created, so the effect can't rely on a search made at creation.
  auto beside = label_->gameObject()->AddComponent<BesideText>();
  effect_->SetTopColor(host::Color(1, 0, 0, 1));
  Modified();
  EXPECT_TRUE(beside->content.empty()) << "only one colour is handed on";
  effect_->SetGradientType(GradientType::OneColor);
  Modified();
  // The colour passed on is the top colour, once for the one ModifyMesh call in this mode.
  EXPECT_EQ(beside->content, std::vector<host::Color>{host::Color(1, 0, 0, 1)});

  // The material's font texture: the label's while the text beside has no font, then its own.
  InstallTextShader();
  effect_->SetShaderOutLine(true);
  ASSERT_TRUE(label_->hasOwnMaterial());
  EXPECT_EQ(label_->material()->GetTexture("_MainTex"), label_->font()->texture());
  beside->font_texture = host::Texture2D::Create(8, 8);
  // The switch is already on, but setting it again is what refreshes the material's texture.
  effect_->SetShaderOutLine(true);
  EXPECT_EQ(label_->material()->GetTexture("_MainTex"), beside->font_texture);

  // Once destroyed it is left alone.
  host::Object::DestroyImmediate(beside);
  Modified();
  effect_->SetShaderOutLine(true);
  // The local shared_ptr still holds the destroyed component, so its record can be read; no second
  // colour has arrived.
  EXPECT_EQ(beside->content.size(), 1u);
  EXPECT_EQ(label_->material()->GetTexture("_MainTex"), label_->font()->texture());
}

TEST_F(TextEffectTest, WithoutTheTextShaderTheDefaultMaterialStays) {
  effect_->SetShaderOutLine(true);
  EXPECT_FALSE(label_->hasOwnMaterial());
  // The outline component opens even though no material could be set up for it.
  EXPECT_TRUE(effect_->outlineEx()->openState());
}

// Drives OutlineEx without a TextEffect, except where a test adds one. The outline is switched on
// in SetUp because ModifyMesh leaves the mesh alone otherwise, and the four colour parts differ so
// that a swapped channel would show.
class OutlineExTest : public test::UiWidgetFixture {
 protected:
  void SetUp() override {
    UiWidgetFixture::SetUp();
    outline_ = Widget<UGUILabel>("label")->gameObject()->AddComponent<OutlineEx>();
    outline_->SwitchShaderOutLine(true);
    outline_->SetOutLineColor(host::Color(0.1f, 0.2f, 0.3f, 0.4f));
  }
  std::shared_ptr<OutlineEx> outline_;
};

TEST_F(OutlineExTest, EnlargesAnUprightQuadAndWritesTheShaderChannels) {
  struct Case {
    float width;
    float x0, y0, x1, y1;
    Vector2 uv_min, uv_max;
  };
  // With width 1 each side moves out by 1, so 0..10 becomes -1..11. The uv grows at the glyph's
  // own scale: 0.1 over 10 units is 0.01 per unit, giving 0.09..0.21. Width 0 moves nothing but
  // still writes the channels.
  for (const Case& c : {Case{1, -1, -1, 11, 21, {0.09f, 0.19f}, {0.21f, 0.41f}},
                        Case{0, 0, 0, 10, 20, {0.1f, 0.2f}, {0.2f, 0.4f}}}) {
    SCOPED_TRACE(c.width);
    outline_->SetOutLineWidth(c.width);
    VertexHelper vh;
    AddQuad(vh, 0, 0, 10, 20, {0.1f, 0.2f}, {0.2f, 0.4f});
    outline_->ModifyMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 6);
    for (const UIVertex& v : vh.vertices()) {
      // Corners are told apart by their side of the quad's centre, so the check doesn't depend on
      // the order of the triangle list.
      const bool right = v.position.x > 5, top = v.position.y > 10;
      EXPECT_NEAR(v.position.x, right ? c.x1 : c.x0, 1e-5f);
      EXPECT_NEAR(v.position.y, top ? c.y1 : c.y0, 1e-5f);
      EXPECT_NEAR(v.uv0.x, right ? c.uv_max.x : c.uv_min.x, 1e-5f);
      EXPECT_NEAR(v.uv0.y, top ? c.uv_max.y : c.uv_min.y, 1e-5f);
      // uv1 and uv2 keep the lowest and highest uv of the original glyph, which can no longer be
      // read from the enlarged uv0.
      EXPECT_EQ(v.uv1, Vector2(0.1f, 0.2f));
      EXPECT_EQ(v.uv2, Vector2(0.2f, 0.4f));
      EXPECT_EQ(v.uv3, Vector2(0.1f, 0.2f));
      // Blue and alpha of the outline colour travel in the tangent's z and w.
      EXPECT_FLOAT_EQ(v.tangent.z, 0.3f);
      EXPECT_FLOAT_EQ(v.tangent.w, 0.4f);
      EXPECT_FLOAT_EQ(v.normal.z, c.width);
    }
  }
}

TEST_F(OutlineExTest, TurnedGlyphGrowsAlongItsStoredDirection) {
  // The glyph lies on its side in the font texture: u runs down the glyph, v across it.
  outline_->SetOutLineWidth(1);
  VertexHelper vh;
  AddQuad(vh, 0, 0, 10, 20);
  // Listed in the quad's order: top left, top right, bottom right, bottom left.
  const Vector2 uv[] = {{0.2f, 0.1f}, {0.2f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.1f}};
  for (int i = 0; i < 4; ++i) {
    UIVertex v;
    vh.PopulateUIVertex(v, i);
    v.uv0 = uv[i];
    vh.SetUIVertex(v, i);
  }
  outline_->ModifyMesh(vh);
  // The top-left corner (first entry) moves outward in the texture as well: 1/10 of the width
  // step along v, 1/20 of the height step along u.
  EXPECT_NEAR(vh.vertices()[0].uv0.x, 0.19f, 1e-5f);
  EXPECT_NEAR(vh.vertices()[0].uv0.y, 0.09f, 1e-5f);
  EXPECT_EQ(vh.vertices()[0].uv1, Vector2(0.2f, 0.1f));
  EXPECT_EQ(vh.vertices()[0].uv2, Vector2(0.4f, 0.2f));
}

TEST_F(OutlineExTest, ThreeColourTextEnlargesOnlyThePlainCopies) {
  auto effect = PluginStaticFunction::AddTextEffect(outline_->gameObject());
  effect->SetGradientType(GradientType::ThreeColor);
  effect->SetEnableOutline(true);
  effect->SetOutLineWidth(2);
  effect->SetShaderOutLine(true);
  // The effect takes over the OutlineEx already on the object, so the settings made through it
  // reach outline_.
  ASSERT_EQ(effect->outlineEx(), outline_);
  ASSERT_TRUE(outline_->threeColor());
  VertexHelper vh;
  for (int g = 0; g < 3; ++g) AddQuad(vh, g * 20.0f, 0, g * 20.0f + 10, 10);
  effect->ModifyMesh(vh);
  // Each glyph has a plain quad and two halves, three quads of 6 entries: 3 * 18 = 54.
  ASSERT_EQ(vh.currentVertCount(), 54);
  for (int i = 0; i < 54; ++i) {
    // The plain copy comes first in each block of 18, beneath the coloured halves. Its normal.z
    // carries the width, while the halves keep -1, which marks them as not enlarged.
    const bool plain = i % 18 < 6;
    EXPECT_EQ(vh.vertices()[i].normal.z, plain ? 2 : -1) << i;
  }
  // The plain copy grows by the width; the halves keep the glyph's size.
  EXPECT_FLOAT_EQ(vh.vertices()[0].position.x, -2);
  EXPECT_FLOAT_EQ(vh.vertices()[6].position.x, 0);
}

TEST_F(OutlineExTest, LeavesTheMeshAloneWhenOffOrTooSmall) {
  VertexHelper vh;
  AddQuad(vh, 0, 0, 10, 20);
  outline_->SwitchShaderOutLine(false);
  outline_->SetOutLineWidth(3);
  outline_->ModifyMesh(vh);
  EXPECT_EQ(vh.currentVertCount(), 4);
  EXPECT_EQ(vh.currentIndexCount(), 6);
  // AddQuad sets no normal, so -1 is the value a vertex starts with, and it shows that no width
  // was written.
  EXPECT_EQ(vh.vertices()[0].normal.z, -1);

  // Two loose vertices make no triangle: nothing is processed, nothing breaks.
  outline_->SwitchShaderOutLine(true);
  VertexHelper loose;
  loose.AddVert(UIVertex());
  loose.AddVert(UIVertex());
  outline_->ModifyMesh(loose);
  EXPECT_EQ(loose.currentIndexCount(), 0);
}

}  // namespace
}  // namespace orv
