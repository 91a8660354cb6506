/*
 * Checks the geometry that Image and RawImage produce: vertex counts, corner positions and texture
 * coordinates for the simple, sliced, tiled and filled types, along with native sizes, sprite
 * creation and alpha hit tests. The mesh tests mostly build a sprite with MakeSprite(), put it in
 * the scene with Show(), change properties, call Update() and only then read the vertices with
 * Verts(). Positions are relative to the centre of the rect, so a 100 x 100 image spans -50 to 50
 * on both axes. Where vertices are picked by index, a quad takes four of them: top-left,
 * top-right, bottom-right, bottom-left.
 */
#include "host/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/ui/raw_image.h"
#include "tests/host/ui/ui_fixture.h"

namespace orv::host {
namespace {

class ImageTest : public UiFixture {
 protected:
  // A 100 x 100 texture; the sprite is the rectangle `r` of it.
  static std::shared_ptr<Sprite> MakeSprite(const Rect& r = {0, 0, 100, 100},
                                            const Vector4& border = {}, float ppu = 100) {
    auto tex = Texture2D::Create(100, 100);
    return Sprite::Create(tex, r, {0.5f, 0.5f}, ppu, 0, SpriteMeshType::FullRect, border);
  }
  // Adds a new image object on each call, so a test that calls it in a loop collects several
  // images.
  std::shared_ptr<Image> Show(const std::shared_ptr<Sprite>& sprite, Image::Type type,
                              const Vector2& size = {100, 100}) {
    auto image = Add<Image>("image", size);
    image->SetSprite(sprite);
    image->SetType(type);
    return image;
  }
  // Finds a vertex by position alone, whatever its index. The tolerance of 0.05 leaves room for
  // expected values rounded to two decimals; z is not compared.
  static bool HasPoint(const std::vector<UIVertex>& v, float x, float y) {
    for (const auto& p : v)
      if (std::abs(p.position.x - x) < 0.05f && std::abs(p.position.y - y) < 0.05f) return true;
    return false;
  }
};

TEST_F(ImageTest, SimpleCoversTheRectOrKeepsTheSpriteAspect) {
  auto image = Show(MakeSprite({0, 50, 100, 50}), Image::Type::Simple);
  Update();
  auto v = Verts(*image);
  ASSERT_EQ(v.size(), 4u);
  // The sprite is the upper half of the texture, so v runs from 1 at the top-left vertex to 0.5 at
  // the bottom-right one, while the quad still fills the whole rect.
  EXPECT_EQ(v[0].position, Vector3(-50, 50, 0));
  EXPECT_EQ(v[0].uv0, Vector2(0, 1));
  EXPECT_EQ(v[2].uv0, Vector2(1, 0.5f));
  EXPECT_EQ(image->mainTexture(), image->sprite()->texture());

  image->SetPreserveAspect(true);
  Update();
  v = Verts(*image);
  // The sprite is 100 x 50, twice as wide as high. In a 100 x 100 rect it keeps the full width and
  // gets a height of 50, centred, hence y from 25 down to -25.
  EXPECT_EQ(v[0].position, Vector3(-50, 25, 0));
  EXPECT_EQ(v[2].position, Vector3(50, -25, 0));
}

TEST_F(ImageTest, SlicedKeepsTheBorderScaledByPixelsPerUnit) {
  struct Case {
    const char* what;
    float ppu;
    bool fill_center;
    Vector2 size;
    size_t vertices;
    float xs[4], ys[4];
    // False where the border columns and rows meet in one point: xs[1] equals xs[2] there, so a
    // position no longer singles out the centre quad and that check is left out.
    bool distinct_columns = true;
  };
  // The border is left 10, bottom 20, right 30, top 40. At 100 pixels per unit the columns split
  // at -50 + 10 = -40 and 50 - 30 = 20; at 200 the border is half as thick, giving -45 and 35. In
  // the 20 x 30 rect the borders need 40 x 60, so they shrink by half to 5 + 15 and 10 + 20.
  const Case cases[] = {
      {"with centre", 100, true, {100, 100}, 36, {-50, -40, 20, 50}, {-50, -30, 10, 50}},
      {"without centre", 100, false, {100, 100}, 32, {-50, -40, 20, 50}, {-50, -30, 10, 50}},
      {"twice the pixels per unit",
       200,
       true,
       {100, 100},
       36,
       {-50, -45, 35, 50},
       {-50, -40, 30, 50}},
      // The border halves on both axes; the centre has no size.
      {"rect smaller than the border",
       100,
       true,
       {20, 30},
       36,
       {-10, -5, -5, 10},
       {-15, -5, -5, 15},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image =
        Show(MakeSprite({0, 0, 100, 100}, {10, 20, 30, 40}, c.ppu), Image::Type::Sliced, c.size);
    image->SetFillCenter(c.fill_center);
    Update();
    const auto& v = Verts(*image);
    // Nine quads of four vertices make 36; leaving out the centre makes 32.
    ASSERT_EQ(v.size(), c.vertices);
    // Columns first: quad (x, y) spans xs[x]..xs[x+1], ys[y]..ys[y+1] with TL, TR, BR, BL.
    EXPECT_EQ(v[0].position, Vector3(c.xs[0], c.ys[1], 0));
    EXPECT_EQ(v[2].position, Vector3(c.xs[1], c.ys[0], 0));
    EXPECT_EQ(v.back().position, Vector3(c.xs[2], c.ys[2], 0));  // BL of the top-right corner
    // Texture coordinates come from the border in sprite pixels, 1 - 30/100 and 1 - 40/100, so
    // they stay the same in every case even where the drawn border shrinks.
    EXPECT_EQ(v.back().uv0, Vector2(0.7f, 0.6f));
    EXPECT_EQ(v[0].uv0, Vector2(0, 0.2f));
    // Walks the top-left vertex of each quad. With columns first, the centre is quad 1 * 3 + 1 = 4
    // and starts at vertex 16; without a filled centre no quad may start at that position.
    for (size_t i = 0; c.distinct_columns && i < v.size(); i += 4) {
      const bool centre = v[i].position.x == c.xs[1] && v[i].position.y == c.ys[2];
      EXPECT_EQ(centre, c.fill_center && i == 16) << i;
    }
    image->gameObject()->SetActive(false);
  }
}

TEST_F(ImageTest, TiledRepeatsTheSpriteAndCutsTheLastTile) {
  auto image = Show(MakeSprite(), Image::Type::Tiled, {250, 100});
  Update();
  auto v = Verts(*image);
  // Tiles start at x = -125, -25 and 75. The third has only 50 of its 100 units left, so it is cut
  // rather than squeezed.
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[4].position, Vector3(-25, 50, 0));
  EXPECT_EQ(v[8].position, Vector3(75, 50, 0));
  EXPECT_EQ(v[9].position, Vector3(125, 50, 0));
  EXPECT_EQ(v[9].uv0, Vector2(0.5f, 1));  // the cut tile shows half the sprite
  EXPECT_EQ(v[5].uv0, Vector2(1, 1));

  // With a border: 3 x 1 centre tiles, edges tiled along (2 + 6), four corners.
  image->SetSprite(MakeSprite({0, 0, 100, 100}, {10, 10, 10, 10}));
  // The centre is now 180 x 80 and a tile 80 x 80, so the columns are 80, 80 and 20 wide. The
  // centre tiles come first in the vertex list, which puts the third one at vertices 8 to 11.
  RectOf(*image)->SetSizeDelta({200, 100});
  Update();
  v = Verts(*image);
  ASSERT_EQ(v.size(), 15u * 4);
  EXPECT_EQ(v[9].position, Vector3(90, 40, 0));  // the third centre tile, cut at 20 of 80
  EXPECT_NEAR(v[9].uv0.x, 0.1f + 0.8f * 0.25f, 1e-6);
}

TEST_F(ImageTest, FilledVertexCountsPerMethodAmountAndDirection) {
  using M = Image::FillMethod;
  struct Case {
    M method;
    size_t counts[4];  // at 0, 0.3, 0.5, 1
  };
  // A radial fill is built from sectors with one quad each: one for Radial90, two for Radial180,
  // four for Radial360. At 0.3 a full circle covers 1.2 sectors and needs two quads, while a half
  // circle covers 0.6 of its first sector and needs one. An amount of 0 gives no vertices.
  const Case cases[] = {
      {M::Horizontal, {0, 4, 4, 4}}, {M::Vertical, {0, 4, 4, 4}},   {M::Radial90, {0, 4, 4, 4}},
      {M::Radial180, {0, 4, 4, 8}},  {M::Radial360, {0, 8, 8, 16}},
  };
  const float amounts[4] = {0, 0.3f, 0.5f, 1};
  auto image = Show(MakeSprite(), Image::Type::Filled);
  for (const Case& c : cases) {
    for (bool clockwise : {true, false}) {
      for (int a = 0; a < 4; ++a) {
        SCOPED_TRACE(::testing::Message() << "method " << int(c.method) << " clockwise "
                                          << clockwise << " amount " << amounts[a]);
        image->SetFillMethod(c.method);
        image->SetFillClockwise(clockwise);
        image->SetFillAmount(amounts[a]);
        Update();
        EXPECT_EQ(Verts(*image).size(), c.counts[a]);
      }
    }
  }
}

TEST_F(ImageTest, FilledShapesAtThirtyPercent) {
  using M = Image::FillMethod;
  // tan(27 deg) = 0.5095, tan(54 deg) = 1.3764, tan(18 deg) = 0.3249 of the sector's unit frame.
  struct Case {
    const char* what;
    M method;
    int origin;
    bool clockwise;
    float x, y;  // a corner of the filled shape
  };
  // Radial180 at 0.3 fills 0.6 of its first half, 54 degrees. That ray leaves through the top edge
  // at 1 / 1.3764 of the half's width of 50, so x = -36.33. Radial360 fills one quadrant and 0.2
  // of the next, 18 degrees, so the ray meets the side at 50 * 0.3249 = 16.25. Radial90 sweeps 27
  // degrees over the whole rect: -50 + 100 * 0.5095 = 0.95.
  const Case cases[] = {
      {"horizontal from the left", M::Horizontal, 0, true, -20, 50},
      {"horizontal from the right", M::Horizontal, 1, true, 20, 50},
      {"vertical from the top", M::Vertical, 1, true, -50, 20},
      {"radial 90 bottom left, clockwise", M::Radial90, 0, true, 0.95f, 50},
      {"radial 90 bottom left, counter", M::Radial90, 0, false, 50, 0.95f},
      {"radial 90 top right, clockwise", M::Radial90, 2, true, -0.95f, -50},
      {"radial 180 bottom, clockwise", M::Radial180, 0, true, -36.33f, 50},
      {"radial 180 bottom, counter", M::Radial180, 0, false, 36.33f, 50},
      {"radial 360 bottom, clockwise", M::Radial360, 0, true, -50, 16.25f},
      {"radial 360 bottom, counter", M::Radial360, 0, false, 50, 16.25f},
      {"radial 360 top, clockwise", M::Radial360, 2, true, 50, -16.25f},
  };
  auto image = Show(MakeSprite(), Image::Type::Filled);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillClockwise(c.clockwise);
    image->SetFillAmount(0.3f);
    Update();
    const auto& v = Verts(*image);
    EXPECT_TRUE(HasPoint(v, c.x, c.y));
    // uvs follow the positions over the whole sprite.
    for (const auto& p : v) {
      EXPECT_NEAR(p.uv0.x, (p.position.x + 50) / 100, 1e-5);
      EXPECT_NEAR(p.uv0.y, (p.position.y + 50) / 100, 1e-5);
    }
  }
  // Amounts outside 0 to 1 are clamped by the setter, without waiting for an update.
  image->SetFillAmount(1.7f);
  EXPECT_EQ(image->fillAmount(), 1);
  image->SetFillAmount(-0.2f);
  EXPECT_EQ(image->fillAmount(), 0);
}

TEST_F(ImageTest, NativeSizeAndSpriteCreation) {
  auto image = Show(MakeSprite({0, 0, 100, 50}, {}, 50), Image::Type::Simple, {10, 10});
  image->SetNativeSize();
  // At 50 pixels per unit the 100 x 50 sprite doubles in size.
  EXPECT_EQ(RectOf(*image)->sizeDelta(), Vector2(200, 100));
  image->SetOverrideSprite(MakeSprite({0, 0, 40, 20}));
  image->SetNativeSize();
  // The override sprite takes the place of the first one for both the native and the preferred
  // size.
  EXPECT_EQ(RectOf(*image)->sizeDelta(), Vector2(40, 20));
  EXPECT_EQ(image->preferredWidth(), 40);

  auto tex = Texture2D::Create(64, 32);
  // The rect would end at 32 + 40 = 72 on a texture 64 wide. A rect that leaves the texture, or a
  // null texture, yields a null sprite.
  EXPECT_FALSE(Sprite::Create(tex, {32, 0, 40, 32}, {0.5f, 0.5f}));
  EXPECT_FALSE(Sprite::Create(tex, {-1, 0, 10, 10}, {0.5f, 0.5f}));
  EXPECT_FALSE(Sprite::Create(nullptr, {0, 0, 1, 1}, {0.5f, 0.5f}));
  auto s = Sprite::Create(tex, {32, 0, 32, 32}, {0.5f, 0.5f}, 64, 1, SpriteMeshType::Tight,
                          {1, 2, 3, 4});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixelsPerUnit(), 64);
  EXPECT_EQ(s->outerUV().x, 0.5f);
  // The inner rectangle ends below the top border of 4 pixels: (32 - 4) / 32.
  EXPECT_EQ(s->innerUV().w, 28.0f / 32);
}

TEST_F(ImageTest, AlphaThresholdTestsTheSpritePixel) {
  // Left half transparent, right half opaque.
  auto tex = Texture2D::Create(2, 1);
  tex->SetPixels(2, 1, {0, 0, 0, 0, 255, 255, 255, 255});
  auto image = Add<Image>("hit");
  image->SetSprite(Sprite::Create(tex, {0, 0, 2, 1}, {0.5f, 0.5f}));
  Update();
  EXPECT_TRUE(image->IsRaycastLocationValid({370, 300}, nullptr));  // no threshold
  image->SetAlphaHitTestMinimumThreshold(0.5f);
  // The point at x = 370 falls on the transparent half and the one at 430 on the opaque half. Only
  // the threshold makes the first one miss.
  EXPECT_FALSE(image->IsRaycastLocationValid({370, 300}, nullptr));
  EXPECT_TRUE(image->IsRaycastLocationValid({430, 300}, nullptr));
}

TEST_F(ImageTest, RawImageShowsItsUvRect) {
  auto raw = Add<RawImage>("raw", {40, 40});
  Update();
  // Without a texture of its own the raw image draws with the shared white one.
  EXPECT_EQ(raw->mainTexture(), Texture2D::whiteTexture());
  auto tex = Texture2D::Create(64, 32);
  raw->SetTexture(tex);
  raw->SetUvRect({0.25f, 0, 0.5f, 1});
  Update();
  const auto& v = Verts(*raw);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].uv0, Vector2(0.25f, 1));
  EXPECT_EQ(v[2].uv0, Vector2(0.75f, 0));
  EXPECT_EQ(raw->canvasRenderer()->texture(), tex);
  raw->SetNativeSize();
  // The native size counts only the part shown: 64 * 0.5 by 32 * 1.
  EXPECT_EQ(RectOf(*raw)->sizeDelta(), Vector2(32, 32));
}

}  // namespace
}  // namespace orv::host
