// The particle and mesh graphic: set-up from the object's components, the per-frame requests,
// billboards, stretched billboards, texture-sheet uvs and mesh copies.
#include "engine/ui/ui_particles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/set_property_utility.h"
#include "host/loop/time.h"
#include "host/math/random.h"
#include "host/render/particle_system_renderer.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/vertex_helper.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {
namespace {

using host::Particle;
using host::ParticleSystem;
using host::Vector2;
using host::Vector3;

// Positions allow 1e-4, ten times the slack of the uv overload below. They pass through scaling
// and rotation and reach the tens, while uvs stay between 0 and 1.
void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

void ExpectNear(const Vector2& got, const Vector2& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
}

// The fields not set here keep their defaults, and the expected numbers below lean on them: a size
// of 1 on each axis puts a billboard's corners 2 away from its centre.
Particle At(const Vector3& position, const Vector3& velocity = {}) {
  Particle p;
  p.position = position;
  p.velocity = velocity;
  return p;
}

// A mesh of `vertices`, one uv per vertex unless `uvs` is given, and sub-mesh 0's triangles.
std::shared_ptr<host::Mesh> MakeMesh(std::vector<Vector3> vertices, std::vector<int> triangles,
                                     int uvs = -1) {
  auto mesh = host::Mesh::Create("m");
  // The count is read before the move below, because `vertices` has no dependable size after it.
  const size_t n = vertices.size();
  mesh->SetVertices(std::move(vertices));
  // A negative `uvs` means one uv per vertex. A smaller explicit count leaves the last vertices
  // without a uv, which the missing-vertex test uses.
  mesh->SetUV(std::vector<Vector2>(uvs < 0 ? n : static_cast<size_t>(uvs), Vector2(0.5f, 0.5f)));
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile in
  // a function that returns the mesh.
  EXPECT_TRUE(mesh->SetTriangles(std::move(triangles)));
  return mesh;
}

class UIParticlesTest : public test::UiWidgetFixture {
 protected:
  // An object under the canvas with the sibling components `setup` adds, then the graphic.
  template <typename Setup>
  std::shared_ptr<UIParticles> Make(Setup&& setup) {
    auto go = host::SceneObject::Create("fx");
    go->transform()->SetParent(canvas_root_->transform(), false);
    // Runs before the graphic is added, so that the graphic finds its particle system, filter or
    // renderer in place when its own set-up looks for them. Added the other way round, the set-up
    // tests would have nothing to read.
    setup(*go);
    return go->AddComponent<UIParticles>();
  }
  // The particles are placed by hand instead of being emitted, which makes every expected corner a
  // fixed number.
  std::shared_ptr<UIParticles> WithParticles(std::vector<Particle> particles) {
    return Make([&](host::SceneObject& go) {
      auto ps = go.AddComponent<ParticleSystem>();
      ps->SetParticles(std::move(particles));
      ps->Play();
    });
  }
  // Calls the mesh building directly, with no frame in between, so the result shows what the
  // graphic would build now. Tests that ask whether a frame leads to a redraw read the canvas
  // renderer instead.
  static host::VertexHelper Fill(UIParticles& g) {
    host::VertexHelper vh;
    g.OnPopulateMesh(vh);
    return vh;
  }
};

TEST_F(UIParticlesTest, BillboardIsAQuadOfTwiceTheSizeInThePartsVertexOrder) {
  auto g = WithParticles({At({10, 0, 0}), At({0, 0, 0})});
  const auto vh = Fill(*g);
  // Two particles at four vertices each. The check is fatal because the loop below indexes into
  // the vertices.
  ASSERT_EQ(vh.currentVertCount(), 8);
  // Corners lie at twice the size of 1 from the centre at x = 10, so x runs from 8 to 12. The
  // order is left-bottom, left-top, right-top, right-bottom; later tests pick corners by these
  // indices.
  const Vector3 want[4] = {{8, -2, 0}, {8, 2, 0}, {12, 2, 0}, {12, -2, 0}};
  const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(vh.vertices()[i].position, want[i]);
    ExpectNear(vh.vertices()[i].uv0, uv[i]);
  }
  // The second quad repeats the first one's two triangles with 4 added, the number of vertices
  // already written.
  EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

TEST_F(UIParticlesTest, BillboardsAppliesScaleRotationAndWorldSpace) {
  Particle p = At({110, 0, 0});
  p.rotation3D = {0, 0, 90};
  auto g = WithParticles({p});
  g->m_Scale = 2;
  // Taken out from under the canvas, so that the position set next is the whole offset between
  // world and local space.
  g->transform()->SetParent(std::shared_ptr<host::Transform>(), false);
  g->transform()->SetPosition({100, 0, 0});
  // In world space the particle's x of 110 has to be brought back by the object's 100, which
  // leaves the local 10 the expected corner starts from.
  g->GetComponent<ParticleSystem>()->SetSimulationSpace(host::ParticleSystemSimulationSpace::World);
  const auto vh = Fill(*g);
  // Left-bottom (-2, -2) scaled to (-4, -4), turned a quarter left to (4, -4), at local (10, 0).
  ExpectNear(vh.vertices()[0].position, {14, -4, 0});
}

TEST_F(UIParticlesTest, StretchedBillboardTurnsAlongTheVelocityAndGrowsWithSpeed) {
  struct Case {
    const char* name;
    Vector3 velocity;
    float lifetime_y;  // velocity over lifetime, y curve (constant); 0 leaves the module off
    Vector3 left_top;
  };
  // Size (1, 1): length 1 x 1, plus speed 3 x 2 = 7; the left-top corner (-2, 14) before turning.
  const Case cases[] = {
      {"up", {0, 3, 0}, 0, {-2, 14, 0}},
      {"right", {3, 0, 0}, 0, {14, 2, 0}},  // turned by -90 degrees
      {"left", {-3, 0, 0}, 0, {-14, -2, 0}},
      {"up from the lifetime module", {0, 0, 0}, 3, {-2, 14, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = WithParticles({At({}, c.velocity)});
    // Speed 3 times this scale adds 6 to the length of 1. Doubled as for any billboard corner, the
    // 7 gives the y of 14.
    g->m_StretchedSpeedScale = 2;
    g->SetRenderMode(UiParticleRenderMode::StreachedBillboard);
    // With a zero particle velocity, the direction and the speed of 3 must come from the module
    // alone, and the result equals the "up" case.
    if (c.lifetime_y != 0) {
      auto& module = g->GetComponent<ParticleSystem>()->velocityOverLifetime();
      module.enabled = true;
      module.y = c.lifetime_y;
    }
    // Vertex 1 is the left-top corner. For "right", (-2, 14) turned by -90 degrees becomes (14,
    // 2); for "left" the turn is +90 and gives (-14, -2).
    ExpectNear(Fill(*g).vertices()[1].position, c.left_top);
    host::Object::DestroyImmediate(g->gameObject());
  }
}

TEST_F(UIParticlesTest, TextureSheetPicksTheTileOfTheFrameCurve) {
  struct Case {
    const char* name;
    host::ParticleSystemAnimationType type;
    int row;
    float frame;
    Vector2 uv0;
  };
  // The sheet has 4 columns and 2 rows, with row 0 at the top, so row 0 starts at v = 0.5. For the
  // whole sheet the index is frame x 8: 0.5 gives 4, the first tile of row 1, at (0, 0). For a
  // single row the column is frame x 4 rounded down: 0.99 gives 3, so u = 0.75.
  const Case cases[] = {
      {"whole sheet, middle frame: index 4",
       host::ParticleSystemAnimationType::WholeSheet,
       0,
       0.5f,
       {0, 0}},
      {"whole sheet, first frame", host::ParticleSystemAnimationType::WholeSheet, 0, 0, {0, 0.5f}},
      {"whole sheet, past the end clamps to 7",
       host::ParticleSystemAnimationType::WholeSheet,
       0,
       1.5f,
       {0.75f, 0}},
      {"row 1, middle frame: index 6",
       host::ParticleSystemAnimationType::SingleRow,
       1,
       0.5f,
       {0.5f, 0}},
      {"row 0, last column", host::ParticleSystemAnimationType::SingleRow, 0, 0.99f, {0.75f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = WithParticles({At({})});
    auto& sheet = g->GetComponent<ParticleSystem>()->textureSheetAnimation();
    sheet.enabled = true;
    sheet.numTilesX = 4;
    sheet.numTilesY = 2;
    sheet.animation = c.type;
    // Switched off so that `rowIndex` decides the row. The random-row test below leaves this flag
    // at its default.
    sheet.useRandomRow = false;
    sheet.rowIndex = c.row;
    sheet.frameOverTime = c.frame;
    const auto vh = Fill(*g);
    ExpectNear(vh.vertices()[0].uv0, c.uv0);
    // Vertex 2 is the right-top corner, one tile further on: 1/4 in u and 1/2 in v.
    ExpectNear(vh.vertices()[2].uv0, c.uv0 + Vector2(0.25f, 0.5f));
    host::Object::DestroyImmediate(g->gameObject());
  }
}

TEST_F(UIParticlesTest, RandomRowComesFromTheParticleSeedAndLeavesTheSharedGeneratorAlone) {
  Particle p = At({});
  p.randomSeed = 1234;
  auto g = WithParticles({p, p});
  auto& sheet = g->GetComponent<ParticleSystem>()->textureSheetAnimation();
  sheet.enabled = true;
  sheet.numTilesX = 1;
  sheet.numTilesY = 8;
  sheet.animation = host::ParticleSystemAnimationType::SingleRow;
  host::Random::InitState(7);
  // A separate generator with the same seed foretells the shared one's first value. If filling the
  // mesh drew from the shared generator, the value read afterwards would be a later one.
  const float expected_next = host::Random(7).Value();
  const auto vh = Fill(*g);
  EXPECT_FLOAT_EQ(host::Random::value(), expected_next);
  const int row = host::Random(1234).Range(0, 8);
  // Rows count from the top and v from the bottom. Row 2 of 8, for example, has its lower edge at
  // (7 - 2) / 8 = 0.625.
  EXPECT_NEAR(vh.vertices()[0].uv0.y, (7 - row) / 8.0f, 1e-5f);
  EXPECT_EQ(vh.vertices()[0].uv0, vh.vertices()[4].uv0);  // same seed, same row
}

TEST_F(UIParticlesTest, StaticRefreshDrawsTheFirstFrameOnly) {
  for (bool still : {false, true}) {
    SCOPED_TRACE(still ? "static" : "live");
    auto g = WithParticles({At({10, 0, 0})});
    g->m_StaticRefresh = still;
    auto ps = g->GetComponent<ParticleSystem>();
    // This frame draws the particle at x = 10, whose left edge is 8. The move to 50 comes after
    // it, so a left edge of 48 proves a later redraw.
    Frame();
    ps->SetParticles({At({50, 0, 0})});
    Frame();
    Frame();
    // Read from the canvas renderer, because the question is whether a frame asks for new
    // vertices. Fill would rebuild them whatever the flag says.
    const auto& drawn = g->canvasRenderer()->vertices();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_FLOAT_EQ(drawn[0].position.x, still ? 8 : 48);
    host::Object::DestroyImmediate(g->gameObject());
  }
}

TEST_F(UIParticlesTest, IgnoringTimescaleAdvancesTheSystemByUnscaledTime) {
  auto g = WithParticles({At({})});
  auto ps = g->GetComponent<ParticleSystem>();
  // A stopped system does not advance by itself, so the time measured below can come from the
  // graphic alone.
  ps->Stop();
  g->m_IgnoreTimescale = true;
  Frame();
  Frame();
  // Both frames have the same length, so twice the last unscaled delta is the whole time that
  // passed.
  EXPECT_NEAR(ps->time(), 2 * host::Time::unscaledDeltaTime(), 1e-5f);
  EXPECT_EQ(g->canvasRenderer()->vertexCount(), 4);  // drawn although not playing
}

TEST_F(UIParticlesTest, TheParticleBufferGrowsToTheMaximumAndNeverShrinks) {
  auto g = WithParticles({At({})});
  auto ps = g->GetComponent<ParticleSystem>();
  ps->SetMaxParticles(8);
  Fill(*g);
  // The buffer follows the system's maximum and not the live count, which stays at one particle
  // throughout this test.
  EXPECT_EQ(g->particleBufferSize(), 8u);
  ps->SetMaxParticles(3);
  Fill(*g);
  EXPECT_EQ(g->particleBufferSize(), 8u);
  ps->SetMaxParticles(20);
  Fill(*g);
  EXPECT_EQ(g->particleBufferSize(), 20u);
}

TEST_F(UIParticlesTest, MeshFilterIsEmptiedAndItsCachedMeshStillDrawn) {
  auto mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  std::shared_ptr<host::MeshFilter> filter;
  auto g = Make([&](host::SceneObject& go) {
    filter = go.AddComponent<host::MeshFilter>();
    filter->SetSharedMesh(mesh);
  });
  g->m_Scale = 10;
  EXPECT_EQ(g->RenderMode(), UiParticleRenderMode::Mesh);
  // The set-up has taken the mesh by now. The second frame below then runs with an empty filter,
  // so the triangle it shows must come from the graphic's cache.
  Frame();
  EXPECT_EQ(filter->sharedMesh(), nullptr);
  Frame();
  const auto& drawn = g->canvasRenderer()->vertices();
  ASSERT_EQ(drawn.size(), 3u);
  // Vertex 1 of the mesh, at x = 1, times the scale of 10.
  ExpectNear(drawn[1].position, {10, 0, 0});
  EXPECT_EQ(drawn[1].color, host::Color32(g->color()));  // no mesh colours: the graphic's
  EXPECT_EQ(g->canvasRenderer()->indices(), (std::vector<int>{0, 1, 2}));

  // A copy of the shown object has an empty filter, but the graphic's cached mesh and its own
  // siblings.
  auto copy = host::Object::Instantiate(g->gameObject());
  copy->transform()->SetParent(canvas_root_->transform(), false);
  Frame();
  auto copied = copy->GetComponent<UIParticles>();
  // The copy's filter is empty from the start, so these three vertices show that the cached mesh
  // was carried over to the copy.
  EXPECT_EQ(copied->canvasRenderer()->vertexCount(), 3);
  EXPECT_EQ(copy->GetComponent<host::MeshFilter>()->sharedMesh(), nullptr);
}

TEST_F(UIParticlesTest, WithoutAnySourceTheDefaultQuadIsDrawn) {
  auto g = Widget<UIParticles>("plain");
  Frame();
  const auto& drawn = g->canvasRenderer()->vertices();
  ASSERT_EQ(drawn.size(), 4u);
  // A quad of 100 by 100 around the object's origin. It starts at the left-top corner and has its
  // right-bottom at index 2, unlike the billboards, which start at the left-bottom.
  ExpectNear(drawn[0].position, {-50, 50, 0});
  ExpectNear(drawn[2].position, {50, -50, 0});
}

// Several copies once all shared the first copy's indices; each copy now has its own.
TEST_F(UIParticlesTest, EachMeshCopyGetsItsOwnTrianglesSizedAndColouredByItsParticle) {
  auto mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  Particle small = At({5, 5, 0}), big = At({9, 9, 0});
  big.size3D = {3, 3, 3};
  big.color = {255, 0, 0, 255};
  auto g = Make([&](host::SceneObject& go) {
    auto ps = go.AddComponent<ParticleSystem>();
    ps->SetParticles({small, big});
    auto r = go.AddComponent<host::ParticleSystemRenderer>();
    // Mesh mode makes the graphic copy the renderer's mesh once per particle instead of building
    // quads.
    r->SetRenderMode(host::ParticleSystemRenderMode::Mesh);
    r->SetMesh(mesh);
  });
  const auto vh = Fill(*g);
  ASSERT_EQ(vh.currentVertCount(), 6);
  // The second copy's triangle is the first one's with 3 added, the vertex count of one copy.
  EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // At the origin: positions and rotations stay unapplied.
  ExpectNear(vh.vertices()[1].position, {1, 0, 0});
  // Vertex 4 is the second copy's vertex 1: x = 1 times the size of 3. Had the particle's position
  // been added, it would be 12.
  ExpectNear(vh.vertices()[4].position, {3, 0, 0});
  EXPECT_EQ(vh.vertices()[4].color, big.color);
}

// After a failing triangle the walk went on one index further, misaligning every later triangle.
TEST_F(UIParticlesTest, ATriangleNamingAMissingVertexIsSkippedWhole) {
  // Four vertices but three uvs: the fourth vertex is refused, so (1, 3, 2) names a missing one.
  auto mesh =
      MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 3, 2, 2, 1, 0}, 3);
  auto g = Make(
      [&](host::SceneObject& go) { go.AddComponent<host::MeshFilter>()->SetSharedMesh(mesh); });
  const auto vh = Fill(*g);
  // Just the vertices that have a uv are written, so the indices that remain valid are 0 to 2.
  EXPECT_EQ(vh.currentVertCount(), 3);
  // Triangles 0 and 2 survive. The second one is dropped with all three of its indices, which
  // keeps the third in step.
  EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2, 2, 1, 0}));
  // The numbers are the mesh's vertex, colour and uv counts.
  EXPECT_TRUE(HostLogged("顶点颜色信息不匹配 4，0，3"));
  // Triangles are counted from 0 in the message, so 1 is the second one.
  EXPECT_TRUE(HostLogged("triangle 1 of mesh m"));
}

TEST_F(UIParticlesTest, SkinnedMeshIsSkinnedOnTheProcessorIntoTheRenderersSpace) {
  auto mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  // Equal weights on two bones make the skinned position the average of what the bones give.
  host::BoneWeight half;
  half.boneIndex0 = 0;
  half.weight0 = 0.5f;
  half.boneIndex1 = 1;
  half.weight1 = 0.5f;
  mesh->SetBoneWeights({half, half, half});
  // With identity bind poses a bone's matrix is simply its place in the world, so the two bones
  // move a vertex by 2 and by 4, on average by 3.
  mesh->SetBindposes({host::Matrix4x4::identity(), host::Matrix4x4::identity()});
  auto bone_a = host::SceneObject::Create("a");
  auto bone_b = host::SceneObject::Create("b");
  bone_a->transform()->SetPosition({2, 0, 0});
  bone_b->transform()->SetPosition({4, 0, 0});
  std::shared_ptr<host::SkinnedMeshRenderer> skin;
  auto material = host::Material::Create(nullptr, "skin");
  auto g = Make([&](host::SceneObject& go) {
    skin = go.AddComponent<host::SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->SetBones({bone_a->transform(), bone_b->transform()});
    skin->SetSharedMaterial(material);
  });
  // Without the canvas as parent, the position of 1 is the whole transform to undo. Vertex 1 then
  // goes from 1 to 1 + 3 - 1 = 3.
  g->transform()->SetParent(std::shared_ptr<host::Transform>(), false);
  g->transform()->SetPosition({1, 0, 0});
  const auto vh = Fill(*g);
  ASSERT_EQ(vh.currentVertCount(), 3);
  // Halfway between the bones (+3 in x), brought back into the renderer's space (-1).
  ExpectNear(vh.vertices()[1].position, {3, 0, 0});
  EXPECT_EQ(vh.vertices()[1].color, host::Color32(255, 255, 255, 255));
  // The renderer gives up its mesh like a mesh filter does, and the graphic draws from its own
  // reference.
  EXPECT_EQ(skin->sharedMesh(), nullptr);
  // The set-up took the renderer's material and switched its shadows and probes off.
  EXPECT_EQ(g->material(), material);
  EXPECT_EQ(skin->shadowCastingMode(), host::ShadowCastingMode::Off);
  EXPECT_FALSE(skin->receiveShadows());
  EXPECT_EQ(skin->lightProbeUsage(), host::LightProbeUsage::Off);
  EXPECT_EQ(skin->reflectionProbeUsage(), host::ReflectionProbeUsage::Off);
}

TEST_F(UIParticlesTest, SetUpTakesTheParticleRenderersMaterialAndSwitchesItOff) {
  auto material = host::Material::Create(nullptr, "fx_mat");
  std::shared_ptr<host::ParticleSystemRenderer> renderer;
  auto g = Make([&](host::SceneObject& go) {
    go.AddComponent<ParticleSystem>();
    renderer = go.AddComponent<host::ParticleSystemRenderer>();
    renderer->SetSharedMaterial(material);
    renderer->SetRenderMode(host::ParticleSystemRenderMode::Stretch);
  });
  EXPECT_EQ(g->material(), material);
  // The renderer stays on the object as a source of material and mode, while the graphic does the
  // drawing.
  EXPECT_FALSE(renderer->enabled());
  EXPECT_FALSE(g->raycastTarget());
  EXPECT_EQ(g->RenderMode(), UiParticleRenderMode::StreachedBillboard);
  EXPECT_EQ(g->ParticleSystemPro(), g->GetComponent<ParticleSystem>());
  // A new renderer material reaches the graphic at the next material invalidation.
  auto other = host::Material::Create(nullptr, "other");
  renderer->SetSharedMaterial(other);
  // This call is what makes the graphic look at the renderer's material again, so code that swaps
  // that material has to follow it with an invalidation.
  g->SetMaterialDirty();
  EXPECT_EQ(g->material(), other);
}

TEST_F(UIParticlesTest, MainTextureFollowsTheMaterialAndLogsAMaterialWithoutOne) {
  auto g = Widget<UIParticles>("p");
  EXPECT_EQ(g->mainTexture(), host::Texture2D::whiteTexture());
  // Without a material of its own the graphic falls back to white silently; the line is kept for
  // an assigned material that lacks the texture.
  EXPECT_FALSE(HostLogged("Not Find _MainTex"));

  auto material = host::Material::Create(nullptr, "bare");
  g->SetMaterial(material);
  // Reading the texture is also what writes the line checked next, so the two checks must stay in
  // this order.
  EXPECT_EQ(g->mainTexture(), host::Texture2D::whiteTexture());
  EXPECT_TRUE(HostLogged("Not Find _MainTex bare"));

  auto tex = host::Texture2D::Create(2, 2);
  material->SetTexture("_MainTex", tex);
  // The texture was set after the material was assigned, so it is looked up when asked for and not
  // remembered at assignment.
  EXPECT_EQ(g->mainTexture(), tex);
}

TEST(SetPropertyUtility, ReportsAChangeOnlyWhenTheValueDiffers) {
  auto a = host::Material::Create(nullptr, "a");
  std::shared_ptr<host::Material> slot;
  // Null over null counts as no change. A setter that marks its graphic dirty on a true result
  // would otherwise do so for nothing.
  EXPECT_FALSE(SetPropertyUtility::SetClass(slot, std::shared_ptr<host::Material>()));
  EXPECT_TRUE(SetPropertyUtility::SetClass(slot, a));
  EXPECT_FALSE(SetPropertyUtility::SetClass(slot, a));
  EXPECT_EQ(slot, a);
  int mode = 0;
  EXPECT_FALSE(SetPropertyUtility::SetStruct(mode, 0));
  EXPECT_TRUE(SetPropertyUtility::SetStruct(mode, 2));
  EXPECT_EQ(mode, 2);
  host::Color c = host::Color::white();
  EXPECT_FALSE(SetPropertyUtility::SetColor(c, host::Color::white()));
  // The alpha differs from 1 by a millionth, which a float can still tell apart. The comparison is
  // therefore exact; one with a tolerance of 1e-5 would lose this change.
  EXPECT_TRUE(SetPropertyUtility::SetColor(c, {1, 1, 1, 0.999999f}));
}

}  // namespace
}  // namespace orv
