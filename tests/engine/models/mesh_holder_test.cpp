/*
 * Puts a body template and five mesh holders into one bundle and loads the holders by name, to
 * show what a holder's JSON must contain: a usable MeshContent is required, BoneContent may be
 * left out.
 */
#include "engine/models/mesh_holder.h"

#include "tests/engine/models/models_env.h"

namespace orv::test {
namespace {

class MeshHolderTest : public ModelsEnv {};

const char* kBody = R"({"name": "body", "children": [{"name": "Bip_Hips"}]})";

TEST_F(MeshHolderTest, DecodesItsBonesAndTemplateFromAMeshBundle) {
  auto loader =
      LoadBundle("body_mesh",
                 {{"body", "template", "body.json", Bytes(kBody)},
                  {"meshHolder", "meshholder", "holder.json",
                   Bytes(R"({"BoneContent": ["Bip_Hips", "Bip_Spine"], "MeshContent": "body"})")},
                  {"noBones", "meshholder", "nb.json", Bytes(R"({"MeshContent": "body"})")},
                  {"badBones", "meshholder", "bb.json",
                   Bytes(R"({"BoneContent": [1], "MeshContent": "body"})")},
                  {"noMesh", "meshholder", "nm.json", Bytes(R"({"BoneContent": []})")},
                  {"otherMesh", "meshholder", "om.json", Bytes(R"({"MeshContent": "nothing"})")}});
  ASSERT_TRUE(loader);
  auto holder = std::dynamic_pointer_cast<MeshHolder>(loader->Load("meshHolder"));
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->BoneContent, (std::vector<std::string>{"Bip_Hips", "Bip_Spine"}));
  // The JSON gives the mesh as a string; decoding resolves it to the same asset that loading
  // "body" returns.
  EXPECT_EQ(holder->MeshContent, loader->Load("body"));
  auto no_bones = std::dynamic_pointer_cast<MeshHolder>(loader->Load("noBones"));
  ASSERT_TRUE(no_bones);
  EXPECT_TRUE(no_bones->BoneContent.empty());
  // Each fails for its own reason: a bone that is a number, no MeshContent, and a MeshContent that
  // names no asset of the bundle.
  for (const char* bad : {"badBones", "noMesh", "otherMesh"}) {
    EXPECT_FALSE(loader->Load(bad)) << bad;
  }
}

}  // namespace
}  // namespace orv::test
