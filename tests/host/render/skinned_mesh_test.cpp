// Skinned renderers, mesh merging and Instantiate's re-pointing of bones.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

// Builds small objects and meshes, acts on them through the skinned renderer, Mesh::CombineMeshes
// and Object::Instantiate, and compares what the getters return. The fixture resets the host
// around each test and gathers logged warnings, so a test can count calls that were refused with
// no return value to show it. MakeMesh gives vertices whose x equals their index, which lets
// merged indices and positions be worked out by hand.
class SkinnedMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    // Only warnings are kept, so other log types cannot upset the counts. The text arrives as a
    // view and is copied into a string, because the tests read it after the callback has returned.
    warnings_id_ = HostLog::Subscribe([this](std::string_view text, std::string_view, LogType t) {
      if (t == LogType::Warning) warnings_.emplace_back(text);
    });
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  std::vector<std::string> warnings_;
  int warnings_id_ = 0;
};

// A mesh of `n` vertices at x = 0..n-1 whose sub-meshes are the given index lists.
std::shared_ptr<Mesh> MakeMesh(const char* name, int n, std::vector<std::vector<int>> subs) {
  auto m = Mesh::Create(name);
  std::vector<Vector3> v;
  for (int i = 0; i < n; ++i) v.emplace_back(static_cast<float>(i), 0, 0);
  m->SetVertices(std::move(v));
  // Set before the loop so that each index passed to SetTriangles is below the count. The EXPECT
  // inside records a refused list without stopping the helper.
  m->SetSubMeshCount(static_cast<int>(subs.size()));
  for (size_t i = 0; i < subs.size(); ++i)
    EXPECT_TRUE(m->SetTriangles(subs[i], static_cast<int>(i)));
  return m;
}

TEST_F(SkinnedMeshTest, OwnMaterialCopiesLeaveTheSharedOnesUntouched) {
  auto shared = Material::Create(Shader::Create("Test/Skin"), "skin");
  shared->SetColor("_Color", Color(1, 0, 0, 1));
  auto a = SceneObject::Create("a")->AddComponent<SkinnedMeshRenderer>();
  auto b = SceneObject::Create("b")->AddComponent<SkinnedMeshRenderer>();
  // The null second slot checks that asking for own copies keeps the slot count and leaves an
  // empty slot empty.
  a->SetSharedMaterials({shared, nullptr});
  b->SetSharedMaterial(shared);

  auto own = a->material();
  ASSERT_TRUE(own);
  EXPECT_NE(own, shared);
  own->SetColor("_Color", Color(0, 0, 1, 1));
  EXPECT_EQ(a->material(), own);  // made once, then kept
  EXPECT_EQ(a->materials().size(), 2u);
  EXPECT_FALSE(a->materials()[1]);
  EXPECT_EQ(shared->GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_EQ(b->sharedMaterial(), shared);

  // A copy of the object gets copies of its own, not the original's.
  auto copy = Object::Instantiate(a->gameObject())->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->sharedMaterial(), own);
  // Blue shows the copy was made from the changed material, as the shared one is still red.
  EXPECT_EQ(copy->sharedMaterial()->GetColor("_Color"), Color(0, 0, 1, 1));
}

TEST_F(SkinnedMeshTest, RendererSettingsAndRefusedQuality) {
  auto r = SceneObject::Create("r")->AddComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(r->quality(), SkinQuality::Auto);
  r->SetQuality(SkinQuality::Bones2);
  // The cast gets a value past the enum's type check. The setter must keep Bones2 and log one
  // warning; the valid call before it must log none.
  r->SetQuality(static_cast<SkinQuality>(3));
  EXPECT_EQ(r->quality(), SkinQuality::Bones2);
  EXPECT_EQ(warnings_.size(), 1u);
  r->SetShadowCastingMode(ShadowCastingMode::Off);
  r->SetLightProbeUsage(LightProbeUsage::Off);
  r->SetReflectionProbeUsage(ReflectionProbeUsage::Off);
  r->SetUpdateWhenOffscreen(true);
  // The second argument is the full size, not half of it, so size() gives back (1, 2, 1).
  r->SetLocalBounds(Bounds(Vector3(0, 1, 0), Vector3(1, 2, 1)));
  auto copy = Object::Instantiate(r->gameObject())->GetComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(copy->shadowCastingMode(), ShadowCastingMode::Off);
  EXPECT_EQ(copy->lightProbeUsage(), LightProbeUsage::Off);
  EXPECT_EQ(copy->reflectionProbeUsage(), ReflectionProbeUsage::Off);
  EXPECT_TRUE(copy->updateWhenOffscreen());
  EXPECT_EQ(copy->localBounds().size(), Vector3(1, 2, 1));
  EXPECT_EQ(copy->quality(), SkinQuality::Bones2);
}

TEST_F(SkinnedMeshTest, MergeAppendsVerticesAndOffsetsEachEntrysIndices) {
  auto a = MakeMesh("a", 3, {{0, 1, 2}});
  auto b = MakeMesh("b", 4, {{0, 1, 2}, {1, 2, 3}});
  struct Case {
    const char* name;
    std::vector<CombineInstance> entries;
    int vertices;
    std::vector<std::vector<int>> subs;
    size_t warnings;
  };
  // Each usable entry becomes one sub-mesh, its indices raised by the vertices appended before it.
  // In the second case b's 4 vertices go in twice, so the offsets are 0, 4 and 8: {1, 2, 3}
  // becomes {5, 6, 7}, a's {0, 1, 2} becomes {8, 9, 10}, and 4 + 4 + 3 = 11. A skipped entry adds
  // no vertices and no offset, so in the third case b keeps {1, 2, 3}.
  const std::vector<Case> cases = {
      {"two meshes, one sub-mesh each", {{a, 0}, {b, 1}}, 7, {{0, 1, 2}, {4, 5, 6}}, 0},
      {"one mesh twice appends its vertices twice",
       {{b, 0}, {b, 1}, {a, 0}},
       11,
       {{0, 1, 2}, {5, 6, 7}, {8, 9, 10}},
       0},
      {"entries without a mesh or sub-mesh are left out",
       {{nullptr, 0}, {a, 1}, {b, 1}, {a, -1}},
       4,
       {{1, 2, 3}},
       3},
      {"nothing to merge leaves one empty sub-mesh", {}, 0, {{}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all the cases, so warnings from an earlier one would add to this
    // count.
    warnings_.clear();
    auto merged = Mesh::Create("hero_newMesh");
    merged->CombineMeshes(c.entries);
    EXPECT_EQ(merged->name(), "hero_newMesh");
    EXPECT_EQ(static_cast<int>(merged->vertices().size()), c.vertices);
    ASSERT_EQ(merged->subMeshCount(), static_cast<int>(c.subs.size()));
    for (size_t i = 0; i < c.subs.size(); ++i)
      EXPECT_EQ(merged->GetTriangles(static_cast<int>(i)), c.subs[i]) << "sub-mesh " << i;
    EXPECT_EQ(warnings_.size(), c.warnings);
  }
  // No transform is applied: b's vertices keep their positions.
  auto merged = Mesh::Create();
  merged->CombineMeshes({{a, 0}, {b, 0}});
  // a fills 0 to 2, so vertex 6 is b's fourth, at x = 3. a reaches only x = 2, so the bounds must
  // take in b as well.
  EXPECT_EQ(merged->vertices()[6], Vector3(3, 0, 0));
  EXPECT_EQ(merged->bounds().max(), Vector3(3, 0, 0));
}

TEST_F(SkinnedMeshTest, InstantiateRepointsBonesInsideTheCopyAndKeepsOthers) {
  auto outside = SceneObject::Create("world_anchor")->transform();
  auto root = SceneObject::Create("hero");
  auto hips = SceneObject::Create("Bip_Hips");
  hips->transform()->SetParent(root->transform(), false);
  auto spine = SceneObject::Create("Bip_Spine");
  spine->transform()->SetParent(hips->transform(), false);
  auto body = SceneObject::Create("body");
  body->transform()->SetParent(root->transform(), false);
  auto r = body->AddComponent<SkinnedMeshRenderer>();
  // One bone above the renderer, one in a sibling branch, an empty slot and one outside the tree.
  // Bone weights refer to bones by position in this list, so a copy must keep the order and the
  // empty slot.
  r->SetBones({root->transform(), spine->transform(), nullptr, outside});

  auto copy = Object::Instantiate(root);
  auto cr = copy->transform()->Find("body")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(cr);
  ASSERT_EQ(cr->bones().size(), 4u);
  EXPECT_EQ(cr->bones()[0], copy->transform());
  EXPECT_EQ(cr->bones()[1], copy->transform()->Find("Bip_Hips/Bip_Spine"));
  EXPECT_FALSE(cr->bones()[2]);
  EXPECT_EQ(cr->bones()[3], outside);
  // The original's bones are untouched.
  EXPECT_EQ(r->bones()[1], spine->transform());

  // Copying only a part of the tree leaves bones outside that part alone.
  auto body_copy = Object::Instantiate(body);
  // The spine is not below body, so this copy holds no counterpart to point to.
  EXPECT_EQ(body_copy->GetComponent<SkinnedMeshRenderer>()->bones()[1], spine->transform());
}

}  // namespace
}  // namespace orv::host
