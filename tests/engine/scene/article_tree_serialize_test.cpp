// Writing an article tree back: a tree the scene tools wrote comes back byte for byte, a tree made
// in code survives a write and a read, and a file that cannot be written is reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/resources/file_helper_ex.h"
#include "engine/scene/scene_article_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/orv-scene/article_tree_writer.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

std::shared_ptr<SceneArticleTree> Read(const Bytes& bytes) {
  std::string error;
  auto tree = FileHelperEx::DeSerializeObject<SceneArticleTree>(bytes, &error);
  EXPECT_TRUE(tree) << error;
  return tree;
}

Bytes ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

tools::ArticleSpec Article(std::string key, std::optional<std::string> parent,
                           std::vector<std::string> children) {
  tools::ArticleSpec a;
  a.key = std::move(key);
  a.parent = std::move(parent);
  a.children = std::move(children);
  return a;
}

// Trees of the tools' default form: shared sky box, repeated strings, a list of exactly four
// (no spare slot), one spare slot, a run of spare slots, an empty tree without sky box.
TEST(ArticleTreeSerialize, AToolsTreeReadAndWrittenBackGivesTheSameBytes) {
  tools::ArticleTreeSpec scene;
  scene.root = "Root";
  scene.sky_box = "Sky";
  scene.articles = {Article("Root", std::nullopt, {"Hall", "Sky"}),
                    Article("Hall", "Root", {"Lamp", "A", "B"}), Article("Lamp", "Hall", {}),
                    Article("A", "Hall", {}), Article("B", "Hall", {}), Article("Sky", "Root", {})};
  tools::ArticleSpec& lamp = scene.articles[2];
  lamp.index = 2;
  lamp.type = 2;
  lamp.assetbundle = "lamp_c";
  lamp.assetkey = "lamp_mesh";
  lamp.lightmappingIndex = 3;
  lamp.lightmappingOffsets = {0.5, 0.25, 0.125, 1};
  lamp.position = {1, -2, 3.75, 0};
  lamp.matList = {"glass", "iron", "glass", "wood"};
  lamp.animList = {"sway", "Hall"};  // a string also used as a key
  scene.articles[5].type = 3;
  tools::ArticleTreeSpec lone;
  lone.root = "Only";
  lone.articles = {Article("Only", std::nullopt, {})};
  lone.node_count = 7;

  test::TempDir dir;
  int n = 0;
  for (const auto* spec : {&scene, &lone}) {
    SCOPED_TRACE(spec->root);
    const Bytes original = tools::WriteArticleTree(*spec);
    const auto tree = Read(original);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->ToGraph(), original);
    const auto file = dir.path() / ("out" + std::to_string(n++)) / "tree.bin";
    ASSERT_TRUE(FileHelperEx::SerializeObject(*tree, file.string()));
    EXPECT_EQ(ReadFile(file), original);
  }
}

// The fixture is written from the format's description in another layout (prefixed members,
// nulls for empty lists); written back it reads as the same tree, and then stays byte-stable.
TEST(ArticleTreeSerialize, TheDescribedFixtureWrittenBackReadsAsTheSameTree) {
  const Bytes fixture = ReadFile(std::filesystem::path(ORV_SOURCE_DIR) /
                                 "tests/fixtures/formats/article_tree.bin");
  const auto tree = Read(fixture);
  ASSERT_TRUE(tree);
  const Bytes written = tree->ToGraph();
  const auto again = Read(written);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ToGraph(), written);

  EXPECT_EQ(again->nodeCount, 2);
  ASSERT_TRUE(again->root);
  ASSERT_EQ(again->root->childNodes.size(), 1u);
  const auto& stone = again->root->childNodes[0];
  EXPECT_EQ(again->skyBoxNode, stone);
  EXPECT_EQ(stone->parent, again->root.get());
  EXPECT_EQ(stone->key, "Stone");
  EXPECT_EQ(stone->parentIndex, "Root");
  EXPECT_EQ(stone->index, 1);
  EXPECT_EQ(stone->lightmappingIndex, 2);
  EXPECT_EQ(stone->assetbundle, "demo_stone");
  EXPECT_EQ(stone->assetkey, "stone_mesh");
  EXPECT_DOUBLE_EQ(stone->lightmappingOffsets.w, 0.75);
  EXPECT_DOUBLE_EQ(stone->position.x, -1.5);
  EXPECT_DOUBLE_EQ(stone->rotate.z, 45);
  EXPECT_EQ(stone->matList, (std::vector<std::string>{"stone_a", "stone_b"}));
  EXPECT_EQ(stone->articleObjectType, ArticleObjectType::Model);
  EXPECT_EQ(again->root->articleObjectType, ArticleObjectType::Nomal);
}

TEST(ArticleTreeSerialize, AFileThatCannotBeWrittenIsReported) {
  test::TempDir dir;
  const auto tree = Read(tools::WriteArticleTree([] {
    tools::ArticleTreeSpec s;
    s.root = "R";
    s.articles = {Article("R", std::nullopt, {})};
    return s;
  }()));
  ASSERT_TRUE(tree);
  const auto blocker = dir.Write("file", "x");  // a file where a directory must go
  std::string error;
  EXPECT_FALSE(FileHelperEx::SerializeObject(*tree, (blocker / "tree.bin").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(FileHelperEx::SerializeObject(*tree, "", &error));
  EXPECT_EQ(error, "empty path");
}

}  // namespace
}  // namespace orv
