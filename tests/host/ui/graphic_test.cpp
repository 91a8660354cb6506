/*
 * Checks the meshes, materials, depths and clipping that graphics hand to their canvas renderers.
 * A test adds graphics, changes them, calls Update to run the rebuild and then reads vertices,
 * indices or the material from the renderer; before that Update a change shows only as a dirty
 * flag. Effects alter the mesh in turn, while masks act on the graphics below them in the
 * hierarchy. The last test works on a VertexHelper alone, with no canvas.
 */
#include "host/ui/graphic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/render/shader.h"
#include "host/ui/base_mesh_effect.h"
#include "host/ui/mask.h"
#include "host/ui/maskable_graphic.h"
#include "host/ui/rect_mask_2d.h"
#include "host/ui/shadow.h"
#include "host/ui/vertex_helper.h"
#include "tests/host/ui/ui_fixture.h"

namespace orv::host {
namespace {

// Records the order the effects ran in and marks the mesh with its tag.
std::vector<std::string>* g_order = nullptr;

// Reports its tag with the vertex count it was given, then changes the mesh, so a test can check
// both the order of the effects and what each one received. With g_order null it changes the mesh
// without reporting.
class TagEffect : public BaseMeshEffect {
 public:
  explicit TagEffect(std::string tag = {}) : tag_(std::move(tag)) {}
  void ModifyMesh(VertexHelper& vh) override {
    if (g_order) g_order->push_back(tag_ + ":" + std::to_string(vh.currentVertCount()));
    // Drops the last vertex's triangle: the next effect sees the change.
    UIVertex v;
    // Adds 1 to the z of vertex 0, so two tags in a row leave 2 there. On an empty mesh
    // PopulateUIVertex returns false and nothing is written.
    if (vh.PopulateUIVertex(v, 0)) {
      v.position.z += 1;
      vh.SetUIVertex(v, 0);
    }
  }

 private:
  std::string tag_;
};

class GraphicTest : public UiFixture {};

TEST_F(GraphicTest, DefaultFillIsTheRectQuadInItsColour) {
  auto g = Add<MaskableGraphic>("quad", {200, 100});
  g->SetColor({1, 0, 0, 1});
  Update();
  // The rect is centred on its origin, so 200 x 100 puts the corners at plus and minus 100 and 50.
  const auto& v = Verts(*g);
  ASSERT_EQ(v.size(), 4u);
  // TL, TR, BR, BL with the two triangles of the toolkit's quads.
  EXPECT_EQ(v[0].position, Vector3(-100, 50, 0));
  EXPECT_EQ(v[1].position, Vector3(100, 50, 0));
  EXPECT_EQ(v[2].position, Vector3(100, -50, 0));
  EXPECT_EQ(v[3].position, Vector3(-100, -50, 0));
  EXPECT_EQ(v[1].uv0, Vector2(1, 1));
  EXPECT_EQ(v[3].uv0, Vector2(0, 0));
  EXPECT_EQ(v[0].color, Color32(255, 0, 0, 255));
  // The triangles are (0, 1, 2) and (2, 3, 0), sharing the diagonal between vertices 2 and 0.
  EXPECT_EQ(g->canvasRenderer()->indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(g->mainTexture(), Texture2D::whiteTexture());
  EXPECT_EQ(g->material()->shader()->name(), "UI/Default");
  EXPECT_EQ(g->canvasRenderer()->material(), g->material());
}

TEST_F(GraphicTest, DefaultMaterialTakesTheLiveShaderOfItsName) {
  // Creating a shader under this name is enough for the default material to use it; nothing is
  // assigned to the graphic.
  auto own = Shader::Create("UI/Default");
  auto g = Add<MaskableGraphic>("quad");
  EXPECT_EQ(g->material()->shader(), own);
  auto custom = Material::Create(Shader::Create("Custom"));
  g->SetMaterial(custom);
  EXPECT_EQ(g->material(), custom);
  // Null does not leave the graphic without a material: it falls back to the shared default.
  g->SetMaterial(nullptr);
  EXPECT_EQ(g->material(), Material::defaultUIMaterial());
}

TEST_F(GraphicTest, OnlyDirtyGraphicsRebuildAndAColourChangeDirties) {
  auto g = Add<MaskableGraphic>("quad");
  Update();
  EXPECT_FALSE(g->verticesDirty());
  g->SetColor(Color::white());  // the same colour: counted, not dirty
  EXPECT_EQ(g->colorWrites(), 1);
  EXPECT_FALSE(g->verticesDirty());
  g->SetColor({0, 0, 1, 1});
  EXPECT_TRUE(g->verticesDirty());
  Update();
  EXPECT_EQ(Verts(*g)[0].color, Color32(0, 0, 255, 255));
  // A resize dirties the mesh through the rect's dimension callback.
  RectOf(*g)->SetSizeDelta({10, 10});
  Update();
  EXPECT_EQ(Verts(*g)[1].position, Vector3(5, 5, 0));
}

TEST_F(GraphicTest, MeshEffectsRunInComponentOrder) {
  std::vector<std::string> order;
  // Effects write through this global into a local vector, so it must be cleared before the vector
  // dies; a later rebuild would otherwise write to freed memory.
  g_order = &order;
  auto g = Add<MaskableGraphic>("quad");
  auto o = g->gameObject();
  o->AddComponent<TagEffect>("first");
  o->AddComponent<Shadow>();
  o->AddComponent<TagEffect>("last");
  auto disabled = o->AddComponent<TagEffect>("off");
  // A disabled effect is passed over, so the expected order has no entry for it.
  disabled->SetEnabled(false);
  Update();
  g_order = nullptr;
  // The shadow ran between them: the second tag saw its doubled mesh.
  EXPECT_EQ(order, (std::vector<std::string>{"first:4", "last:8"}));
  // The first tag made this z 1, the shadow put its copy, with that z, at the front of the mesh,
  // and the last tag raised it to 2.
  EXPECT_EQ(Verts(*g)[0].position.z, 2);
}

TEST_F(GraphicTest, ShadowAndOutlineCopyTheMeshBeforeTheOriginal) {
  struct Case {
    bool outline;
    size_t vertices, indices;
  };
  // A shadow adds one copy to the quad: 2 * 4 = 8 vertices and 2 * 6 = 12 indices. An outline adds
  // four: 5 * 4 = 20 and 5 * 6 = 30.
  for (const Case& c : {Case{false, 8, 12}, Case{true, 20, 30}}) {
    SCOPED_TRACE(c.outline ? "outline" : "shadow");
    auto g = Add<MaskableGraphic>("glyph", {10, 10});
    g->SetColor({1, 1, 1, 0.5f});
    Shadow* effect = c.outline ? g->gameObject()->AddComponent<Outline>().get()
                               : g->gameObject()->AddComponent<Shadow>().get();
    effect->SetEffectDistance({2, -3});
    effect->SetEffectColor({1, 0, 0, 1});
    Update();
    const auto& v = Verts(*g);
    const auto& idx = g->canvasRenderer()->indices();
    ASSERT_EQ(v.size(), c.vertices);
    ASSERT_EQ(idx.size(), c.indices);
    // The original comes last, unchanged; the copies use the effect colour with graphic alpha.
    const size_t last = v.size() - 4;
    EXPECT_EQ(v[last].position, Vector3(-5, 5, 0));
    // The graphic's alpha gives 0.5 * 255 = 127.5, rounded to 128. The copies multiply it by the
    // effect's alpha of 1 and so get 128 too.
    EXPECT_EQ(v[last].color.a, 128);
    EXPECT_EQ(v[0].color, Color32(255, 0, 0, 128));
    // A quad's index list ends on its own first vertex, so the last index is 4 for the shadow and
    // 16 for the outline.
    EXPECT_EQ(idx.back(), static_cast<int>(last));
    if (c.outline) {
      // (-x, y), (x, y), (-x, -y), (x, -y) of the distance (2, -3).
      const Vector3 expected[4] = {{-7, 2, 0}, {-3, 2, 0}, {-7, 8, 0}, {-3, 8, 0}};
      // Each copy has four vertices, so 4 * k is its top-left corner. From (-5, 5), the first
      // offset (-2, -3) gives (-7, 2) and the last, (2, 3), gives (-3, 8).
      for (int k = 0; k < 4; ++k) EXPECT_EQ(v[4 * k].position, expected[k]) << k;
    } else {
      // The corner (-5, 5) moved by (2, -3).
      EXPECT_EQ(v[0].position, Vector3(-3, 2, 0));
    }
    g->gameObject()->SetActive(false);
  }
}

TEST_F(GraphicTest, DepthFollowsTheHierarchyAndIsMinusOneWhenNotDrawn) {
  auto a = Add<MaskableGraphic>("a");
  auto b = Add<MaskableGraphic>("b");
  auto a_child = Add<MaskableGraphic>("a child", {10, 10}, a->gameObject());
  Update();
  // Depth runs through a parent, then its children, then the next sibling. It does not follow
  // creation order: b was added before the child of a but is drawn after it.
  EXPECT_EQ(a->depth(), 0);
  EXPECT_EQ(a_child->depth(), 1);
  EXPECT_EQ(b->depth(), 2);
  a->gameObject()->SetActive(false);
  Update();
  EXPECT_EQ(a->depth(), -1);
  EXPECT_EQ(a_child->depth(), -1);
  // Hidden graphics take no number, so b moves from 2 down to 0.
  EXPECT_EQ(b->depth(), 0);
  // Off any canvas, a graphic is not drawn.
  auto loose = SceneObject::Create("loose")->AddComponent<MaskableGraphic>();
  Update();
  EXPECT_EQ(loose->depth(), -1);
}

TEST_F(GraphicTest, RectMaskClipsAndCullsAndNestedMasksIntersect) {
  auto outer = Add<RectMask2D>("outer", {200, 200});
  auto inner = Add<RectMask2D>("inner", {100, 100}, outer->gameObject());
  RectOf(*inner)->SetAnchoredPosition({100, 0});  // spans x 50..150 against outer's -100..100
  auto inside = Add<MaskableGraphic>("inside", {20, 20}, inner->gameObject());
  auto outside = Add<MaskableGraphic>("outside", {20, 20}, inner->gameObject());
  RectOf(*outside)->SetAnchoredPosition({-80, 0});  // x 10..30 in the canvas: left of the clip
  auto unmasked = Add<MaskableGraphic>("free", {20, 20});
  Update();

  auto r = inside->canvasRenderer();
  ASSERT_TRUE(r->hasRectClipping());
  // In x, 50..150 and -100..100 overlap in 50..100; in y, the inner -50..50 lies wholly within the
  // outer rect.
  EXPECT_EQ(r->clipRect(), Rect::MinMaxRect(50, -50, 100, 50));
  EXPECT_FALSE(r->cull());
  EXPECT_EQ(r->vertexCount(), 4);
  EXPECT_TRUE(outside->canvasRenderer()->cull());
  EXPECT_EQ(outside->depth(), -1);
  EXPECT_FALSE(unmasked->canvasRenderer()->hasRectClipping());

  // Moved inside, the culled graphic is drawn again with its pending change.
  outside->SetColor({0, 1, 0, 1});
  // Its centre is now at x 100, so it spans 90 to 110. Overlapping the clip's 50..100 in part is
  // enough for it to be drawn.
  RectOf(*outside)->SetAnchoredPosition({0, 0});
  Update();
  EXPECT_FALSE(outside->canvasRenderer()->cull());
  ASSERT_EQ(outside->canvasRenderer()->vertexCount(), 4);
  EXPECT_EQ(Verts(*outside)[0].color, Color32(0, 255, 0, 255));

  // Switched off, a mask clips no more.
  inner->SetEnabled(false);
  Update();
  // With the inner mask off, the outer one still applies, so the clip grows to its full rect.
  EXPECT_EQ(inside->canvasRenderer()->clipRect(), Rect::MinMaxRect(-100, -100, 100, 100));
}

TEST_F(GraphicTest, StencilMaskGivesChildrenATestingMaterial) {
  auto shape = Add<MaskableGraphic>("shape", {50, 50});
  auto mask = shape->gameObject()->AddComponent<Mask>();
  auto child = Add<MaskableGraphic>("child", {80, 80}, shape->gameObject());
  auto free = Add<MaskableGraphic>("free");
  Update();
  EXPECT_EQ(child->stencilDepth(), 1);
  EXPECT_EQ(free->stencilDepth(), 0);
  const auto m = child->canvasRenderer()->material();
  // The stencil settings live in a separate material given to the renderer. The child's own
  // material() is left as it was, so other users of that material are not affected.
  ASSERT_NE(m, child->material());
  EXPECT_EQ(m->GetFloat("_Stencil"), 1);
  EXPECT_EQ(m->GetFloat("_StencilComp"), 3);                                  // equal
  EXPECT_EQ(shape->canvasRenderer()->material()->GetFloat("_StencilOp"), 2);  // replace
  EXPECT_EQ(free->canvasRenderer()->material(), free->material());

  mask->SetShowMaskGraphic(false);
  Update();
  // A colour mask of 0 writes no colour channel, so the shape itself is not seen.
  EXPECT_EQ(shape->canvasRenderer()->material()->GetFloat("_ColorMask"), 0);
  mask->SetEnabled(false);
  Update();
  // With the mask off, the renderer must go back to the child's own material, or the child would
  // go on testing a stencil that nothing writes.
  EXPECT_EQ(child->canvasRenderer()->material(), child->material());
}

TEST(VertexHelper, TriangleStreamRoundTripAndCheckedAccess) {
  VertexHelper vh;
  std::array<UIVertex, 4> quad;
  // The x coordinate holds the vertex number, so later checks can tell which vertex they got.
  for (int i = 0; i < 4; ++i) quad[i].position = {float(i), 0, 0};
  vh.AddUIVertexQuad(quad);
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  // The stream has one vertex per index, so the shared corners are repeated: 0, 1, 2, 2, 3, 0.
  ASSERT_EQ(stream.size(), 6u);
  EXPECT_EQ(stream[3].position.x, 2);  // (2, 3, 0)
  EXPECT_EQ(stream[5].position.x, 0);
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
  // Adding the stream back does not merge equal vertices: the quad's 4 have become 6, with one
  // index each.
  EXPECT_EQ(vh.currentVertCount(), 6);
  EXPECT_EQ(vh.currentIndexCount(), 6);
  UIVertex v;
  v.position.x = 42;
  // Valid indices are 0 to 5, so 6 is just past the end. The call returns false and leaves the
  // output vertex alone, which is why x is still 42.
  EXPECT_FALSE(vh.PopulateUIVertex(v, 6));
  EXPECT_EQ(v.position.x, 42);
  vh.SetUIVertex(v, -1);  // logged, ignored
  EXPECT_EQ(vh.currentVertCount(), 6);
}

}  // namespace
}  // namespace orv::host
