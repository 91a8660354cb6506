// The gradient, mask and cleanly mesh effects over real graphic meshes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/gradient_three_color.h"
#include "engine/ui/mask_mesh_effect.h"
#include "engine/ui/mesh_cleanly_effect.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/image.h"
#include "host/ui/vertex_helper.h"
#include "tests/host/ui/event_fixture.h"

namespace orv {
namespace {

using host::Color32;
using host::Vector2;
using host::VertexHelper;
using UI::Extension::GradientThreeColor;

// Compares alpha along with the colours, since the multiplied gradient changes alpha too.
bool Same(const Color32& a, const Color32& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Builds meshes by hand and passes them straight to ModifyMesh, so most tests here need neither a
// canvas rebuild nor a frame.
class MeshEffectsTest : public host::EventFixture {
 protected:
  // One 100 x 100 quad centred on the origin, TL at (-50, 50), in `color`.
  static VertexHelper Quad(const Color32& color = {255, 255, 255, 255}) {
    VertexHelper vh;
    std::array<host::UIVertex, 4> q{};
    // Clockwise from the top left. The gradient's expected vertex order relies on this.
    const Vector2 corners[4] = {{-50, 50}, {50, 50}, {50, -50}, {-50, -50}};
    for (int i = 0; i < 4; ++i) {
      q[i].position = corners[i];
      q[i].color = color;
      // Maps -50..50 to 0..1, so the top left corner gets (0, 1) and the bottom right one (1, 0).
      q[i].uv0 = {corners[i].x / 100 + 0.5f, corners[i].y / 100 + 0.5f};
    }
    vh.AddUIVertexQuad(q);
    return vh;
  }
};

// The effect cuts the quad at half height and rebuilds it as two quads: red to blue above, blue to
// green below.
TEST_F(MeshEffectsTest, DefaultGradientSplitsAQuadIntoRedBlueGreenHalves) {
  auto g = Add<host::Image>("img")->sceneObject()->AddComponent<GradientThreeColor>();
  auto vh = Quad();
  g->ModifyMesh(vh);
  // Two halves of two triangles with three vertices each. No vertex is shared, which is why the
  // indices simply count from 0 to 11.
  ASSERT_EQ(vh.currentVertCount(), 12);
  ASSERT_EQ(vh.currentIndexCount(), 12);  // four triangles
  const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  // TL', TR', MR, MR, ML, TL', ML, MR, BR', BR', BL', ML
  const Color32 want[12] = {red, red, blue, blue, blue, red, blue, blue, green, green, green, blue};
  for (int i = 0; i < 12; ++i) {
    EXPECT_TRUE(Same(vh.vertices()[i].color, want[i])) << i;
    EXPECT_EQ(vh.indices()[i], i);
  }
  // The middle line lies halfway down, its uv halfway too.
  EXPECT_FLOAT_EQ(vh.vertices()[4].position.x, -50);
  // Vertex 4 is the left end of the middle line, halfway between 50 and -50.
  EXPECT_FLOAT_EQ(vh.vertices()[4].position.y, 0);
  EXPECT_FLOAT_EQ(vh.vertices()[2].position.x, 50);
  EXPECT_FLOAT_EQ(vh.vertices()[2].uv0.y, 0.5f);
  EXPECT_FLOAT_EQ(vh.vertices()[8].position.y, -50);
}

// Multiplying by white is not neutral here: a full channel loses one, and alpha loses it as well.
TEST_F(MeshEffectsTest, MultiplyOnWhiteReducesFullChannelsTo254) {
  auto g = Add<host::Image>("img")->sceneObject()->AddComponent<GradientThreeColor>();
  g->MultiplyTextColor = true;
  auto vh = Quad();
  g->ModifyMesh(vh);
  ASSERT_EQ(vh.currentVertCount(), 12);
  EXPECT_TRUE(Same(vh.vertices()[0].color, Color32(254, 0, 0, 254)));
  EXPECT_TRUE(Same(vh.vertices()[4].color, Color32(0, 0, 254, 254)));
  EXPECT_TRUE(Same(vh.vertices()[10].color, Color32(0, 254, 0, 254)));
  // The values match a product shifted down by eight bits: 255 * 255 = 65025 gives 254, 128 * 255
  // = 32640 gives 127, and 255 * 2 = 510 gives 1.
  EXPECT_TRUE(Same(GradientThreeColor::Multiply({255, 128, 0, 255}, {255, 255, 255, 2}),
                   Color32(254, 127, 0, 1)));
}

// Three vertices do not make up a quad, so the effect hands the mesh back as it was and does not
// cut it wrongly.
TEST_F(MeshEffectsTest, GradientLeavesAMeshOfPartQuadsAndIsOffWhenDisabled) {
  auto g = Add<host::Image>("img")->sceneObject()->AddComponent<GradientThreeColor>();
  VertexHelper vh;
  vh.AddVert({0, 0, 0}, {1, 2, 3, 4}, {});
  vh.AddVert({1, 0, 0}, {1, 2, 3, 4}, {});
  vh.AddVert({1, 1, 0}, {1, 2, 3, 4}, {});
  vh.AddTriangle(0, 1, 2);
  g->ModifyMesh(vh);
  EXPECT_EQ(vh.currentVertCount(), 3);
  EXPECT_EQ(vh.currentIndexCount(), 3);

  // ModifyMesh is called directly, so it is the method itself that has to check whether the effect
  // is on.
  g->SetEnabled(false);
  auto quad = Quad();
  g->ModifyMesh(quad);
  EXPECT_EQ(quad.currentVertCount(), 4);
}

class MaskRingTest : public MeshEffectsTest {
 protected:
  // A closed ring of radius 50 that just fills its 100 x 100 rectangle. It is returned before any
  // Step, so Start has not run yet and each test chooses whether it does.
  std::shared_ptr<MaskMeshEffect> Ring(int segments) {
    auto m = Add<host::Image>("ring", {100, 100})->sceneObject()->AddComponent<MaskMeshEffect>();
    m->_Segments = segments;
    m->_ClosingAngle = 360;
    // Angles count from the positive x axis, so 90 degrees is the top.
    m->_StartAngle = 90;
    m->_Radius = 50;
    return m;
  }
};

TEST_F(MaskRingTest, FourSegmentsRunClockwiseFromTheTop) {
  auto m = Ring(4);
  Step();  // Start caches the rectangle
  EXPECT_FLOAT_EQ(m->_UVScale.x, 100);
  auto vh = Quad();
  m->ModifyMesh(vh);
  // Four segments have five rim points, as the last repeats the first to close the ring. Each
  // point has an outer and an inner vertex, and the quad that came in is gone.
  ASSERT_EQ(vh.currentVertCount(), 10);
  ASSERT_EQ(vh.currentIndexCount(), 24);  // eight triangles
  // The position divided by 100 plus 0.5, going top, right, bottom, left and top again.
  const Vector2 uv[5] = {{0.5f, 1}, {1, 0.5f}, {0.5f, 0}, {0, 0.5f}, {0.5f, 1}};
  for (int j = 0; j < 5; ++j) {
    // Outer vertices take the even places and inner ones the odd places.
    const auto& outer = vh.vertices()[2 * j];
    const auto& inner = vh.vertices()[2 * j + 1];
    EXPECT_NEAR(outer.uv0.x, uv[j].x, 1e-5) << j;
    EXPECT_NEAR(outer.uv0.y, uv[j].y, 1e-5) << j;
    EXPECT_NEAR(inner.position.x, 0, 1e-5);
    EXPECT_NEAR(inner.uv0.x, 0.5f, 1e-5);
  }
  EXPECT_NEAR(vh.vertices()[2].position.x, 50, 1e-4);  // 0 degrees
  // Outer 0, inner 1, inner 0, then outer 1, inner 1, outer 0: the two triangles of the first
  // segment.
  const std::vector<int> first{0, 3, 1, 2, 3, 0};
  EXPECT_EQ(std::vector<int>(vh.indices().begin(), vh.indices().begin() + 6), first);
}

// There is no Step here, so the texture coordinates have to come out right before Start has cached
// the rectangle.
TEST_F(MaskRingTest, StretchedRingAndNoSegments) {
  auto m = Ring(4);
  m->_MalformationVertor = {2, 1};
  auto vh = Quad();
  m->ModifyMesh(vh);
  // The right-hand point at 50 is stretched by 2 in x, which puts its uv at 100 / 100 + 0.5 = 1.5.
  // The top point keeps its height, as the y factor is 1.
  EXPECT_NEAR(vh.vertices()[2].position.x, 100, 1e-4);
  EXPECT_NEAR(vh.vertices()[2].uv0.x, 1.5f, 1e-5);  // follows the stretched point
  EXPECT_NEAR(vh.vertices()[0].position.y, 50, 1e-4);

  // The helper still holds the ring from before. With no segments it is emptied, not left as it
  // was.
  m->_Segments = 0;
  m->ModifyMesh(vh);
  EXPECT_EQ(vh.currentIndexCount(), 0);
  EXPECT_EQ(vh.currentVertCount(), 0);
}

TEST_F(MaskRingTest, ZeroSizedRectangleGivesFiniteTextureCoordinates) {
  auto m = Ring(2);
  // The coordinates are scaled by the rectangle, so a size of zero must not reach them as a
  // division.
  host::RectTransform::Of(m->transform().get())->SetSizeDelta({0, 0});
  VertexHelper vh;
  m->ModifyMesh(vh);
  for (const auto& v : vh.vertices()) {
    EXPECT_TRUE(std::isfinite(v.uv0.x) && std::isfinite(v.uv0.y));
  }
}

TEST_F(MeshEffectsTest, PolygonFansOverItsPoints) {
  auto m = Add<host::Image>("poly")->sceneObject()->AddComponent<MaskMeshEffect>();
  m->_PolygonMesh = true;
  m->_Vertexs = {{0, 0}, {10, 0}, {10, 10}};
  m->_UVs = {{0, 0}, {1, 0}};  // one short: the last point takes (0, 0)
  m->_PolygonMeshPositionOffset = {1, 1};
  m->_PolygonMeshScale = 2;
  m->_PolygonUVPositionOffset = {0.5f, 0};
  VertexHelper vh;
  m->ModifyMesh(vh);
  ASSERT_EQ(vh.currentVertCount(), 3);
  EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2}));
  // The offset is added before the scale: (10 + 1) * 2 = 22. The other way round it would be 21.
  EXPECT_FLOAT_EQ(vh.vertices()[1].position.x, 22);
  EXPECT_FLOAT_EQ(vh.vertices()[1].uv0.x, 1.5f);
  // The missing uv counts as (0, 0) and still gets the offset of 0.5.
  EXPECT_FLOAT_EQ(vh.vertices()[2].uv0.x, 0.5f);

  // Two points make no triangle: the vertices are written, but no index.
  m->_Vertexs.pop_back();
  m->ModifyMesh(vh);
  EXPECT_EQ(vh.currentVertCount(), 2);
  EXPECT_EQ(vh.currentIndexCount(), 0);
}

TEST_F(MeshEffectsTest, ClearedMeshDrawsNothingButStillCatchesThePointer) {
  auto img = Add<host::Image>("clean", {100, 100});
  auto clean = img->sceneObject()->AddComponent<MeshCleanlyEffect>();
  clean->IsClear = true;
  // IsClear is a plain field, so the graphic has to be marked dirty before Update builds the mesh
  // again.
  img->SetVerticesDirty();
  Update();
  EXPECT_EQ(img->canvasRenderer()->vertexCount(), 0);

  auto data = host::PointerEventData(system_);
  data.position = {400, 300};
  std::vector<host::RaycastResult> hits;
  system_->RaycastAll(data, hits);
  // Asserted first, because front() on an empty list is undefined. The hit shows that picking does
  // not depend on the mesh having vertices.
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().gameObject.get(), img->sceneObject());

  clean->IsClear = false;
  img->SetVerticesDirty();
  Update();
  EXPECT_EQ(img->canvasRenderer()->vertexCount(), 4);
}

}  // namespace
}  // namespace orv
