// The animated-article product, driven directly: the article found by its index becomes a
// scene-article model, parented under the tree root's object, placed from the article and playing
// its first clip; and the animated tree's bundles listed for a wait list.

#include "engine/scene/model_anim_product.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/util.h"
#include "engine/scene/scene_load_article.h"
#include "engine/scene/terrain_helper.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "tests/engine/models/model_env.h"

namespace orv::test {
namespace {

// root -> gate (Nomal, index 7, animated) -> door (Model, the mesh and material).
std::shared_ptr<SceneArticleTree> GateTree() {
  auto tree = std::make_shared<SceneArticleTree>();
  auto root = std::make_shared<SceneArticle>();
  root->key = "root";
  auto gate = std::make_shared<SceneArticle>();
  gate->key = "gate";
  gate->parentIndex = "root";
  gate->index = 7;
  gate->animAssetbundle = "gate";
  gate->animList = {"open", "close"};
  gate->position = {1, 2, 3, 0};
  gate->rotate = {0, 90, 0, 0};
  gate->scale = {2, 2, 2, 0};
  auto door = std::make_shared<SceneArticle>();
  door->key = "door";
  door->parentIndex = "gate";
  door->index = 8;
  door->articleObjectType = ArticleObjectType::Model;
  door->assetbundle = "door";
  door->assetkey = "door_characterbase";
  door->matList = {"door_mat", "unused_mat"};
  for (const auto& a : {root, gate, door}) tree->Append(a);
  return tree;
}

class AnimProductTest : public ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    SceneLoadArticle::DestroyInstance();
    product_.Clear();
  }
  void TearDown() override {
    product_.Clear();
    SceneLoadArticle::DestroyInstance();
    ModelEnv::TearDown();
  }
  void ServeGate() {
    Serve("/assetbundle/android/model/scene/door_characterbase.assetpk",
          {{"characterbase", "template", "door.json",
            Bytes(R"({"name": "door", "components": [{"type": "MeshRenderer"}]})")}});
    ServeMaterial("/assetbundle/android/model/scene/door_mat.assetpk", "door_mat");
    Serve("/assetbundle/android/scene/component/gate_anim.assetpk",
          {{"open", "clip", "open.json", Bytes(R"({"length": 1.5, "wrapMode": 2})")},
           {"close", "clip", "close.json", Bytes(R"({"length": 1, "wrapMode": 1})")}});
  }
  ModelAnimProduct& product_ = SceneProductFactory<ModelAnimProduct>::CreateProduct();
};

TEST_F(AnimProductTest, TheEnteredArticleBecomesAPlacedModelPlayingItsFirstClip) {
  ServeGate();
  auto tree = GateTree();
  tree->root->go = host::SceneObject::Create("scene_root");
  product_.Init(tree);

  product_.onSceneArticleEnter(9, 99);  // no such index: nothing is made
  EXPECT_EQ(manager_->GetModelDataCount(), 0);
  product_.onSceneArticleEnter(9, 7);
  ASSERT_EQ(manager_->GetModelDataCount(), 1);
  auto model = manager_->GetModelData(1);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetSceneKey(), ModelAnimProduct::kSceneKey);
  EXPECT_EQ(model->GetEntityType(), EntityType::SceneAnimArticle);
  ASSERT_TRUE(FramesUntilCreated(model));
  Frames(2);  // the engine callback comes in the late step

  auto object = model->GetInstanceObj();
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->name().starts_with("gate_door")) << object->name();
  EXPECT_EQ(object->transform()->parent(), tree->root->go->transform());
  EXPECT_EQ(object->transform()->localPosition(), host::Vector3(1, 2, 3));
  EXPECT_NEAR(object->transform()->localEulerAngles().y, 90.0f, 1e-3);
  EXPECT_EQ(object->transform()->localScale(), host::Vector3(2, 2, 2));
  EXPECT_EQ(model->GetCurrentAnimationName(), "open");
  EXPECT_TRUE(model->IsInAnimationPlayingState("open"));
  auto material = object->GetComponent<host::MeshRenderer>()->sharedMaterial();
  ASSERT_TRUE(material);
  EXPECT_EQ(material->name(), "door_mat");
}

// The tree search answers the root's child whose subtree holds the entered article: entering
// the nested door builds its whole gate, placed as the gate. The door alone used to be built.
TEST_F(AnimProductTest, ANestedArticleBuildsTheTopArticleAroundIt) {
  ServeGate();
  auto tree = GateTree();
  tree->root->go = host::SceneObject::Create("scene_root");
  product_.Init(tree);
  product_.onSceneArticleEnter(9, 8);
  ASSERT_EQ(manager_->GetModelDataCount(), 1);
  auto model = manager_->GetModelData(1);
  ASSERT_TRUE(model);
  ASSERT_TRUE(FramesUntilCreated(model));
  Frames(2);
  auto object = model->GetInstanceObj();
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->name().starts_with("gate_door")) << object->name();
  EXPECT_EQ(object->transform()->localPosition(), host::Vector3(1, 2, 3));
  EXPECT_EQ(model->GetCurrentAnimationName(), "open");
}

TEST_F(AnimProductTest, TheAnimatedTreesBundlesAreListedWithTheirAnimations) {
  std::vector<std::string> wait{TerrainHelper::GetSceneComponentBundle("door").first};
  SceneLoadArticle::Instance().FlushArticleAnimAsset(wait);
  EXPECT_EQ(wait.size(), 1u);  // no tree: nothing listed

  product_.Init(GateTree());
  wait.clear();
  SceneLoadArticle::Instance().FlushArticleAnimAsset(wait);
  const auto [mesh, chartlet] = TerrainHelper::GetSceneComponentBundle("door");
  const std::string anim = TerrainHelper::GetScenAnimationBundle("gate");
  EXPECT_EQ(wait, (std::vector<std::string>{mesh, chartlet, anim}));
  const auto& urls = SceneLoadArticle::Instance().mAssistantAssetsDataURL;
  ASSERT_TRUE(urls.contains("door"));
  EXPECT_EQ(urls.at("door").second, Util::GetAssetPath(chartlet));
  ASSERT_TRUE(urls.contains("gate_anim"));
  EXPECT_EQ(urls.at("gate_anim").first, Util::GetAssetPath(anim));
  EXPECT_TRUE(SceneLoadArticle::Instance().assetsLoaders.contains("door"));
}

}  // namespace
}  // namespace orv::test
