/*
 * Runs the package and bundle command line programs as a user would and checks exit status, error
 * text and the files left behind. Bad input goes through one shared helper that expects status 1
 * and a single error line. Good bundles are then loaded back through the engine's own asset code,
 * so the writer and the reader are tested against each other. Each test works in a temporary
 * folder of its own, which goes away with it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/lua_loader.h"
#include "engine/models/mesh_holder.h"
#include "host/anim/animation_clip.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/data_assets.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
// Must stay equal to the key text \"0x1234ABCD\" passed on the command lines below, since the
// packages built here in memory are opened by the tool with that text.
constexpr uint32_t kKey = 0x1234ABCD;

struct ErrorCase {
  const char* what;
  std::vector<std::string> args;
  // Matched as a substring, so a case may give just the telling part and leave out paths or
  // prefixes.
  std::string message;  // found in the one error line
};

// Every error used to be an uncaught exception (SIGABRT) or a silent success: now one line that
// names the fault, and exit status 1.
void ExpectOneLineErrors(const std::string& program, const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::CommandResult r = test::RunCommand(program, c.args);
    EXPECT_EQ(r.status, 1);
    // A failed ASSERT leaves this helper, so the remaining cases are skipped, while the calling
    // test carries on with its own checks.
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

class OrvPakTool : public ::testing::Test {
 protected:
  // Lays out the inputs the cases share: a plain file, an empty folder and a valid package. With
  // good.pak known to be sound, the wrong key case can fail only because of its key.
  void SetUp() override {
    dir_.Write("a.lua", "print(1)\n");
    fs::create_directories(dir_.path() / "empty");
    auto pak = LuaLoader::BuildPak({{"lua_source/a.lua", {'x'}}}, kKey);
    dir_.Write("good.pak", std::string(pak.begin(), pak.end()));
  }
  std::string P(const std::string& rel) const { return (dir_.path() / rel).string(); }

  test::TempDir dir_;
};

TEST_F(OrvPakTool, BadInputGivesOneErrorLineAndExitOne) {
  const std::string key = "0x1234ABCD";
  // Names are given as raw bytes but reported for a terminal: the byte 0x1B comes back as the four
  // characters \\x1B, while the two UTF-8 bytes of the non-ASCII letter are printed as they are.
  ExpectOneLineErrors(
      ORV_PAK_BIN,
      {
          {"list a directory",
           {"list", P("empty")},
           "cannot read " + P("empty") + ": it is a directory"},
          {"pack a directory", {"pack", P("x.pak"), "x=" + P("empty")}, "it is a directory"},
          {"pack a missing file", {"pack", P("x.pak"), "x=" + P("none")}, "no such file"},
          {"pack without NAME=FILE", {"pack", P("x.pak"), P("a.lua")}, "is not NAME=FILE"},
          {"build a missing source", {"build", P("no/such/src"), P("out")}, "not found"},
          {"build a source without package folders",
           {"build", P("empty"), P("out")},
           "holds none of the package folders"},
          {"non-ASCII name",
           {"pack", P("x.pak"), "lua_source/\xC3\xBC.lua=" + P("a.lua")},
           "entry name 'lua_source/\xC3\xBC.lua' cannot be stored: the package format carries "
           "ASCII names only"},
          {"control byte in a name",
           {"pack", P("x.pak"), "lua_source/a\x1b[2J.lua=" + P("a.lua")},
           "entry name 'lua_source/a\\x1B[2J.lua' cannot be stored"},
          {"empty path part",
           {"pack", P("x.pak"), "lua_source//a.lua=" + P("a.lua")},
           "it has an empty path part"},
          {"wrong key",
           {"list", P("good.pak"), "--key", "0x7"},
           "is refused: its file table does not decipher (the key may be wrong)"},
          {"not a package", {"list", P("a.lua"), "--key", key}, "is refused: it is shorter than"},
      });
  EXPECT_FALSE(fs::exists(P("out")));  // a missing source writes no empty packages
  // The pack cases share x.pak as their target, so this one check after the run covers them all.
  EXPECT_FALSE(fs::exists(P("x.pak")));
}

TEST_F(OrvPakTool, ListShowsControlBytesEscaped) {
  // The package is built directly through LuaLoader because the pack command refuses control bytes
  // in names; list still has to cope with a package that holds them.
  auto pak = LuaLoader::BuildPak({{"lua_source/a\x1b[2J.lua", {'x'}}, {"b\x07", {'y'}}}, kKey);
  dir_.Write("odd.pak", std::string(pak.begin(), pak.end()));
  test::CommandResult r =
      test::RunCommand(ORV_PAK_BIN, {"list", P("odd.pak"), "--key", "0x1234ABCD"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The trailing space belongs to the match: it shows that the name ends right there in the
  // listing.
  EXPECT_NE(r.out.find("lua_source/a\\x1B[2J.lua "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("b\\x07 "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST(OrvBundleTool, BadManifestsGiveOneErrorLineAndExitOne) {
  struct Case {
    const char* what;
    const char* manifest;
    const char* message;
  } cases[] = {
      {"name not a string", R"({"assets": [{"name": 5, "file": "a"}]})",
       "asset 1: 'name' is not a string"},
      {"file null", R"({"assets": [{"name": "a", "file": null}]})",
       "asset 1: 'file' is not a string"},
      {"file is the folder", R"({"assets": [{"name": "a", "file": "."}]})", "it is a directory"},
      {"file missing", R"({"assets": [{"name": "a", "type": "text"}, {"name": "b"}]})",
       "asset 1: missing 'file'"},
      {"file outside", R"({"assets": [{"name": "a", "file": "../a"}]})", "is outside"},
      {"syntax error", "{\"assets\": [\n  {\"name\": \"a\",\n   \"file\": \"a\" \"type\": 1}]}",
       "invalid JSON at line 3"},
      {"no list", R"({"things": 1})", "holds no asset list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so an output file found afterwards can only come from that case.
    test::TempDir dir;
    dir.Write("in/a", "text");
    dir.Write("in/manifest.json", c.manifest);
    ExpectOneLineErrors(ORV_BUNDLE_BIN,
                        {{c.what,
                          {(dir.path() / "in").string(), (dir.path() / "out.assetpk").string()},
                          c.message}});
    EXPECT_FALSE(fs::exists(dir.path() / "out.assetpk"));
  }
  // The counterpart to the refusals: the same layout with a valid manifest must succeed, which
  // shows that the manifests were what failed above.
  test::TempDir dir;
  dir.Write("in/a", "text");
  dir.Write("in/manifest.json", R"({"assets": [{"name": "a", "type": "text", "file": "a"}]})");
  test::CommandResult r = test::RunCommand(
      ORV_BUNDLE_BIN, {(dir.path() / "in").string(), (dir.path() / "out.assetpk").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path() / "out.assetpk"));
}

TEST(OrvBundleTool, WritesTheEnginesMeshHolders) {
  test::TempDir dir;
  dir.Write("in/body.json", R"({"name": "body"})");
  dir.Write("in/holder.json", R"({"BoneContent": ["Bip_Hips"], "MeshContent": "body"})");
  dir.Write("in/manifest.json", R"({"assets": [
      {"name": "body", "type": "template", "file": "body.json"},
      {"name": "meshHolder", "type": "meshholder", "file": "holder.json"}]})");
  const std::string out = (dir.path() / "body_mesh.assetpk").string();
  test::CommandResult r = test::RunCommand(ORV_BUNDLE_BIN, {(dir.path() / "in").string(), out});
  ASSERT_EQ(r.status, 0) << r.err;
  host::DataAssets::Clear();
  // The decoder is registered before the bundle is opened, so that the meshholder entry can be
  // turned into a MeshHolder.
  ASSERT_TRUE(MeshHolder::RegisterDecoder());
  auto bundle = host::AssetBundle::LoadFromFile(out);
  ASSERT_TRUE(bundle);
  auto holder = bundle->LoadAsset<MeshHolder>("meshHolder");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->BoneContent, std::vector<std::string>{"Bip_Hips"});
  // The JSON holds just the name \"body\"; after loading, the field must be the very object the
  // bundle returns for that entry, not a second one.
  EXPECT_EQ(holder->MeshContent, bundle->LoadAsset("body"));
  bundle->Unload(true);
  host::DataAssets::Clear();
}

TEST(OrvBundleTool, WritesClipEntries) {
  test::TempDir dir;
  dir.Write("in/run.json", R"({"length": 0.5, "wrapMode": 2, "curves": [
      {"path": "Bip/Hand", "property": "m_LocalPosition.x", "keys": [[0, 0, 1, 1], [0.5, 0.5, 1, 1]]}]})");
  dir.Write("in/manifest.json",
            R"({"assets": [{"name": "run", "type": "clip", "file": "run.json"}]})");
  test::CommandResult r = test::RunCommand(
      ORV_BUNDLE_BIN, {(dir.path() / "in").string(), (dir.path() / "out.assetpk").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  auto bundle = host::AssetBundle::LoadFromFile((dir.path() / "out.assetpk").string());
  ASSERT_TRUE(bundle);
  auto clip = bundle->LoadAsset<host::AnimationClip>("run");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->wrapMode(), host::WrapMode::Loop);
  ASSERT_EQ(clip->curves().size(), 1u);
  EXPECT_EQ(clip->curves()[0].path, "Bip/Hand");
  // The two keys lie on the line value = time, from (0, 0) to (0.5, 0.5), so halfway between them,
  // at 0.25, the curve must give 0.25.
  EXPECT_FLOAT_EQ(clip->curves()[0].curve.Evaluate(0.25f), 0.25f);
  // A clip the host could not read is refused with its reason, and no bundle is written.
  dir.Write("in/run.json", R"({"length": 0.5, "curves": [{"property": "p", "keys": []}]})");
  // The output gets a new name because out.assetpk already exists from the first run and would
  // spoil the check that nothing was written.
  r = test::RunCommand(ORV_BUNDLE_BIN,
                       {(dir.path() / "in").string(), (dir.path() / "bad.assetpk").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("asset 1: clip 'run': a curve has no keys"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.assetpk"));
}

}  // namespace
}  // namespace orv
