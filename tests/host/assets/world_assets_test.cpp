// The 3D world's assets in bundles: meshes, scenes, and the assets template components name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/assets/scene_loader.h"
#include "host/log/host_log.h"
#include "host/physics/physics.h"
#include "host/render/mesh.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"
#include "tests/support/scene_world.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

const std::string kWorldBundle = std::string(ORV_ASSET_BUNDLES) + "/world.assetpk";

// Gathers the text of Error entries in errors_, in logging order; other log types are ignored.
// Tests check the count as well as the wording, so an extra error fails them too.
class WorldAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback captures this and writes to errors_, so it must not be called once the fixture
    // is gone. The message arrives as a view and is copied into a string, since it is read long
    // after the callback returns.
    errors_id_ = HostLog::Subscribe([this](std::string_view text, std::string_view, LogType type) {
      if (type == LogType::Error) errors_.emplace_back(text);
    });
    HostLog::SetConsoleEnabled(false);
  }
  void TearDown() override { HostLog::Reset(); }
  test::SceneWorld world_;
  std::vector<std::string> errors_;
  int errors_id_ = 0;
};

TEST_F(WorldAssetsTest, SceneLoadsFrameByFrameWithTheEventBeforeCompletion) {
  Shader::Create("World/Stone");
  auto bundle = AssetBundle::LoadFromFile(kWorldBundle);
  ASSERT_TRUE(bundle);
  auto kept = SceneObject::Create("Kept");
  Object::DontDestroyOnLoad(kept);
  SceneManager::LoadScene("Start");
  // Unlike Kept, this object is not marked to outlive a scene change, so the switch to town must
  // destroy it.
  auto dropped = SceneObject::Create("Dropped");

  std::vector<std::string> log;
  SceneManager::AddActiveSceneChanged([&](const std::string& prev, const std::string& next) {
    // Ground belongs to town, so looking it up inside the callback shows whether the new scene's
    // objects already exist when listeners run.
    log.push_back(prev + "->" + next + (SceneObject::Find("Ground") ? " built" : " empty"));
  });
  // With two load frames, the first Step must leave Start active and its objects alive, and the
  // second must do the whole switch.
  SceneLoader::SetLoadFrames(2);
  auto op = SceneLoader::LoadSceneAsync("town");
  ASSERT_TRUE(op);
  // Completion writes to the same log as the scene event, so one comparison checks the order of
  // the two.
  op->OnCompleted([&](AsyncOperation&) { log.push_back("done"); });
  world_.Step();
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::activeSceneName(), "Start");
  EXPECT_TRUE(SceneObject::Find("Dropped"));
  world_.Step();
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(log, (std::vector<std::string>{"Start->town built", "done"}));
  EXPECT_EQ(SceneManager::activeSceneName(), "town");
  EXPECT_FALSE(SceneObject::Find("Dropped"));
  // The test's own pointers keep both objects readable after the switch, so their destroyed state
  // can still be asked.
  EXPECT_TRUE(dropped->destroyed());
  EXPECT_FALSE(kept->destroyed());

  // The built scene: its renderer's materials and lightmap, its mesh collider on Terrain, its
  // trigger box.
  auto ground = SceneObject::Find("Ground");
  ASSERT_TRUE(ground);
  auto renderer = ground->GetComponent<MeshRenderer>();
  ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
  EXPECT_EQ(renderer->sharedMaterials()[0], bundle->LoadAsset("stone"));
  EXPECT_EQ(renderer->lightmapIndex(), 0);
  EXPECT_EQ(renderer->lightmapScaleOffset(), Vector4(0.5f, 0.5f, 0.25f, 0));
  auto mesh = ground->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->subMeshCount(), 2);
  EXPECT_EQ(mesh->triangleCount(), 2);
  EXPECT_EQ(mesh->bounds().size(), Vector3(10, 0, 10));
  RaycastHit hit;
  // Gate is a trigger above the ground on the same ray. Ignoring triggers lets the ray pass
  // through it to Ground; the second cast leaves the default in place and stops at Gate. Starting
  // at y = 10 and travelling 8 puts that hit at y = 2.
  ASSERT_TRUE(Physics::Raycast(Ray({5, 10, 5}, Vector3::down()), &hit, 100, Physics::AllLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject(), ground);
  ASSERT_TRUE(Physics::Raycast(Ray({5, 10, 5}, Vector3::down()), &hit));
  EXPECT_EQ(hit.gameObject()->name(), "Gate");
  EXPECT_NEAR(hit.distance, 8, 1e-4f);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(WorldAssetsTest, AnUnknownSceneIsRefusedAndChangesNothing) {
  auto bundle = AssetBundle::LoadFromFile(kWorldBundle);
  ASSERT_TRUE(bundle);
  world_.Step();
  // Counted after one step and compared after another, so a load that was started in spite of the
  // refusal gets a frame in which to show itself.
  const int before = SceneManager::objectCount();
  EXPECT_EQ(SceneLoader::LoadSceneAsync("nowhere"), nullptr);
  EXPECT_EQ(SceneLoader::LoadSceneAsync("ground"), nullptr);  // a mesh, not a scene
  world_.Step();
  EXPECT_EQ(SceneManager::objectCount(), before);
  // One error for each of the two refusals so far; the third refusal comes after this check.
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_NE(errors_[0].find("'nowhere'"), std::string::npos);
  bundle->Unload(true);
  EXPECT_EQ(SceneLoader::LoadSceneAsync("town"), nullptr);  // its bundle is gone
}

// A bad reference does not fail the template: it still loads, and its three material slots keep
// their positions, with slots 1 and 2 empty.
TEST_F(WorldAssetsTest, ATemplateNamingAMissingAssetLogsItAndLeavesTheSlotEmpty) {
  auto bundle = AssetBundle::LoadFromFile(kWorldBundle);
  ASSERT_TRUE(bundle);
  auto tree = bundle->LoadAsset<SceneObject>("tree");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->GetComponent<MeshFilter>()->sharedMesh(), nullptr);
  const auto& mats = tree->GetComponent<MeshRenderer>()->sharedMaterials();
  ASSERT_EQ(mats.size(), 3u);
  EXPECT_TRUE(mats[0]);
  EXPECT_FALSE(mats[1]);  // no such asset
  EXPECT_FALSE(mats[2]);  // a mesh, not a material
  // One error for the mesh and one for each of the two bad material slots, with slot 2 reported
  // last.
  ASSERT_EQ(errors_.size(), 3u);
  EXPECT_EQ(errors_[0],
            "AssetBundle: template 'tree' of " + bundle->name() + " names a missing mesh 'trunk'");
  EXPECT_NE(errors_[2].find("missing material 'ground'"), std::string::npos);
}

TEST_F(WorldAssetsTest, BrokenMeshDescriptionsFailAlone) {
  test::TempDir dir;
  const std::string path = (dir.path() / "bad.assetpk").string();
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // Each bad entry breaks one rule: two numbers do not make a vertex, index 3 is past vertices 0
  // to 2, an index is below zero, two numbers do not make a normal, and a coordinate is text. The
  // good entry differs from "past" only in its last index.
  const std::vector<std::pair<std::string, std::string>> meshes = {
      {"short", R"({"vertices": [0, 0]})"},
      {"past", R"({"vertices": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1, 3]})"},
      {"negative", R"({"vertices": [0, 0, 0], "triangles": [0, -1, 0]})"},
      {"normals", R"({"vertices": [0, 0, 0], "normals": [0, 1]})"},
      {"words", R"({"vertices": ["a", 0, 0]})"},
      {"good", R"({"vertices": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1, 2]})"},
  };
  std::vector<BundleAssetSource> sources;
  for (const auto& [name, json] : meshes)
    sources.push_back({name, "mesh", name + ".json", bytes(json)});
  std::string error;
  // Writing succeeds with the broken descriptions inside, so they are found when a mesh is loaded,
  // not when the bundle is written or opened.
  ASSERT_TRUE(WriteBundle(path, sources, &error)) << error;
  auto bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  for (const auto& [name, json] : meshes)
    EXPECT_EQ(bundle->LoadAsset(name, AssetKind::Mesh) != nullptr, name == "good") << name;
  // Six descriptions with one good one give five errors, one for each failed load.
  EXPECT_EQ(errors_.size(), meshes.size() - 1);
  EXPECT_EQ(KindOf(*bundle->LoadAsset("good")), AssetKind::Mesh);
}

}  // namespace
}  // namespace orv::host
