#include "host/ui/canvas_painter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/assets/asset_types.h"
#include "host/assets/font.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/render/software_rasterizer.h"
#include "host/screen/screen_pixels.h"
#include "host/ui/canvas_group.h"
#include "host/ui/image.h"
#include "host/ui/mask.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_mask_2d.h"
#include "host/ui/text.h"
#include "tests/host/ui/ui_fixture.h"

namespace orv::host {
namespace {

// The canvas is 800 x 600 pixels, overlay, scale 1: a centred 100 x 100 widget covers the
// pixels 350..449 x 250..349.
class CanvasPainterTest : public UiFixture {
 protected:
  void Paint() {
    Update();
    raster_.Begin(800, 600, Color32(0, 0, 0, 255));
    CanvasPainter::Paint(raster_);
  }
  Color32 At(int x, int y) const {
    const auto& rgb = raster_.rgb();
    const size_t i = (static_cast<size_t>(599 - y) * 800 + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2], 255};
  }
  // Pixels of the buffer that are not black, inside and outside a pixel rectangle.
  struct Ink {
    int inside = 0, outside = 0;
  };
  Ink InkIn(int x0, int y0, int x1, int y1) const {
    Ink ink;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const Color32 c = At(x, y);
        if (c.r == 0 && c.g == 0 && c.b == 0) continue;
        (x >= x0 && x < x1 && y >= y0 && y < y1 ? ink.inside : ink.outside)++;
      }
    return ink;
  }
  template <typename T>
  std::shared_ptr<T> Widget(const std::string& name, const Vector2& pos, const Vector2& size,
                            const Color& color,
                            const std::shared_ptr<SceneObject>& parent = nullptr) {
    auto w = Add<T>(name, size, parent);
    RectOf(*w)->SetAnchoredPosition(pos);
    w->SetColor(color);
    return w;
  }
  static std::shared_ptr<Texture2D> Texture(int w, int h, std::vector<Color32> rows_from_top) {
    std::vector<uint8_t> rgba;
    for (const auto& c : rows_from_top) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    auto t = Texture2D::Create(w, h);
    t->SetPixels(w, h, std::move(rgba));
    return t;
  }
  static void ExpectNear(const Color32& got, float r, float g, float b, int tolerance = 1) {
    EXPECT_NEAR(got.r, r, tolerance);
    EXPECT_NEAR(got.g, g, tolerance);
    EXPECT_NEAR(got.b, b, tolerance);
  }

  static std::shared_ptr<SceneObject> Obj(const Component& c) {
    return std::static_pointer_cast<SceneObject>(c.sceneObject()->shared_from_this());
  }

  SoftwareRasterizer raster_;
};

TEST_F(CanvasPainterTest, SolidQuadFillsExactlyItsPixels) {
  Widget<Image>("box", {0, 0}, {100, 100}, Color(1, 0, 0, 1));
  Widget<Image>("offset", {-300, 200}, {10.5f, 4}, Color(0, 1, 0, 1));
  Paint();
  EXPECT_EQ(At(350, 250), Color32(255, 0, 0, 255));
  EXPECT_EQ(At(449, 349), Color32(255, 0, 0, 255));
  EXPECT_EQ(At(400, 300), Color32(255, 0, 0, 255));
  for (auto [x, y] : {std::pair{349, 300}, {450, 300}, {400, 249}, {400, 350}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(At(x, y), Color32(0, 0, 0, 255));
  }
  EXPECT_EQ(InkIn(350, 250, 450, 350).inside, 100 * 100);
  // 94.75..105.25 x 498..502: the pixels whose centres lie inside, and no others.
  EXPECT_EQ(InkIn(95, 498, 105, 502).inside, 10 * 4);
  EXPECT_EQ(InkIn(95, 498, 105, 502).outside, 100 * 100);
}

TEST_F(CanvasPainterTest, TexturedQuadSamplesBilinearlyTimesVertexColour) {
  // Rows from the top: red green / blue white.
  auto tex =
      Texture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
  auto raw = Widget<RawImage>("raw", {0, 0}, {100, 100}, Color(1, 1, 1, 1));
  raw->SetTexture(tex);
  Paint();
  // Texel centres sit a quarter of the way in; beyond them the edge texels hold.
  ExpectNear(At(351, 348), 255, 0, 0);  // top-left: red
  ExpectNear(At(448, 348), 0, 255, 0);  // top-right: green
  ExpectNear(At(351, 251), 0, 0, 255);  // bottom-left: blue
  ExpectNear(At(448, 251), 255, 255, 255);
  // The centre mixes all four equally.
  const float centre_u = 400.5f / 100 - 3.5f, centre_v = 300.5f / 100 - 2.5f;
  float expect[4];
  SoftwareRasterizer::Sample(*tex, centre_u, centre_v, expect);
  ExpectNear(At(400, 300), expect[0] * 255, expect[1] * 255, expect[2] * 255);
  EXPECT_NEAR(expect[0], 0.5f, 0.02f);
  EXPECT_NEAR(expect[1], 0.5f, 0.02f);
  EXPECT_NEAR(expect[2], 0.5f, 0.02f);

  raw->SetColor(Color(0.5f, 1, 1, 1));
  Paint();
  ExpectNear(At(351, 348), 128, 0, 0);
}

TEST_F(CanvasPainterTest, RawImageOfARenderTextureLeavesWhatLiesBeneath) {
  // Set up as a capture sets its image: a camera's target and the combining material.
  auto target = RenderTexture::Create(256, 256, 24, RenderTextureFormat::ARGB32, "target");
  auto combine = Material::Create(Shader::Create("ImageEffect/RawImageShader"), "combine");
  Widget<Image>("panel", {0, 0}, {400, 400}, Color(0, 0, 1, 1));
  auto inner = Widget<RawImage>("capture", {0, 0}, {100, 100}, Color(1, 1, 1, 1));
  // On a root canvas's own object the image takes the screen's size.
  auto top = SceneObject::Create("CaptureCanvas");
  top->AddComponent<Canvas>()->SetSortingOrder(1);
  auto whole = top->AddComponent<RawImage>();
  for (const auto& raw : {inner, whole}) {
    raw->SetTexture(target);
    raw->SetMaterial(combine);
  }
  Paint();
  const Ink ink = InkIn(200, 100, 600, 500);
  EXPECT_EQ(ink.inside, 400 * 400);
  EXPECT_EQ(ink.outside, 0);
  for (auto [x, y] : {std::pair{400, 300}, {350, 250}, {200, 100}, {599, 499}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(At(x, y), Color32(0, 0, 255, 255));
  }
}

TEST_F(CanvasPainterTest, SpriteDrawsItsAtlasRegionOnly) {
  // A 4 x 2 atlas: the left half yellow, the right half cyan; the sprite is the right half.
  const Color32 y(255, 255, 0, 255), c(0, 255, 255, 255);
  auto atlas = Texture(4, 2, {y, y, c, c, y, y, c, c});
  auto image = Widget<Image>("icon", {0, 0}, {40, 40}, Color(1, 1, 1, 1));
  image->SetSprite(Sprite::Create("right", atlas, Rect(2, 0, 2, 2), {0.5f, 0.5f}));
  Paint();
  const Ink ink = InkIn(380, 280, 420, 320);
  EXPECT_EQ(ink.inside, 40 * 40);
  EXPECT_EQ(ink.outside, 0);
  // Cyan throughout; only the half texel at the region's left edge mixes in the neighbour.
  for (int yy = 280; yy < 320; yy += 7) {
    for (int x = 380; x < 420; ++x) EXPECT_LT(At(x, yy).r, 128) << x;
    for (int x = 392; x < 420; x += 9) EXPECT_EQ(At(x, yy), c) << x;
  }
}

TEST_F(CanvasPainterTest, LaterQuadsBlendOverEarlierOnesWithStraightAlpha) {
  Widget<Image>("under", {0, 0}, {100, 100}, Color(0, 0, 1, 1));
  Widget<Image>("over", {50, 0}, {100, 100}, Color(1, 0, 0, 0.25f));
  Paint();
  const float a = Color32(Color(1, 0, 0, 0.25f)).a / 255.0f;
  ExpectNear(At(420, 300), 255 * a, 0, 255 * (1 - a));  // both
  ExpectNear(At(360, 300), 0, 0, 255);                  // under only
  ExpectNear(At(480, 300), 255 * a, 0, 0);              // over black
  // Swapping the siblings swaps the result: order, not colour, decides.
  RectOf(*root_->transform()->children()[0])->SetAsLastSibling();
  Paint();
  ExpectNear(At(420, 300), 0, 0, 255);
}

TEST_F(CanvasPainterTest, RectMaskClipsItsChildren) {
  auto clip = Add<RectMask2D>("clip", {100, 100});
  Widget<Image>("wide", {0, 0}, {300, 50}, Color(1, 1, 1, 1), Obj(*clip));
  Paint();
  const Ink ink = InkIn(350, 275, 450, 325);
  EXPECT_EQ(ink.inside, 100 * 50);
  EXPECT_EQ(ink.outside, 0);
}

TEST_F(CanvasPainterTest, StencilMaskShowsChildrenInsideItsShapeOnly) {
  auto mask_image = Widget<Image>("mask", {-100, 0}, {100, 100}, Color(0.2f, 0.2f, 0.2f, 1));
  auto mask = mask_image->sceneObject()->AddComponent<Mask>();
  mask->SetShowMaskGraphic(false);
  auto masked_parent = Obj(*mask_image);
  Widget<Image>("child", {0, 0}, {300, 20}, Color(0, 1, 0, 1), masked_parent);
  // A sibling drawn after the mask's subtree is not clipped by it.
  Widget<Image>("after", {100, 0}, {20, 20}, Color(1, 0, 0, 1));
  Paint();
  EXPECT_EQ(InkIn(250, 290, 350, 310).inside, 100 * 20);  // the child, within the mask
  EXPECT_EQ(At(300, 330), Color32(0, 0, 0, 255));         // the mask draws no colour
  EXPECT_EQ(At(200, 300), Color32(0, 0, 0, 255));         // the child outside the mask
  EXPECT_EQ(At(500, 300), Color32(255, 0, 0, 255));
  EXPECT_EQ(InkIn(250, 290, 350, 310).outside, 20 * 20);
  EXPECT_EQ(raster_.StencilAt(300, 300), 0);  // cleared after the mask's subtree
}

TEST_F(CanvasPainterTest, CanvasGroupAlphaFadesTheSubtree) {
  auto panel = Obj(*Add<RectMask2D>("panel", {200, 200}))->AddComponent<CanvasGroup>();
  panel->SetAlpha(0.5f);
  Widget<Image>("a", {0, 0}, {100, 100}, Color(1, 1, 1, 0.5f), Obj(*panel));
  Paint();
  const float a = Color32(Color(1, 1, 1, 0.5f)).a / 255.0f * 0.5f;
  ExpectNear(At(400, 300), 255 * a, 255 * a, 255 * a);
}

TEST_F(CanvasPainterTest, GreyMaterialDrawsLuminance) {
  auto grey = Material::Create(Shader::Create("UI/ImageGreyShader"), "grey");
  auto image = Widget<Image>("g", {0, 0}, {100, 100}, Color(1, 0.5f, 0, 1));
  image->SetMaterial(grey);
  Paint();
  const Color32 c(Color(1, 0.5f, 0, 1));
  const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  ExpectNear(At(400, 300), l, l, l);
}

TEST_F(CanvasPainterTest, OverridingCanvasesSortByOrderAcrossTheTree) {
  auto top = Widget<Image>("top", {0, 0}, {100, 100}, Color(1, 0, 0, 1));
  auto bottom = Widget<Image>("bottom", {0, 0}, {100, 100}, Color(0, 1, 0, 1));
  auto c1 = top->sceneObject()->AddComponent<Canvas>();
  c1->SetOverrideSorting(true);
  c1->SetSortingOrder(5);
  Paint();
  EXPECT_EQ(At(400, 300), Color32(255, 0, 0, 255));  // order 5 over the root's order 0
  c1->SetSortingOrder(-5);
  Paint();
  EXPECT_EQ(At(400, 300), Color32(0, 255, 0, 255));
}

TEST_F(CanvasPainterTest, CameraCanvasMapsThroughItsCamera) {
  auto cam_object = SceneObject::Create("UICamera");
  auto camera = cam_object->AddComponent<Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(300);
  canvas_->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas_->SetWorldCamera(camera);
  Widget<Image>("box", {0, 0}, {100, 100}, Color(1, 1, 1, 1));
  Widget<Image>("corner", {-395, -295}, {10, 10}, Color(1, 1, 1, 1));
  Paint();
  EXPECT_EQ(InkIn(350, 250, 450, 350).inside, 100 * 100);
  EXPECT_EQ(InkIn(0, 0, 10, 10).inside, 10 * 10);
  EXPECT_EQ(InkIn(350, 250, 450, 350).outside, 10 * 10);
}

TEST_F(CanvasPainterTest, LabelInkStaysInsideItsRect) {
  auto label = Add<Text>("label", {300, 60});
  label->SetFont(Font::GetBuiltin("Arial.ttf"));
  label->SetFontSize(32);
  label->SetAlignment(TextAnchor::MiddleCenter);
  label->SetText("Loading Hg");
  Paint();
  const Ink ink = InkIn(250, 270, 550, 330);
  EXPECT_GT(ink.inside, 600);
  EXPECT_EQ(ink.outside, 0);
  // The counter of 'o' and the gap between words stay dark; strokes are white.
  int white = 0;
  for (int y = 270; y < 330; ++y)
    for (int x = 250; x < 550; ++x) white += At(x, y) == Color32(255, 255, 255, 255);
  EXPECT_GT(white, 100);
  EXPECT_LT(ink.inside, 300 * 60 / 2);
}

TEST_F(CanvasPainterTest, ScreenIsPaintedOnlyWhenRead) {
  CanvasPainter::Install();
  Widget<Image>("box", {0, 0}, {100, 100}, Color(1, 0, 0, 1));
  Host::Frame(0.02);
  Host::Frame(0.02);
  EXPECT_EQ(ScreenPixels::paintCount(), 0);
  EXPECT_EQ(ScreenPixels::GetPixel(400, 300), Color32(255, 0, 0, 255));
  EXPECT_EQ(ScreenPixels::GetPixel(10, 10), Color32(0, 0, 0, 255));
  EXPECT_EQ(ScreenPixels::GetPixel(420, 320), Color32(255, 0, 0, 255));
  EXPECT_EQ(ScreenPixels::paintCount(), 1);
  // A test's own pattern after the frame stands until the next frame.
  ScreenPixels::Fill(Color32(9, 9, 9, 255));
  EXPECT_EQ(ScreenPixels::GetPixel(400, 300), Color32(9, 9, 9, 255));
  Host::Frame(0.02);
  EXPECT_EQ(ScreenPixels::GetPixel(400, 300), Color32(255, 0, 0, 255));
  EXPECT_EQ(ScreenPixels::paintCount(), 2);
}

}  // namespace
}  // namespace orv::host
