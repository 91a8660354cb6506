// orv-scene as a program: each kind of file it writes reads back in the engine, and bad input is
// one error line and exit 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/file_helper_ex.h"
#include "engine/scene/kiton_transform_info_list.h"
#include "engine/scene/scene_article_tree.h"
#include "engine/scene/terrain_loader.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The three outputs are read back through the engine's own loaders rather than compared byte by
// byte, so the command and the readers have to agree on each format.
TEST(OrvSceneCommand, WritesFilesTheEngineReads) {
  test::TempDir dir;
  dir.Write("map.json", R"({"map_width": 40, "map_height": 20, "grid": ["12", "3"]})");
  dir.Write("tree.json", R"({"root": "R", "sky_box": "R", "articles": [{"key": "R"}]})");
  dir.Write("fx.json", R"([{"hashkey": 3, "name": "fx"}, {"hashkey": 4}])");
  for (const char* kind : {"map", "tree", "placements"}) {
    // The placements input is called fx.json, while the other two are named after their kind.
    // Wrapping the literal in std::string makes this a comparison of text and not of pointers.
    const std::string in = std::string(kind == std::string("placements") ? "fx" : kind) + ".json";
    const auto r = test::RunCommand(ORV_SCENE_BIN,
                                    {kind, dir.str() + "/" + in, dir.str() + "/" + kind + ".bin"});
    // A failed run stops the test here, before the code below reads an output that was not
    // written.
    ASSERT_EQ(r.status, 0) << kind << ": " << r.err;
  }
  TerrainLoader loader;
  loader.loadMapFile(Bytes(dir.Read("map.bin")));
  ASSERT_EQ(loader.mask_width, 3);
  ASSERT_EQ(loader.mask_height, 2);
  // m_v is indexed column first: [1][0] is the second character of the first grid string "12", and
  // [0][1] is the first character of the second string "3".
  EXPECT_EQ((*loader.m_v)[1][0], 2);
  EXPECT_EQ((*loader.m_v)[0][1], 3);

  std::string error;
  const auto tree =
      FileHelperEx::DeSerializeObject<SceneArticleTree>(Bytes(dir.Read("tree.bin")), &error);
  ASSERT_TRUE(tree) << error;
  // Root and sky box both name "R", so this compares pointers: the two members must share one
  // node, not hold equal copies.
  EXPECT_EQ(tree->skyBoxNode, tree->root);

  const auto list = KitonTransformInfoList::Parse(Bytes(dir.Read("placements.bin")), &error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].hashkey(), 4);
}

TEST(OrvSceneCommand, BadInputIsOneLineAndStatusOne) {
  test::TempDir dir;
  dir.Write("bad.json", "{not json");
  dir.Write("tree.json", R"({"root": "missing", "articles": []})");
  // Each case pairs the arguments with a fragment the error line must contain. The tree names a
  // root that its empty article list lacks, and none.json is never written.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"map", dir.str() + "/bad.json", dir.str() + "/out"}, "not a JSON document"},
      {{"tree", dir.str() + "/tree.json", dir.str() + "/out"}, "missing"},
      {{"map", dir.str() + "/none.json", dir.str() + "/out"}, "none.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const auto r = test::RunCommand(ORV_SCENE_BIN, c.args);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_NE(r.ErrLines()[0].find("orv-scene: "), std::string::npos);
    EXPECT_NE(r.ErrLines()[0].find(c.says), std::string::npos) << r.err;
  }
  // Too few arguments is a usage error with its own status, 2, apart from the 1 for unreadable
  // input.
  EXPECT_EQ(test::RunCommand(ORV_SCENE_BIN, {"map"}).status, 2);
}

}  // namespace
}  // namespace orv
