/*
 * Checks what materials, textures, cube maps, meshes and renderers store, and what they hand back
 * after refused input, copying or a host reset. The tests build objects by hand and compare what
 * their getters return; they never run a frame. Materials and meshes are shared by pointer until a
 * renderer or filter is asked for its own, so several checks compare pointers and not contents.
 * Render settings and frame pacing are static state, which is why the fixture resets the host
 * before and after each test.
 */
#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/render/cubemap.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_settings.h"
#include "host/render/renderer.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { Host::Reset(); }
  void TearDown() override { Host::Reset(); }
};

TEST_F(RenderTest, MaterialTextureScaleOffsetAndShaderDeclaredProperties) {
  auto shader = Shader::Create("Test/Lit");
  // The default is always given as a Vector4. A range uses only its x, so GetFloat reads 0.5,
  // while a colour uses all four components.
  shader->DeclareProperty({"_Glossiness", ShaderPropertyType::Range, Vector4(0.5f, 0, 0, 0)});
  shader->DeclareProperty({"_Color", ShaderPropertyType::Color, Vector4(1, 0, 0, 1)});
  auto m = Material::Create(shader, "m");
  EXPECT_TRUE(m->HasProperty("_Glossiness"));
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.5f);
  EXPECT_EQ(m->GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_FALSE(m->HasProperty("_Other"));
  m->SetFloat("_Glossiness", 0.9f);
  // The shader does not declare this name, but the material takes the value anyway and from then
  // on reports having the property.
  m->SetFloat("_Other", 2);
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.9f);
  EXPECT_TRUE(m->HasProperty("_Other"));

  // Scale and offset can be read for a slot that holds no texture; they start at 1 and 0, which
  // leaves texture coordinates unchanged.
  EXPECT_EQ(m->GetTextureScale("_MainTex"), Vector2(1, 1));
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vector2(0, 0));
  m->SetTextureOffset("_MainTex", {0.25f, 0.5f});  // offset alone keeps scale 1
  m->SetTextureScale("_DetailTex", {4, 2});
  EXPECT_EQ(m->GetTextureScale("_MainTex"), Vector2(1, 1));
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(m->GetTextureScale("_DetailTex"), Vector2(4, 2));
  EXPECT_EQ(m->GetTextureOffset("_DetailTex"), Vector2(0, 0));
  auto copy = Material::Copy(*m);
  // Writing to the copy checks both directions: the copy kept the offset it was made with, and the
  // original's scale stays at 1.
  copy->SetTextureScale("_MainTex", {3, 3});
  EXPECT_EQ(copy->GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(m->GetTextureScale("_MainTex"), Vector2(1, 1));
}

TEST_F(RenderTest, TextureSlotsHoldAnyKindAndLookupsAskForOne) {
  // Texture slots work without a shader, so none is needed here.
  auto m = Material::Create(nullptr);
  auto cube = Cubemap::Create(2, TextureFormat::RGBA32, false, "sky");
  auto flat = Texture2D::Create(4, 4);
  flat->SetWrapMode(TextureWrapMode::Clamp);
  m->SetTexture("_Cube", cube);
  m->SetTexture("_MainTex", flat);
  EXPECT_EQ(m->GetTexture("_Cube"), nullptr);  // not a 2D texture
  // The lookup goes by the texture's real kind. The cube map that GetTexture would not return is
  // still in the slot, and is found both as a Cubemap and as the base Texture.
  EXPECT_EQ(m->GetTextureOfKind<Cubemap>("_Cube"), cube);
  EXPECT_EQ(m->GetTextureOfKind<Texture>("_Cube"), cube);
  EXPECT_EQ(m->GetTexture("_MainTex"), flat);
  EXPECT_EQ(m->GetTextureOfKind<Cubemap>("_MainTex"), nullptr);
  EXPECT_EQ(m->GetTexture("_MainTex")->wrapMode(), TextureWrapMode::Clamp);
}

TEST_F(RenderTest, CubeFacesKeepTheirOwnPixels) {
  auto cube = Cubemap::Create(2);
  // A face with an edge of 2 takes 2 * 2 = 4 pixels. The red values 0, 40, ... 200 fit in a byte
  // and differ per face, so a write to the wrong face would show.
  for (int f = 0; f < 6; ++f) {
    const auto v = static_cast<uint8_t>(f * 40);
    ASSERT_TRUE(cube->SetPixels(std::vector<Color32>(4, Color32(v, 0, 0, 255)),
                                static_cast<CubemapFace>(f)));
  }
  EXPECT_FALSE(cube->SetPixels(std::vector<Color32>(3), CubemapFace::PositiveX));  // wrong count
  for (int f = 0; f < 6; ++f)
    EXPECT_EQ(cube->GetPixel(static_cast<CubemapFace>(f), 1, 1).r, f * 40) << f;
  EXPECT_EQ(cube->GetPixels(CubemapFace::PositiveX)[0].r, 0);
  // Valid coordinates are 0 and 1, so x = 2 misses. The written pixels have alpha 255, so alpha 0
  // tells a miss from a black pixel.
  EXPECT_EQ(cube->GetPixel(CubemapFace::NegativeZ, 2, 0).a, 0);  // outside the face
  // The second argument gives up the readable pixels. The last write below has the right count of
  // four and is refused for that reason alone.
  cube->Apply(false, true);
  EXPECT_EQ(cube->applyCount(), 1);
  EXPECT_FALSE(cube->isReadable());
  EXPECT_FALSE(cube->SetPixels(std::vector<Color32>(4), CubemapFace::PositiveX));
}

TEST_F(RenderTest, MeshTrianglesPerSubMeshAndBounds) {
  auto mesh = Mesh::Create("quad");
  mesh->SetVertices({{0, 0, 0}, {2, 0, 0}, {2, 1, 3}, {0, 1, 3}});
  // Bounds takes a centre and a size, not two corners. The vertices span 0 to 2, 0 to 1 and 0 to
  // 3, giving the centre (1, 0.5, 1.5) and the size (2, 1, 3).
  EXPECT_EQ(mesh->bounds(), Bounds({1, 0.5f, 1.5f}, {2, 1, 3}));
  // Has to come before the triangles: a sub-mesh must exist to be filled, as the refused index 2
  // shows.
  mesh->SetSubMeshCount(2);
  EXPECT_TRUE(mesh->SetTriangles({0, 1, 2}, 0));
  EXPECT_TRUE(mesh->SetTriangles({0, 2, 3}, 1));
  EXPECT_FALSE(mesh->SetTriangles({0, 1}, 0));     // not whole triangles
  EXPECT_FALSE(mesh->SetTriangles({0, 1, 4}, 0));  // past the vertices
  EXPECT_FALSE(mesh->SetTriangles({0, 1, 2}, 2));  // no such sub-mesh
  // The lists are joined in sub-mesh order. That they are still the first two also shows that the
  // three refused calls changed nothing.
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh->GetIndexCount(1), 3);
  EXPECT_EQ(mesh->GetIndexCount(2), 0);
  // Uploaded for good, a mesh and its copies are no longer readable; their data stays.
  mesh->UploadMeshData(false);
  // Without the flag the upload leaves the mesh readable; only the call with true ends that, and
  // copies take the state over.
  EXPECT_TRUE(mesh->isReadable());
  mesh->UploadMeshData(true);
  EXPECT_FALSE(Mesh::Copy(*mesh)->isReadable());
  EXPECT_EQ(Mesh::Copy(*mesh)->vertexCount(), 4);
  mesh->SetBounds(Bounds({0, 0, 0}, {10, 10, 10}));
  EXPECT_EQ(mesh->bounds().size(), Vector3(10, 10, 10));
  // Fewer vertices: sub-meshes pointing past them are emptied, never left dangling.
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  // Vertices can still be replaced after the final upload. Three remain, so indices 0 to 2 are
  // valid: sub-mesh 0 survives, while sub-mesh 1 used index 3 and is emptied whole, not trimmed.
  EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(mesh->GetTriangles(1).empty());
  // The per-frame update keeps bounds that were set, unless asked to recompute them.
  mesh->SetBounds(Bounds({0, 0, 0}, {10, 10, 10}));
  // The version grows when vertices change, so a holder of the mesh can notice the change. The
  // test asks only for growth, not for a step of one.
  const uint64_t version = mesh->version();
  // With false the bounds stay as they were set, even though the vertex at z = 40 lies far outside
  // the box of size 10.
  mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 40}}, false);
  EXPECT_EQ(mesh->vertices()[2], Vector3(0, 0, 40));
  EXPECT_EQ(mesh->bounds().size(), Vector3(10, 10, 10));
  EXPECT_GT(mesh->version(), version);
  mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}, true);
  // With true the box is computed again from x = 0 and x = 1. Only two vertices are left, so the
  // triangle using index 2 is emptied as well.
  EXPECT_EQ(mesh->bounds(), Bounds({0.5f, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(mesh->GetTriangles(0).empty());
}

TEST_F(RenderTest, RendererMaterialCopiesAndStaticBatch) {
  auto shared = Material::Create(nullptr, "stone");
  auto root = SceneObject::Create("root");
  auto child = SceneObject::Create("child");
  child->transform()->SetParent(root->transform());
  auto bare = SceneObject::Create("bare");  // a renderer without a mesh
  bare->transform()->SetParent(root->transform());
  auto mesh = Mesh::Create("m");
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  for (auto& o : {root, child}) o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  // All three get a renderer but only root and child have a mesh filter, which decides who can
  // join the batch.
  for (auto& o : {root, child, bare}) o->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);

  auto r = child->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->lightmapIndex(), -1);
  // Scale in x and y, offset in z and w: the whole lightmap, unshifted, while the index -1 stands
  // for no lightmap.
  EXPECT_EQ(r->lightmapScaleOffset(), Vector4(1, 1, 0, 0));
  // The first call to material() copies the shared material for this renderer alone. Later calls
  // return the same copy, so changes to it reach neither the shared material nor the root's
  // renderer.
  auto own = r->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(r->material(), own);  // made once
  own->SetFloat("_Cutoff", 0.3f);
  EXPECT_FALSE(shared->HasProperty("_Cutoff"));
  EXPECT_EQ(root->GetComponent<MeshRenderer>()->sharedMaterial(), shared);

  // The result counts the renderers that joined, here root and child. The root is batched first
  // and gets index 0, so the child has index 1.
  EXPECT_EQ(StaticBatchingUtility::Combine(root), 2);
  EXPECT_TRUE(root->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
  EXPECT_EQ(r->staticBatchRoot(), root);
  EXPECT_EQ(r->staticBatchIndex(), 1);
  EXPECT_FALSE(bare->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
  EXPECT_EQ(StaticBatchingUtility::Combine(root), 0);  // already batched

  // Instances share the mesh until one asks for its own copy.
  auto copy = Object::Instantiate(child);
  auto filter = copy->GetComponent<MeshFilter>();
  // Read before mesh() is called, because that call gives the filter its own copy. The original
  // object's filter must keep the shared mesh afterwards.
  EXPECT_EQ(filter->sharedMesh(), mesh);
  EXPECT_NE(filter->mesh(), mesh);
  EXPECT_EQ(child->GetComponent<MeshFilter>()->sharedMesh(), mesh);
}

// The list form batches only the listed objects, under a root that need not hold them.
TEST_F(RenderTest, StaticBatchOfAListRecordsItsRoot) {
  auto mesh = Mesh::Create("m");
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  auto root = SceneObject::Create("batch_root");
  std::vector<std::shared_ptr<SceneObject>> objects;
  for (const char* name : {"a", "b", "no_mesh", "c"}) {
    auto o = SceneObject::Create(name);
    // This object gets a renderer but no mesh filter, so it is in the list without being able to
    // join.
    if (std::string(name) != "no_mesh") o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    o->AddComponent<MeshRenderer>();
    objects.push_back(o);
  }
  auto child = SceneObject::Create("child_of_a");  // not listed: stays out
  child->transform()->SetParent(objects[0]->transform());
  child->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  child->AddComponent<MeshRenderer>();
  // A null entry is skipped and does not stop the others from joining.
  objects.push_back(nullptr);

  EXPECT_EQ(StaticBatchingUtility::Combine(objects, root), 3);
  auto renderer = [&](int i) { return objects[i]->GetComponent<MeshRenderer>(); };
  EXPECT_EQ(renderer(0)->staticBatchRoot(), root);
  // Entry 3 of the list is "c", the third object to join after "a" and "b". The batch index counts
  // joined renderers and not list positions, so it is 2.
  EXPECT_EQ(renderer(3)->staticBatchIndex(), 2);
  EXPECT_FALSE(renderer(2)->isPartOfStaticBatch());
  EXPECT_FALSE(child->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
  EXPECT_EQ(StaticBatchingUtility::Combine(objects, root), 0);  // already batched

  // Without a root the objects still join, recording none.
  auto loose = SceneObject::Create("loose");
  loose->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  loose->AddComponent<MeshRenderer>();
  EXPECT_EQ(StaticBatchingUtility::Combine({loose}, nullptr), 1);
  // Membership is kept apart from the root, so a null root does not mean that the renderer is
  // unbatched.
  EXPECT_TRUE(loose->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
  EXPECT_EQ(loose->GetComponent<MeshRenderer>()->staticBatchRoot(), nullptr);
}

TEST_F(RenderTest, RendererSortsByKnownLayersAndCopiesOwnMaterialsWithTheObject) {
  auto o = SceneObject::Create("quad");
  std::shared_ptr<Renderer> r = o->AddComponent<MeshRenderer>();
  EXPECT_EQ(r->sortingLayerName(), "Default");
  r->SetSortingLayerName("UI");
  EXPECT_EQ(r->sortingLayerID(), 1);
  r->SetSortingLayerName("Nowhere");  // refused
  // An unknown id is refused like an unknown name, and the layer set before stays.
  r->SetSortingLayerID(42);
  EXPECT_EQ(r->sortingLayerName(), "UI");
  r->SetSortingOrder(7);

  auto shared = Material::Create(nullptr, "stone");
  r->SetSharedMaterial(shared);
  // Makes the renderer's own material before the object is instantiated; without this call the
  // original would hold just the shared one, and the last check would not cover copying an own
  // material.
  auto own = r->material();
  auto copy = Object::Instantiate(o)->GetComponent<MeshRenderer>();
  EXPECT_EQ(copy->sortingLayerName(), "UI");
  EXPECT_EQ(copy->sortingOrder(), 7);
  EXPECT_NE(copy->material(), own);  // its own copy again, not the original's
}

TEST_F(RenderTest, RenderSettingsAndFramePacingResetWithTheHost) {
  RenderSettings::SetFog(true);
  RenderSettings::SetFogMode(FogMode::Linear);
  RenderSettings::SetSkybox(Material::Create(nullptr, "sky"));
  // Two entries, one with only its first texture and one with none; an empty entry still counts.
  LightmapSettings::SetLightmaps({{Texture2D::Create(1, 1), nullptr}, {}});
  Application::SetTargetFrameRate(-5);
  // A negative rate becomes 0. As 0 is also the value after a reset, the rate is then set to 30 so
  // that the reset has something to undo.
  EXPECT_EQ(Application::targetFrameRate(), 0);
  Application::SetTargetFrameRate(30);
  Application::SetBackgroundLoadingPriority(ThreadPriority::Low);
  EXPECT_EQ(LightmapSettings::lightmaps().size(), 2u);
  // Called inside the test, since the checks must see the state after the reset and TearDown comes
  // too late for them.
  Host::Reset();
  EXPECT_FALSE(RenderSettings::fog());
  EXPECT_EQ(RenderSettings::skybox(), nullptr);
  EXPECT_TRUE(LightmapSettings::lightmaps().empty());
  EXPECT_EQ(Application::targetFrameRate(), 0);
  EXPECT_EQ(Application::backgroundLoadingPriority(), ThreadPriority::BelowNormal);
}

}  // namespace
}  // namespace orv::host
