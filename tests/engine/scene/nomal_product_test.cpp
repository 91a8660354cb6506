// The product base, the one-per-type factory and the plain product over small article trees: one
// object per article, the hierarchy under the first `Nomal` article of a key, `Model` articles
// never acting as parents, and Release.

#include "engine/scene/nomal_product.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/scene_article_tree.h"
#include "engine/scene/scene_load_article.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "tests/support/scene_world.h"

namespace orv::test {
namespace {

std::shared_ptr<SceneArticle> Article(const std::string& key, const std::string& parent,
                                      ArticleObjectType type, double x = 0) {
  auto a = std::make_shared<SceneArticle>();
  a->key = key;
  a->parentIndex = parent;
  a->articleObjectType = type;
  a->position = {x, 0, 0, 0};
  a->scale = {1, 1, 1, 0};
  return a;
}

class PlainProduct : public ::testing::Test {
 protected:
  void SetUp() override { product_.Clear(); }
  void TearDown() override {
    product_.Clear();
    SceneLoadArticle::DestroyInstance();
  }
  NomalProduct& product_ = SceneProductFactory<NomalProduct>::CreateProduct();
  SceneWorld world_;
};

TEST(ProductBase, FactoryHoldsOneProductAndInitThenClearSwapsTheData) {
  NomalProduct& a = SceneProductFactory<NomalProduct>::CreateProduct();
  EXPECT_EQ(&a, &SceneProductFactory<NomalProduct>::CreateProduct());
  int calls = 0;
  auto saved = a.initlizedComplate;
  a.initlizedComplate = [&calls] { ++calls; };
  auto tree = std::make_shared<SceneArticleTree>();
  a.Init(tree);
  EXPECT_EQ(a.data, tree);
  EXPECT_EQ(calls, 1);
  a.dataList.push_back(tree);
  a.Clear();
  EXPECT_EQ(a.data, nullptr);
  EXPECT_TRUE(a.DataList().empty());
  EXPECT_EQ(calls, 1);
  a.initlizedComplate = saved;
  a.Execute();  // No data: nothing to build, no crash.
  EXPECT_TRUE(a.partents.empty());
}

// root(Nomal) -> group(Nomal, x=1) -> leaf(x=2); a second "group"(Nomal, x=5) under root with its
// own child; a Model "rock" with a child "moss" naming it as parent.
TEST_F(PlainProduct, BuildsTheHierarchyUnderTheFirstNomalOfAKeyAndNeverUnderAModel) {
  auto tree = std::make_shared<SceneArticleTree>();
  auto root = Article("root", "", ArticleObjectType::Nomal);
  auto group = Article("group", "root", ArticleObjectType::Nomal, 1);
  auto leaf = Article("leaf", "group", ArticleObjectType::Model, 2);
  auto twin = Article("group", "root", ArticleObjectType::Nomal, 5);
  auto rock = Article("rock", "root", ArticleObjectType::Model, 3);
  auto moss = Article("moss", "rock", ArticleObjectType::Nomal, 4);
  for (const auto& a : {root, group, leaf, twin, rock, moss}) tree->Append(a);
  // The twin was attached under the first "group" by the tree itself; move a child under the twin
  // by hand so a child of the twin's key sits in the twin's subtree.
  auto late = Article("late", "group", ArticleObjectType::Nomal, 6);
  twin->childNodes.push_back(late);
  ASSERT_EQ(tree->root, root);

  product_.Init(tree);
  product_.Execute();

  for (const auto& a : {root, group, leaf, twin, rock, moss, late}) {
    ASSERT_TRUE(host::Alive(a->go)) << a->Key();
    EXPECT_EQ(a->go->name(), a->Key());
  }
  ASSERT_EQ(product_.partents.count("group"), 1u);
  EXPECT_EQ(product_.partents.at("group"), group);
  EXPECT_FALSE(product_.partents.contains("rock"));

  auto parent_of = [](const std::shared_ptr<SceneArticle>& a) {
    return a->go->transform()->parent();
  };
  EXPECT_EQ(parent_of(group), root->go->transform());
  EXPECT_EQ(parent_of(twin), root->go->transform());
  EXPECT_EQ(parent_of(rock), root->go->transform());
  EXPECT_EQ(parent_of(leaf), group->go->transform());
  EXPECT_EQ(parent_of(late), group->go->transform());  // The first "group", not the twin.
  EXPECT_EQ(parent_of(moss), nullptr);                 // A Model is never a parent.
  EXPECT_EQ(parent_of(root), nullptr);
  // Local transforms come from the articles, not from where the objects were before parenting.
  EXPECT_FLOAT_EQ(late->go->transform()->localPosition().x, 6.0f);
  EXPECT_FLOAT_EQ(leaf->go->transform()->localPosition().x, 2.0f);
  EXPECT_FLOAT_EQ(group->go->transform()->localPosition().x, 1.0f);
}

TEST_F(PlainProduct, ExecutingAgainBuildsAnewAndReleaseDestroysEveryObject) {
  auto tree = std::make_shared<SceneArticleTree>();
  auto root = Article("root", "", ArticleObjectType::Nomal);
  auto child = Article("child", "root", ArticleObjectType::Model, 1);
  tree->Append(root);
  tree->Append(child);
  product_.Init(tree);
  product_.Execute();
  auto first = child->go;
  product_.Execute();
  ASSERT_TRUE(host::Alive(child->go));
  EXPECT_NE(child->go, first);
  EXPECT_EQ(child->go->transform()->parent(), root->go->transform());

  auto kept_root = root->go;
  auto kept_child = child->go;
  product_.Release();
  world_.Step();
  EXPECT_FALSE(host::Alive(kept_root));
  EXPECT_FALSE(host::Alive(kept_child));
}

// A stored tree links articles by its child lists, so parent keys may name the article itself or
// form a loop; the host refuses a parent link that would make a cycle and the build goes on.
TEST_F(PlainProduct, ParentKeysThatLoopLeaveNoCycle) {
  auto tree = std::make_shared<SceneArticleTree>();
  auto root = Article("root", "", ArticleObjectType::Nomal);
  auto a = Article("a", "b", ArticleObjectType::Nomal);
  auto b = Article("b", "a", ArticleObjectType::Nomal);
  auto self = Article("self", "self", ArticleObjectType::Nomal);
  tree->Append(root);
  for (const auto& n : {a, b, self}) root->childNodes.push_back(n);
  product_.Init(tree);
  product_.Execute();
  EXPECT_EQ(a->go->transform()->parent(), b->go->transform());
  EXPECT_EQ(b->go->transform()->parent(), nullptr);
  EXPECT_EQ(self->go->transform()->parent(), nullptr);
}

}  // namespace
}  // namespace orv::test
