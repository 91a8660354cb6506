// A static-article tree written as a binary object-graph stream from the format's description,
// not by our writer: tests/fixtures/formats/make_format_fixtures.py writes it with the base
// class's members under their prefix, vectors after the first by class id, forward references,
// a child that is also the sky box, and an array ending in a run of nulls.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/resources/file_helper_ex.h"
#include "engine/scene/scene_article_tree.h"

namespace orv {
namespace {

std::vector<uint8_t> Fixture() {
  std::ifstream in(std::filesystem::path(ORV_SOURCE_DIR) / "tests/fixtures/formats/article_tree.bin",
                   std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

void ExpectVector(const DoubleVector& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
  EXPECT_DOUBLE_EQ(v.z, z);
}

TEST(ArticleTreeFormat, ReadsATreeWrittenFromTheDescription) {
  const auto bytes = Fixture();
  ASSERT_FALSE(bytes.empty());
  std::string error;
  const auto tree = FileHelperEx::DeSerializeObject<SceneArticleTree>(bytes, &error);
  ASSERT_TRUE(tree) << error;
  EXPECT_EQ(tree->nodeCount, 2);

  const auto& root = tree->root;
  ASSERT_TRUE(root);
  EXPECT_EQ(root->key, "Root");
  EXPECT_EQ(root->parentIndex, "");
  EXPECT_EQ(root->articleObjectType, ArticleObjectType::Nomal);
  ExpectVector(root->position, 1, 2, 3);
  ExpectVector(root->rotate, 0, 90, 0);
  ExpectVector(root->scale, 1, 1, 1);
  EXPECT_TRUE(root->matList.empty());
  EXPECT_EQ(root->assetbundle, "");

  ASSERT_EQ(root->childNodes.size(), 1u);  // the list's count, not its array's length
  const auto& stone = root->childNodes[0];
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->index, 1);
  EXPECT_EQ(stone->key, "Stone");
  EXPECT_EQ(stone->parentIndex, "Root");
  EXPECT_EQ(stone->parent, root.get());
  EXPECT_TRUE(stone->childNodes.empty());
  EXPECT_EQ(stone->lightmappingIndex, 2);
  EXPECT_EQ(stone->assetbundle, "demo_stone");
  EXPECT_EQ(stone->animAssetbundle, "");
  EXPECT_EQ(stone->assetkey, "stone_mesh");
  EXPECT_DOUBLE_EQ(stone->lightmappingOffsets.x, 0.5);
  EXPECT_DOUBLE_EQ(stone->lightmappingOffsets.y, 0.5);
  EXPECT_DOUBLE_EQ(stone->lightmappingOffsets.z, 0.25);
  EXPECT_DOUBLE_EQ(stone->lightmappingOffsets.w, 0.75);
  ExpectVector(stone->position, -1.5, 0, 4);
  ExpectVector(stone->rotate, 0, 0, 45);
  ExpectVector(stone->scale, 2, 2, 2);
  EXPECT_EQ(stone->matList, (std::vector<std::string>{"stone_a", "stone_b"}));
  EXPECT_EQ(stone->articleObjectType, ArticleObjectType::Model);

  // Stored once: the sky box is the very child article.
  EXPECT_EQ(tree->skyBoxNode, stone);
}

TEST(ArticleTreeFormat, ATruncatedStreamIsRefused) {
  auto bytes = Fixture();
  ASSERT_GT(bytes.size(), 100u);
  for (size_t keep : {size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(keep);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + keep);
    std::string error;
    EXPECT_FALSE(FileHelperEx::DeSerializeObject<SceneArticleTree>(cut, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace orv
