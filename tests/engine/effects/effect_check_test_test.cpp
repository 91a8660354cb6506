/*
 * Runs the effect checker against a package folder built in the temporary directory and compares
 * the two logs it leaves behind. The folder holds empty files that only supply names, while the
 * effects themselves are served as bundles through the effect manager, so both sides must use the
 * same effect names. The fixture points the engine's roots at that directory and clears the
 * checker's static state around each test. After checkMissEffect has filled the list, stepped
 * frames carry the work on until the logs are written. A separate test without the fixture covers
 * how bundle paths become effect names.
 */
#include "engine/effects/effect_check_test.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/effects/c_scene_fx_manager.h"
#include "engine/effects/scene_fx.h"
#include "engine/foundation/util.h"
#include "host/image/image_codec.h"
#include "host/lua/binder.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "tests/engine/effects/fx_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
// Declared outside the unnamed namespace below, since a declaration in there would name a
// different function, local to this file, and would not link.
void BindEffectCheckTest(host::lua::Binder& b);

namespace {

namespace fs = std::filesystem;

// One particle part of an effect with the named material (none: no material), optionally
// switched off.
nlohmann::json Part(const std::string& name, const std::string& material, bool active = true) {
  nlohmann::json renderer = {{"type", "ParticleSystemRenderer"}};
  if (!material.empty()) renderer["data"] = {{"materials", {material}}};
  return {
      {"name", name}, {"active", active}, {"components", {{{"type", "ParticleSystem"}}, renderer}}};
}

// The lists and the switch cleared, the instance dropped.
void ResetChecker() {
  // These members are static, so entries left by one test would show up in the next one's list and
  // logs.
  EffectCheckTest::miss_mat_kiton_list.clear();
  EffectCheckTest::active_kiton_list.clear();
  EffectCheckTest::file_list.clear();
  EffectCheckTest::mIsUpdate = false;
  EffectCheckTest::DestroyInstance();
}

class EffectCheckTestTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    ResetChecker();
    CSceneFxManager::DestroyInstance();
    // A copy, taken before the roots are replaced; TearDown puts it back so that later tests don't
    // resolve paths into this test's directory.
    saved_roots_ = *Util::Roots();
    UtilRoots roots = saved_roots_;
    roots.streaming_assets_path = dir_.str() + "/package";
    roots.persistent_data_path = dir_.str() + "/data";
    Util::ReplaceRoots(roots);
  }
  // The checker and the scene effect manager go first, while the bundle world that FxEnv::TearDown
  // leaves is still up.
  void TearDown() override {
    ResetChecker();
    CSceneFxManager::DestroyInstance();
    Util::ReplaceRoots(saved_roots_);
    FxEnv::TearDown();
  }
  // A bundle of the package (only listed) and the effect the manager loads for it.
  void Package(const std::string& file) {
    const fs::path path = EffectCheckTest::EffectFolder() + file;
    // Opening an ofstream creates the file but not its folders, so "fx" and "texture" have to
    // exist first.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "";
  }
  // Each effect bundle carries the same materials, and the parts choose among them. m_good finds
  // its texture "spark" in the bundle. m_bare and m_rim both name "nothing", which no asset
  // provides, but m_rim uses the TransparentRim shader and the test expects no report for it.
  void Effect(const std::string& name, std::vector<nlohmann::json> parts) {
    const std::string png = host::image::EncodePng(host::image::Image{1, 1, {255, 0, 0, 255}});
    ServeEffect(name, {{"name", name}, {"children", parts}},
                {{"m_good", "material", "m_good.json", test::FxBytes(R"({"shader": "Fx/Add",
                    "textures": {"_MainTex": "spark"}})")},
                 {"m_rim", "material", "m_rim.json", test::FxBytes(R"({"shader":
                    "K7/Particles/TransparentRim", "textures": {"_MainTex": "nothing"}})")},
                 {"m_bare", "material", "m_bare.json", test::FxBytes(R"({"shader": "Fx/Add",
                    "textures": {"_MainTex": "nothing"}})")},
                 {"rim_shader", "shader", "rim_shader.json",
                  test::FxBytes(R"({"name": "K7/Particles/TransparentRim"})")},
                 {"spark", "texture", "spark.png", test::FxBytes(png)}});
  }
  // A file that can't be opened reads as an empty string, so an unwritten log fails the comparison
  // instead of stopping the test.
  static std::string Read(const std::string& rel) {
    std::ifstream in(Util::GetWritablePath(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  UtilRoots saved_roots_;
};

// Five of the six packaged files are effects. One has a texture that can't be found, one has no
// material and one has a part switched off; the other two must appear in neither log.
TEST_F(EffectCheckTestTest, ChecksEveryPackagedEffectAndWritesBothLogs) {
  Package("fx/bare tex_kiton.assetpk");
  Package("fx/good_kiton.assetpk");
  Package("fx/nomat_kiton.assetpk");
  Package("fx/off_kiton.assetpk");
  Package("fx/old.kiton.assetpk");  // the dotted naming
  Package("texture/good_mat.assetpk");
  Effect("fx/bare tex", {Part("p0", "m_good"), Part("p1", "m_bare")});
  Effect("fx/good", {Part("p0", "m_good"), Part("p1", "m_rim")});
  Effect("fx/nomat", {Part("p0", "")});
  Effect("fx/off", {Part("p0", "m_good"), Part("p1", "m_good", false)});
  Effect("fx/old", {Part("p0", "m_good")});

  auto& check = EffectCheckTest::Instance();
  check.checkMissEffect();
  EXPECT_EQ(EffectCheckTest::file_list,
            (std::vector<std::string>{"fx/bare tex", "fx/good", "fx/nomat", "fx/off", "fx/old"}));
  EXPECT_EQ(Logged("checkMissEffect  正在检查中..."), 1);
  // One effect at a time: the next waits for the success callback of the one before.
  Frame();
  EXPECT_EQ(EffectCheckTest::file_list.size(), 4u);
  EXPECT_FALSE(check.mIsCreateSucc);
  // From here the list may shrink by at most one entry a frame: with 4 left, a frame may leave 4
  // or 3, but 2 would fail.
  size_t left = 4;
  // Stops once the active log exists, or after 200 frames so that a stalled check fails below
  // instead of hanging. The other log is read right after, so it must be written by then too.
  for (int i = 0;
       i < 200 && !std::filesystem::exists(Util::GetWritablePath(EffectCheckTest::kActiveLog));
       ++i) {
    Frame();
    EXPECT_GE(EffectCheckTest::file_list.size() + 1, left);
    left = EffectCheckTest::file_list.size();
  }
  // The log cuts the name at its first space: "fx/bare tex" is written as "fx/bare".
  EXPECT_EQ(Read(EffectCheckTest::kMissMatLog),
            "fx/bare   丢失了材质或贴图\nfx/nomat   丢失了材质或贴图\n");
  EXPECT_EQ(Read(EffectCheckTest::kActiveLog), "fx/off   存在active为false\n");
  EXPECT_EQ(Logged("检测成功，文件生成在effect_check_file/playing_miss_mat_kiton.log！！！"), 1);
  EXPECT_EQ(Logged("检测成功，文件生成在effect_check_file/playing_active_kiton.log！！！"), 1);
  // The effects with a material fault stay under the container; the others were taken back.
  Frames(5);
  std::set<std::string> kept;
  // The child list may still hold destroyed or switched-off objects, so only live, active ones
  // count as kept.
  for (const auto& child : check.obj->transform()->children())
    if (host::Alive(child) && child->activeInHierarchy()) kept.insert(child->name());
  EXPECT_EQ(kept, (std::set<std::string>{"fx/bare tex", "fx/nomat"}));
  // Idle from then on.
  Frames(3);
  EXPECT_EQ(Logged("检测成功，文件生成在effect_check_file/playing_active_kiton.log！！！"), 1);
}

// A plain file takes the place of the writable root, so no folder can be created beneath it.
TEST_F(EffectCheckTestTest, NoLogsWhenTheFolderCannotBeMade) {
  std::filesystem::create_directories(dir_.str());
  std::ofstream(dir_.str() + "/data") << "a file where the writable root should be";
  test::LuaTestState lua;
  host::lua::Binder b(lua.L());
  BindEffectCheckTest(b);
  lua.Run("EffectCheckTest.GetInstance():checkMissEffect()");
  EXPECT_TRUE(EffectCheckTest::mIsUpdate);
  EXPECT_TRUE(EffectCheckTest::file_list.empty());  // no package folder: nothing to check
  Frames(3);
  EXPECT_FALSE(EffectCheckTest::Instance().CreateTargetFolder());
  // Both success lines start with this text, so one search covers the two logs.
  EXPECT_EQ(Logged("检测成功"), 0);
}

TEST(EffectCheckTestNames, BothBundleNamingsGiveTheEffectName) {
  struct Case {
    const char* file;
    const char* name;
  };
  // Backslashes become slashes and both suffix forms are cut. An empty result stands for a file
  // that is no effect: another kind of bundle, a suffix with no name before it, or a further
  // extension after the suffix.
  for (Case c :
       {Case{"fx/fire_kiton.assetpk", "fx/fire"}, Case{"fx\\fire.kiton.assetpk", "fx/fire"},
        Case{"fire_kiton.assetpk", "fire"}, Case{"texture/fire_mat.assetpk", ""},
        Case{"_kiton.assetpk", ""}, Case{"fire_kiton.assetpk.tmp", ""}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(EffectCheckTest::EffectNameOf(c.file), c.name);
  }
}

}  // namespace
}  // namespace orv
