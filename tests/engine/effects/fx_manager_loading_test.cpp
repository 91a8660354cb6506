// The loading side of the effect manager: the dependency list and its closure, the loader batch,
// the template routine with its materials and textures, and the preloads.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resources/shader_manager.h"
#include "host/render/material.h"
#include "host/render/shader.h"
#include "tests/engine/effects/fx_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

// Adds a fresh shader manager that knows "Fx/Add", the shader the test materials name, and a Lua
// state for preload callbacks.
class FxLoadingTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    // Dropped before use as well as after, so shaders registered by an earlier test can't be found
    // here.
    ShaderManager::DestroyInstance();
    ShaderManager::Instance().AddShader(host::Shader::Create("Fx/Add"));
  }
  void TearDown() override {
    ShaderManager::DestroyInstance();
    FxEnv::TearDown();
  }
  // A Lua function counting its calls in the global `calls`.
  host::lua::FunctionRef Counter() {
    // "calls or 0" keeps the running count, so callbacks from several Counter() calls add to one
    // total.
    lua_.Run("calls = calls or 0; fn = function() calls = calls + 1 end");
    lua_getglobal(lua_.L(), "fn");
    auto f = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    // lua_getglobal pushed the function; popping it leaves the stack as it was, while the
    // reference keeps the function.
    lua_pop(lua_.L(), 1);
    return f;
  }
  std::string Calls() { return lua_.Eval("calls"); }
  // "effect/texture/<file>.assetpk" with one asset.
  void ServeTexture(const std::string& file, const std::string& asset, const std::string& type,
                    std::vector<uint8_t> bytes) {
    // The file extension inside the bundle follows the type: "texture" gives .png, anything else
    // .json.
    ServeBundle("effect/texture/" + file + ".assetpk",
                {{asset, type, asset + (type == "texture" ? ".png" : ".json"), std::move(bytes)}});
  }
  static std::vector<uint8_t> Png() {
    host::image::Image img{1, 1, {255, 0, 0, 255}};
    return test::FxBytes(host::image::EncodePng(img));
  }
  // Lower-cases the path just as ServeBundle does, so the lookup uses the same key as the served
  // file.
  std::shared_ptr<WWWLoader> Loader(const std::string& rel) {
    std::string url = Util::GetAssetPath(rel);
    std::transform(url.begin(), url.end(), url.begin(), ::tolower);
    return BatchManager::instance()->FindLoader(url);
  }

  // As a member it is destroyed after TearDown, so the Lua state is still open while
  // FxManager::Reset lets go of the manager's callbacks.
  test::LuaTestState lua_;
};

// The bundle holds the object as "fire", the last part of the path, yet the finished template must
// carry the full effect name. It waits inactive under the template pool.
TEST_F(FxLoadingTest, ALoadedTemplateIsNamedAfterTheEffectFromItsLastPart) {
  ServeEffect("fx/skill/fire", 1);
  EXPECT_TRUE(fx_->PreLoadCommonFxTemplate("fx/skill/fire", {}, FxWeight::DestroyOnLoad));
  LoadTemplate("fx/skill/fire");
  const auto& info = fx_->TemplateMap().at("fx/skill/fire");
  EXPECT_EQ(info.go->name(), "fx/skill/fire");
  EXPECT_FALSE(info.go->activeSelf());
  EXPECT_EQ(info.go->transform()->parent()->sceneObject()->name(), "FxTemplatePool");
  EXPECT_EQ(info.decodedLevel, FxManager::EffectDecodeLevel::end);
}

// Goes through an empty name, a pending one and a loaded one. The weight of a refused request
// still replaces the stored one: DestroyOnLoad becomes UI, then DontDestroyOnLoad.
TEST_F(FxLoadingTest, APreloadOfAKnownOrPendingNameIsRefusedButRecordsItsWeight) {
  ServeEffect("fx/p", 1);
  EXPECT_FALSE(fx_->PreLoadCommonFxTemplate("", Counter(), FxWeight::UI));
  EXPECT_TRUE(fx_->PreLoadCommonFxTemplate("fx/p", Counter(), FxWeight::DestroyOnLoad));
  EXPECT_FALSE(fx_->PreLoadMainRoleFxTemplate("fx/p", Counter(), FxWeight::UI));  // pending
  EXPECT_EQ(fx_->GetFxWeight("fx/p"), FxWeight::UI);
  LoadTemplate("fx/p");
  // Only the accepted preload's callback ran; those passed with refused requests are not called,
  // even after the extra frames below.
  EXPECT_EQ(Calls(), "1");
  EXPECT_FALSE(fx_->HasPendingPreload("fx/p"));
  EXPECT_FALSE(fx_->PreLoadCommonFxTemplate("fx/p", Counter(), FxWeight::DontDestroyOnLoad));
  EXPECT_EQ(fx_->GetFxWeight("fx/p"), FxWeight::DontDestroyOnLoad);
  Frames(3);
  EXPECT_EQ(Calls(), "1");
  // The refused main role request must not reserve a copy either.
  EXPECT_TRUE(fx_->MainRoleScenodes().empty());
}

TEST_F(FxLoadingTest, AMainRolePreloadReservesOneCopy) {
  ServeEffect("fx/m", 1);
  EXPECT_TRUE(fx_->PreLoadMainRoleFxTemplate("fx/m", Counter(), FxWeight::DontDestroyOnLoad));
  LoadTemplate("fx/m");
  ASSERT_TRUE(fx_->MainRoleScenodes().at("fx/m"));
  EXPECT_EQ(fx_->MainRoleScenodes().at("fx/m")->transform()->parent()->sceneObject()->name(),
            "PreInstanceMainRoleEffectRoot");
  // Copied out of the map first, so the comparison doesn't depend on what Create leaves there. The
  // first instance must take this very object.
  auto reserved = fx_->MainRoleScenodes().at("fx/m");
  EXPECT_EQ(Create("fx/m")->InstanceObject(), reserved);
}

TEST_F(FxLoadingTest, ASecondBatchPutsItsObjectIntoThePool) {
  ServeEffect("fx/twice", 1);
  fx_->PreLoadCommonFxTemplate("fx/twice", {}, FxWeight::DestroyOnLoad);
  // The preload's batch is still running, so Create starts its own and two are pending. The first
  // to finish supplies the template and the other's object goes to the pool, hence the cache count
  // of 1.
  auto waiting = Create("fx/twice");  // no waiting list yet: a second batch
  EXPECT_EQ(BatchManager::instance()->pendingBatchCount(), 2);
  LoadTemplate("fx/twice");
  Frames(3);
  EXPECT_TRUE(waiting->IsCreateComplete());
  EXPECT_EQ(fx_->FxObjectPool().GetCacheCountByKey("fx/twice"), 1);
}

// Texture bundles are found from the material's file name, split at the double underscores:
// "ring__spark__edge_mat" is material "ring" with main texture "spark" and mask "edge".
// "glow__spark_mat" has no mask and "plain_mat" has neither texture. The dependency list names
// only the material bundles and a shared picture, not spark_png or edge_png.
TEST_F(FxLoadingTest, MaterialBundlesGetTheirTexturesAndTheClientShader) {
  ServeDepends(R"({"dependenciesDictionary": {"effect/fx/mat_kiton.assetpk": {
      "dependenciesinfoDic": {"Effect": ["effect/texture/plain_mat.assetpk",
          "effect/texture/glow__spark_mat.assetpk",
          "effect/texture/ring__spark__edge_mat.assetpk", "effect/shared_jpg.assetpk"]}}}})");
  fx_->ReadEffectDependencyConfig();
  const std::string mat = R"({"shader": "Fx/Add"})";
  ServeTexture("plain_mat", "plain", "material", test::FxBytes(mat));
  ServeTexture("glow__spark_mat", "glow", "material", test::FxBytes(mat));
  ServeTexture("ring__spark__edge_mat", "ring", "material", test::FxBytes(mat));
  ServeTexture("spark_png", "spark", "texture", Png());
  ServeTexture("edge_png", "edge", "texture", Png());
  ServeBundle("effect/shared_jpg.assetpk", {{"shared", "texture", "shared.png", Png()}});
  ServeEffect("fx/mat", 1);
  auto i = Create("fx/mat");
  // The loaders go once the routine is done: take the assets it will use when the bundles are in
  // (decoded assets are shared), before the batch completes in the late step.
  auto loader = [&](const std::string& file) {
    return Loader("effect/texture/" + file + ".assetpk");
  };
  // The loader is dereferenced before the first frame, so Create must already have queued the
  // texture bundles.
  for (int n = 0; n < 20 && !loader("edge_png")->isDone(); ++n) {
    host::Host::Frame(0.033);
    // On the frame that finishes edge_png the late step is held back; it would complete the batch
    // and the loaders could be gone before the lookups below.
    if (!loader("edge_png")->isDone()) BatchManager::instance()->OnLateUpdate();
  }
  auto material = [&](const std::string& file, const std::string& name) {
    return std::dynamic_pointer_cast<host::Material>(
        loader(file)->Load(name, host::AssetKind::Material));
  };
  auto plain = material("plain_mat", "plain");
  auto glow = material("glow__spark_mat", "glow");
  auto ring = material("ring__spark__edge_mat", "ring");
  // Held as host::Object so that it can be compared with what GetTexture returns.
  std::shared_ptr<host::Object> spark =
      loader("spark_png")->Load("spark", host::AssetKind::Texture);
  std::shared_ptr<host::Object> edge = loader("edge_png")->Load("edge", host::AssetKind::Texture);
  // Full frames again, which let the batch complete and the routine fill in the materials held
  // above.
  LoadTemplate("fx/mat");
  EXPECT_TRUE(i->IsCreateComplete());

  struct Case {
    std::shared_ptr<host::Material> m;
    std::shared_ptr<host::Object> main, mask;
  };
  for (const Case& c :
       {Case{plain, nullptr, nullptr}, Case{glow, spark, nullptr}, Case{ring, spark, edge}}) {
    ASSERT_TRUE(c.m);
    SCOPED_TRACE(c.m->name());
    const auto& m = c.m;
    EXPECT_EQ(m->GetTexture(ShaderManager::MainTexId), c.main);
    EXPECT_EQ(m->GetTexture(ShaderManager::MaskTexId), c.mask);
    EXPECT_EQ(m->shader(), ShaderManager::Instance().FindShader("Fx/Add"));
  }
  // The cache key is the bundle's file name without folder and extension.
  EXPECT_TRUE(fx_->TryGetCacheTexture("shared_jpg"));
  EXPECT_EQ(Logged("mat is null"), 0);
}

// With four textures the work takes three frames: t1 to t3 in the first, t4 in the second, the
// template in the third.
TEST_F(FxLoadingTest, TheRoutineLoadsThreeTexturesAFrame) {
  ServeDepends(R"({"dependenciesDictionary": {"effect/fx/many_kiton.assetpk": {
      "dependenciesinfoDic": {"Effect": ["effect/t1_jpg.assetpk", "effect/t2_jpg.assetpk",
                                         "effect/t3_jpg.assetpk", "effect/t4_jpg.assetpk"]}}}})");
  fx_->ReadEffectDependencyConfig();
  for (const char* t : {"t1", "t2", "t3", "t4"})
    ServeBundle(std::string("effect/") + t + "_jpg.assetpk", {{t, "texture", "t.png", Png()}});
  ServeEffect("fx/many", 1);
  Create("fx/many");
  // Ends on the very frame that caches t1, so the checks that follow tell whether t3 came with it
  // and t4 did not.
  for (int n = 0; n < 20 && !fx_->TryGetCacheTexture("t1_jpg"); ++n) Frame();
  ASSERT_TRUE(fx_->TryGetCacheTexture("t3_jpg"));
  EXPECT_FALSE(fx_->TryGetCacheTexture("t4_jpg"));
  Frame();
  EXPECT_TRUE(fx_->TryGetCacheTexture("t4_jpg"));
  EXPECT_FALSE(fx_->TemplateMap().contains("fx/many"));  // one frame more before the template
  Frame();
  EXPECT_TRUE(fx_->TemplateMap().contains("fx/many"));
}

// First no list is served at all, then one that isn't valid JSON. Both take the same error path,
// and the log counts add up over the two calls.
TEST_F(FxLoadingTest, AnUnreadableListLogsAndLeavesTheListEmpty) {
  fx_->ReadEffectDependencyConfig();
  EXPECT_EQ(Logged("Load File effect.json error: "), 1);
  ServeDepends("{not json");
  fx_->ReadEffectDependencyConfig();
  EXPECT_EQ(Logged("Load File effect.json error: "), 2);
  EXPECT_EQ(Logged("FxManager ReadEffectDependencyConfig"), 2);
  EXPECT_TRUE(fx_->DependInfo().dependenciesDictionary.empty());
}

// Each entry's dependencies are expanded first and then appended as a group. For "a", going
// through "b" and "d" gives e, then d; "c" adds d and a without expanding them again; last come
// a's own b and c. Duplicates stay in the list, and only a way back to an entry still being
// expanded warns.
TEST_F(FxLoadingTest, TheClosureListsDeeperOnesFirstAndCutsCycles) {
  auto deps = AssetsDependencies::Parse(R"({"dependenciesDictionary": {
      "a": {"dependenciesinfoDic": {"Effect": ["b", "c"]}},
      "b": {"dependenciesinfoDic": {"Effect": ["d"]}},
      "c": {"dependenciesinfoDic": {"Effect": ["d", "a"]}},
      "d": {"dependenciesinfoDic": {"Effect": ["e"]}},
      "x": {"dependenciesinfoDic": {"Effect": ["x"]}},
      "twice": {"dependenciesinfoDic": {"Effect": ["e", "e"]}}}})");
  ASSERT_TRUE(deps);
  struct Case {
    const char* path;
    std::vector<std::string> list;
    int warnings;
  };
  for (const Case& c : {// d is expanded once (a diamond), the way back to a is cut
                        Case{"a", {"e", "d", "d", "a", "b", "c"}, 1}, Case{"x", {"x"}, 1},
                        Case{"twice", {"e", "e"}, 0}, Case{"unlisted", {}, 0}}) {
    SCOPED_TRACE(c.path);
    // Logged counts lines from the whole test, so without this the warnings of earlier cases would
    // be added in.
    logs_.clear();
    std::vector<std::string> list;
    FxManager::GetAllDepenList(*deps, c.path, list);
    EXPECT_EQ(list, c.list);
    EXPECT_EQ(Logged("cycle"), c.warnings);
  }
}

// A bundle that was one effect's main asset and another's dependency used to get two loaders:
// the dependency's path had no leading "/".
TEST_F(FxLoadingTest, AMainAssetThatIsAlsoADependencySharesOneLoader) {
  // The inner bundle is listed twice here and is also requested as a main asset below, so it is
  // asked for three times in all.
  ServeDepends(R"({"dependenciesDictionary": {"effect/fx/outer_kiton.assetpk": {
      "dependenciesinfoDic": {"Effect": ["effect/fx/inner_kiton.assetpk",
                                         "effect/fx/inner_kiton.assetpk"]}}}})");
  fx_->ReadEffectDependencyConfig();
  ServeEffect("fx/inner", 1);
  ServeEffect("fx/outer", 1);
  Create("fx/inner");
  Create("fx/outer");
  // One loader for inner and one for outer, counted before any frame runs, while both are still
  // queued.
  EXPECT_EQ(BatchManager::instance()->loaderCount(), 2);
  // Sharing must not cost either effect its template, so both have to finish.
  LoadTemplate("fx/outer");
  LoadTemplate("fx/inner");
}

TEST_F(FxLoadingTest, AMissingEffectAssetWarnsAndReleasesTheWaiters) {
  // The bundle itself loads, but its only asset is "other", whereas the loader looks for "odd",
  // the last part of the effect name.
  ServeBundle(
      "effect/fx/odd_kiton.assetpk",
      {{"other", "template", "other.json", test::FxBytes(test::FxTemplate("other", 1).dump())}});
  auto i = Create("fx/odd");
  Frames(6);
  EXPECT_EQ(Logged("Error: Effect Kiton Scenode is null!!: odd"), 1);
  // The instance still counts as created, standing on the fake object, so nothing waits forever
  // for an effect that can't load.
  EXPECT_TRUE(i->IsCreateComplete());
  EXPECT_TRUE(i->IsUsingFakeObject());
}

}  // namespace
}  // namespace orv
