// Skinning kept whole and computed: the bundle mesh format's skinning streams, mesh copies,
// merging with re-based bone indices, and the skinned renderer's vertices, bake and bounds from
// the bones as they stand. Expected values are worked out by hand beside each check.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/anim/animation.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << "y " << got.y << " z " << got.z;
  EXPECT_NEAR(got.y, want.y, 1e-5) << "x " << got.x << " z " << got.z;
  EXPECT_NEAR(got.z, want.z, 1e-5) << "x " << got.x << " y " << got.y;
}

BoneWeight Weights(int b0, float w0, int b1 = 0, float w1 = 0) {
  BoneWeight w;
  w.boneIndex0 = b0, w.weight0 = w0, w.boneIndex1 = b1, w.weight1 = w1;
  return w;
}

// An arm: the root bone at the origin, the elbow bone one up; three vertices: on the root (0, 0,
// 0), on the elbow (0, 2, 0), and between them (0, 1.5, 0) at 0.3 root / 0.7 elbow.
class SkinningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    model_ = SceneObject::Create("model");
    root_ = SceneObject::Create("Root");
    root_->transform()->SetParent(model_->transform(), false);
    elbow_ = SceneObject::Create("Elbow");
    elbow_->transform()->SetParent(root_->transform(), false);
    elbow_->transform()->SetLocalPosition({0, 1, 0});
    mesh_ = Mesh::Create("arm");
    mesh_->SetVertices({{0, 0, 0}, {0, 2, 0}, {0, 1.5f, 0}});
    mesh_->SetNormals({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    mesh_->SetTriangles({0, 1, 2});
    mesh_->SetBoneWeights({Weights(0, 1), Weights(1, 1), Weights(0, 0.3f, 1, 0.7f)});
    // Bind poses: the inverse of each bone's local-to-world at bind time.
    mesh_->SetBindposes({Matrix4x4::identity(), Matrix4x4::Translate({0, -1, 0})});
    body_ = SceneObject::Create("body");
    body_->transform()->SetParent(model_->transform(), false);
    skin_ = body_->AddComponent<SkinnedMeshRenderer>();
    skin_->SetSharedMesh(mesh_);
    skin_->SetBones({root_->transform(), elbow_->transform()});
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  std::vector<Vector3> Skinned() const {
    std::vector<Vector3> v;
    skin_->GetSkinnedVertices(&v);
    return v;
  }
  std::shared_ptr<SceneObject> model_, root_, elbow_, body_;
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<SkinnedMeshRenderer> skin_;
};

TEST_F(SkinningTest, AtTheBindPoseTheVerticesStayAndABentElbowMovesThem) {
  auto v = Skinned();
  ASSERT_EQ(v.size(), 3u);
  ExpectNear(v[1], {0, 2, 0});
  ExpectNear(v[2], {0, 1.5f, 0});
  // Elbow turned 90 degrees about z: the elbow vertex, one up from the elbow, goes to one left:
  // (-1, 1, 0). The shared vertex: root share (0, 1.5, 0), elbow share 0.5 up turned: (-0.5, 1,
  // 0); 0.3 x the first + 0.7 x the second = (-0.35, 1.15, 0).
  elbow_->transform()->SetLocalEulerAngles({0, 0, 90});
  std::vector<Vector3> normals;
  skin_->GetSkinnedVertices(&v, &normals);
  ExpectNear(v[0], {0, 0, 0});
  ExpectNear(v[1], {-1, 1, 0});
  ExpectNear(v[2], {-0.35f, 1.15f, 0});
  // The elbow's normal (1, 0, 0) turns to (0, 1, 0).
  ExpectNear(normals[1], {0, 1, 0});
  // One bone a vertex: the heavier elbow alone.
  skin_->SetQuality(SkinQuality::Bone1);
  ExpectNear(Skinned()[2], {-0.5f, 1, 0});
  // The model moved: every bone with it.
  skin_->SetQuality(SkinQuality::Bones4);
  model_->transform()->SetPosition({10, 0, 0});
  ExpectNear(Skinned()[1], {9, 1, 0});
  // World bounds of (10, 0, 0), (9, 1, 0), (9.65, 1.15, 0).
  const Bounds b = skin_->bounds();
  ExpectNear(b.min(), {9, 0, 0});
  ExpectNear(b.max(), {10, 1.15f, 0});
}

TEST_F(SkinningTest, BakeIsRelativeToTheRendererAndMissingBonesLeaveVerticesInPlace) {
  body_->transform()->SetLocalPosition({0, 0, 5});
  elbow_->transform()->SetLocalEulerAngles({0, 0, 90});
  auto baked = Mesh::Create("baked");
  skin_->BakeMesh(*baked);
  ASSERT_EQ(baked->vertexCount(), 3);
  // World (-1, 1, 0) seen from the body at z 5.
  ExpectNear(baked->vertices()[1], {-1, 1, -5});
  EXPECT_EQ(baked->GetTriangles(0), (std::vector<int>{0, 1, 2}));
  // The elbow gone: its share stays where the renderer puts the vertex: (0, 2, 5) for the
  // elbow vertex; the shared one 0.3 x (0, 1.5, 0) + 0.7 x (0, 1.5, 5) = (0, 1.5, 3.5).
  Object::DestroyImmediate(elbow_);
  auto v = Skinned();
  ExpectNear(v[1], {0, 2, 5});
  ExpectNear(v[2], {0, 1.5f, 3.5f});
}

TEST_F(SkinningTest, AClipOnTheElbowMovesTheSkinnedVertices) {
  auto clip = AnimationClip::Create("bend", 1, WrapMode::ClampForever);
  // 0 to 90 degrees about z, as quaternion z and w, reaching the end at 1 s.
  clip->SetCurve<Transform>("Root/Elbow", "m_LocalRotation.z",
                            AnimationCurve({{0, 0}, {1, 0.70710678f}}));
  clip->SetCurve<Transform>("Root/Elbow", "m_LocalRotation.w",
                            AnimationCurve({{0, 1}, {1, 0.70710678f}}));
  auto anim = model_->AddComponent<Animation>();
  anim->AddClip(clip, "bend");
  anim->Play("bend");
  Host::Frame(2);
  ExpectNear(Skinned()[1], {-1, 1, 0});
}

TEST(MeshSkinningDataTest, CopiesKeepEveryStreamAndMergesRebaseTheBones) {
  auto a = Mesh::Create("a");
  a->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  a->SetTriangles({0, 1, 2});
  a->SetColors({Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)});
  a->SetUVs(1, {{0, 0}, {1, 0}, {0, 1}});
  a->SetBoneWeights({Weights(1, 1), Weights(0, 1), Weights(0, 0.5f, 1, 0.5f)});
  a->SetBindposes({Matrix4x4::identity(), Matrix4x4::Translate({0, -1, 0})});
  auto copy = Mesh::Copy(*a);
  EXPECT_EQ(copy->colors().size(), 3u);
  EXPECT_EQ(copy->uv2().size(), 3u);
  EXPECT_EQ(copy->boneWeights().size(), 3u);
  EXPECT_EQ(copy->bindposes().size(), 2u);

  // b: two sub-meshes, one bone, no colours, no uv2.
  auto b = Mesh::Create("b");
  b->SetVertices({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
  b->SetSubMeshCount(2);
  b->SetTriangles({0, 1, 2}, 0);
  b->SetTriangles({2, 1, 0}, 1);
  b->SetBoneWeights({Weights(0, 1), Weights(0, 1), Weights(0, 1)});
  b->SetBindposes({Matrix4x4::Translate({-5, 0, 0})});
  auto c = Mesh::Create("plain");  // no skinning at all
  c->SetVertices({{9, 9, 9}});
  auto merged = Mesh::Create("merged");
  merged->CombineMeshes({{a, 0}, {b, 0}, {b, 1}, {c, 0}});
  // Vertices: 3 + 3 + 3 + 1; bind poses once per mesh: a's two, then b's one.
  ASSERT_EQ(merged->vertexCount(), 10);
  ASSERT_EQ(merged->bindposes().size(), 3u);
  EXPECT_EQ(merged->bindposes()[2], Matrix4x4::Translate({-5, 0, 0}));
  const auto& w = merged->boneWeights();
  ASSERT_EQ(w.size(), 10u);
  EXPECT_EQ(w[0].boneIndex0, 1);  // a's own indices
  EXPECT_EQ(w[3].boneIndex0, 2);  // b's bone 0 is the merged bone 2, in both of its entries
  EXPECT_EQ(w[6].boneIndex0, 2);
  EXPECT_FLOAT_EQ(w[9].weight0, 0);  // the plain mesh's vertex is not skinned
  // Colours kept, white where a mesh had none; uv2 dropped, as b lacks it.
  ASSERT_EQ(merged->colors().size(), 10u);
  EXPECT_EQ(merged->colors()[1], Color(0, 1, 0, 1));
  EXPECT_EQ(merged->colors()[4], Color(1, 1, 1, 1));
  EXPECT_TRUE(merged->uv2().empty());

  // Skinned against the merged bone list (a's two bones, then b's), b's vertex follows its bone.
  auto o = SceneObject::Create("o");
  auto bone_a0 = SceneObject::Create("a0"), bone_a1 = SceneObject::Create("a1"),
       bone_b = SceneObject::Create("b0");
  bone_a1->transform()->SetPosition({0, 1, 0});
  bone_b->transform()->SetPosition({5, 0, 0});
  auto r = o->AddComponent<SkinnedMeshRenderer>();
  r->SetSharedMesh(merged);
  r->SetBones({bone_a0->transform(), bone_a1->transform(), bone_b->transform()});
  bone_b->transform()->SetPosition({5, 3, 0});
  std::vector<Vector3> v;
  r->GetSkinnedVertices(&v);
  ExpectNear(v[3], {5, 3, 0});
  ExpectNear(v[0], {0, 0, 0});
  ExpectNear(v[9], {9, 9, 9});
}

TEST(MeshFormatTest, SkinningStreamsComeThroughTheBundleOrAreRefused) {
  HostLog::SetConsoleEnabled(false);
  test::TempDir dir;
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // Two vertices; bone weights "b0 b1 b2 b3 w0 w1 w2 w3"; bind poses 16 numbers column by
  // column: the identity, then a translation by (0, -1, 0) (its last column 0, -1, 0, 1).
  const std::string good = R"({"vertices": [0,0,0, 0,2,0], "colors": [1,0,0,1, 0,0,1,0.5],
      "uv2": [0,0, 1,1],
      "boneWeights": [0,0,0,0, 1,0,0,0,  1,0,0,0, 0.25,0.75,0,0],
      "bindposes": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1,  1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1]})";
  struct Case {
    const char* name;
    std::string json;
    bool loads;
  } cases[] = {
      {"good", good, true},
      {"colour count", R"({"vertices": [0,0,0], "colors": [1,0,0]})", false},
      {"weights count", R"({"vertices": [0,0,0], "boneWeights": [0,0,0,0,1]})", false},
      {"index past the bind poses",
       R"({"vertices": [0,0,0], "boneWeights": [1,0,0,0, 1,0,0,0],
           "bindposes": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]})",
       false},
      {"fractional index", R"({"vertices": [0,0,0], "boneWeights": [0.5,0,0,0, 1,0,0,0]})", false},
      {"negative weight", R"({"vertices": [0,0,0], "boneWeights": [0,0,0,0, -1,0,0,0]})", false},
      {"partial bind pose", R"({"vertices": [0,0,0], "bindposes": [1,0,0]})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.str() + "/" + std::string(c.name) + ".assetpk";
    std::string error;
    ASSERT_TRUE(WriteBundle(path, {{"m", "mesh", "m.json", bytes(c.json)}}, &error)) << error;
    auto bundle = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    auto mesh = std::dynamic_pointer_cast<Mesh>(bundle->LoadAsset("m"));
    EXPECT_EQ(mesh != nullptr, c.loads);
    if (!mesh) continue;
    ASSERT_EQ(mesh->boneWeights().size(), 2u);
    EXPECT_EQ(mesh->boneWeights()[1].boneIndex0, 1);
    EXPECT_FLOAT_EQ(mesh->boneWeights()[1].weight1, 0.75f);
    ASSERT_EQ(mesh->bindposes().size(), 2u);
    EXPECT_EQ(mesh->bindposes()[1], Matrix4x4::Translate({0, -1, 0}));
    EXPECT_EQ(mesh->colors()[1], Color(0, 0, 1, 0.5f));
    EXPECT_EQ(mesh->uv2()[1], Vector2(1, 1));
    bundle->Unload(true);
  }
  HostLog::Reset();
}

}  // namespace
}  // namespace orv::host
