/*
 * Tests how shaders from a bundle are registered and found by name, how transparent versions and
 * LOD limits are chosen, and what happens when the bundle cannot load. Most tests start a load,
 * step some frames and then query the manager, because the result is not there when the call
 * returns. Both managers are singletons, so the fixture destroys them before and after each test
 * to keep shaders and retry counts from carrying over.
 */
#include "engine/resources/shader_manager.h"

#include "engine/resources/all_shader_load_manager_ex.h"
#include "tests/engine/bundles/bundle_env.h"

namespace orv::test {
namespace {

class ShaderManagerTest : public BundleEnv {
 protected:
  void SetUp() override {
    BundleEnv::SetUp();
    ShaderManager::DestroyInstance();
    AllShaderLoadManagerEx::DestroyInstance();
  }
  // The managers go first, while the bundle world they loaded from still exists; the base class
  // leaves that world last.
  void TearDown() override {
    ShaderManager::DestroyInstance();
    AllShaderLoadManagerEx::DestroyInstance();
    BundleEnv::TearDown();
  }
  // The path is fixed, so a second call swaps the bundle behind it for the next load.
  void ServeShaders(const std::string& fixture) {
    Serve("shader/shaderex.assetpk", Fixture(fixture));
  }
};

TEST_F(ShaderManagerTest, TablesFromTwoLoads) {
  ServeShaders("shaders1");
  auto& sm = ShaderManager::Instance();
  int normal = 0, update = 0;
  sm.LoadShaderBundle([&] { ++normal; }, nullptr, false);
  // Still false straight after the call: the load needs frames to finish.
  EXPECT_FALSE(sm.CheckAllShaderLoadComplete());
  Step(4);
  ASSERT_TRUE(sm.CheckAllShaderLoadComplete());
  EXPECT_EQ(normal, 1);
  auto def = sm.GetDefaultShader();
  ASSERT_TRUE(def);
  EXPECT_EQ(def->name(), "K7/Default");
  auto text1 = sm.FindShader("Unlit/Text");
  auto sprite1 = sm.FindShader("K7/Scene/SpriteOrder2");
  EXPECT_EQ(sm.SceneSpriteShaderOrder2, sprite1);
  EXPECT_TRUE(Logged("Shader is not supported on this graphic card !!! shader = K7/Old"));
  EXPECT_TRUE(Logged("cann't find K7/Scene/SpriteAlphaOrder5 ! use defaultshader !"));

  // A reload after an update, from a bundle with duplicates.
  ServeShaders("shaders2");
  auto loader = mgr_->FindLoader(Util::GetAssetPath("shader/shaderex.assetpk"));
  Step(4);  // the first bundle's loader is released first
  // Only the second callback is passed this time, so normal staying at 1 shows that the callback
  // of the first load is not run again.
  sm.LoadShaderBundle(
      nullptr, [&] { ++update; }, false);
  Step(4);
  EXPECT_EQ(update, 1);
  EXPECT_EQ(normal, 1);
  EXPECT_EQ(sm.GetDefaultShader(), def) << "the default is taken once";
  EXPECT_NE(sm.FindShader("Unlit/Text"), text1) << "replaceable duplicate";
  EXPECT_EQ(sm.FindShader("K7/Scene/SpriteOrder2"), sprite1) << "other duplicate kept";
  EXPECT_TRUE(
      Logged("not need package to shaderEx.assetpk any more! name = K7/Scene/SpriteOrder2"));
}

TEST_F(ShaderManagerTest, TransparentVersionsAndLod) {
  ServeShaders("shaders1");
  auto& sm = ShaderManager::Instance();
  sm.LoadShaderBundle(nullptr, nullptr, false);
  Step(4);
  ASSERT_TRUE(sm.CheckAllShaderLoadComplete());
  auto cutout = sm.FindShader("K7/Character/Unlit/Cutout");
  // Here the word Cutout is replaced by TransparentAndCutout, while "K7/Foo" below simply gains
  // the suffix "Transparent".
  EXPECT_EQ(sm.GetTransparentVersion(cutout)->name(), "K7/Character/Unlit/TransparentAndCutout");
  EXPECT_EQ(sm.GetTransparentVersion(sm.FindShader("K7/Foo"))->name(), "K7/FooTransparent");
  auto bar = sm.FindShader("K7/Bar");
  // With no "K7/BarTransparent" to be found, the shader itself comes back and the miss is logged.
  EXPECT_EQ(sm.GetTransparentVersion(bar), bar);
  EXPECT_TRUE(Logged("cann't find K7/BarTransparent"));
  // The miss just logged would otherwise make the negative log check below fail.
  logs_.clear();
  auto foot = sm.FindShader("K7/FooTransparent");
  EXPECT_EQ(sm.GetTransparentVersion(foot), foot);
  EXPECT_FALSE(Logged("cann't find")) << "a transparent name is not looked up";
  EXPECT_FALSE(sm.GetTransparentVersion(nullptr));

  sm.SetSingleShaderLOD("K7/Nope", 100);
  EXPECT_TRUE(Logged("SetSingleShaderLOD K7/Nope failed, shader not found."));
  // The limit is still -1, its value before anything was set, because the call above named an
  // unknown shader.
  EXPECT_EQ(bar->maximumLOD(), -1);
  sm.SetSingleShaderLOD("K7/Bar", 150);
  EXPECT_EQ(bar->maximumLOD(), 150);
  sm.SetGlobalShaderLOD(300);
  EXPECT_EQ(host::Shader::globalMaximumLOD(), 300);

  ShaderManager::Init();
  ASSERT_TRUE(findShader);
  EXPECT_EQ(findShader("K7/Bar"), bar);
  EXPECT_NE(ShaderManager::ColorId, ShaderManager::MainTexId);
  EXPECT_EQ(ShaderManager::ColorId, host::Shader::PropertyToID("_Color"));
}

// A shader bundle that cannot load used to leave the game start waiting for ever.
TEST_F(ShaderManagerTest, MissingShaderBundleIsRetriedThenReported) {
  auto& sm = ShaderManager::Instance();
  int failed = 0, normal = 0;
  sm.OnAllShaderLoadFailed = [&] { ++failed; };
  sm.LoadShaderBundle([&] { ++normal; }, nullptr, false);
  // Must be enough frames for the first attempt and every retry, since the failure callback is
  // expected once, after the last of them.
  Step(40);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(normal, 0);
  EXPECT_TRUE(sm.CheckAllShaderLoadFailed());
  EXPECT_FALSE(sm.CheckAllShaderLoadComplete());
  // The first attempt counts too: with a retry limit of 3 this would be 4. Each attempt also
  // writes its own log line.
  EXPECT_EQ(AllShaderLoadManagerEx::Instance().failedAttempts(),
            AllShaderLoadManagerEx::kMaxShaderBundleRetries + 1);
  EXPECT_EQ(CountLogged("Shader bundle shaderex failed to load"),
            AllShaderLoadManagerEx::kMaxShaderBundleRetries + 1);
  EXPECT_EQ(mgr_->loadingCount(), 0);
}

TEST_F(ShaderManagerTest, DependencyShadersStayAfterTheirBatch) {
  const std::string a = ServeCopy("dep_a", "shaders2");
  auto& ex = AllShaderLoadManagerEx::Instance();
  // The batch callback has to hand the finished batch to LoadDependencyShaderComplete, which is
  // the step that takes over its bundle and shaders.
  ex.AddWWWLoaderQueueToBatch(
      {a}, [&](const std::shared_ptr<WWWLoaderBatch>& b) { ex.LoadDependencyShaderComplete(b); },
      "deps", AssetPRI::DownloadPRI_Common);
  Step(6);
  EXPECT_EQ(ex.dependencyBundleCount(), 1);
  ASSERT_EQ(ShaderManager::Instance().shaderCount(), 1);
  EXPECT_EQ(ShaderManager::Instance().FindShader("K7/Default")->name(), "K7/Default");
  EXPECT_EQ(host::AssetBundle::liveBundleCount(), 1) << "kept by the shader manager";
  // The batch is finished, yet its bundle is still loaded. This call is what takes the live count
  // from 1 to 0.
  ex.ClearAllDependencyShaderBundle();
  EXPECT_EQ(host::AssetBundle::liveBundleCount(), 0);
}

}  // namespace
}  // namespace orv::test
