// The article loader and the bundle loader within a scene change: dependency keys, the material
// bundle read once, the sky box, outside names as bundle paths, and the screen-point query.

#include "engine/scene/scene_load_article.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/util.h"
#include "engine/resources/shader_manager.h"
#include "engine/scene/s_scene_manager.h"
#include "engine/scene/terrain_helper.h"
#include "host/loop/host.h"
#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/render/render_settings.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "tests/engine/scene/scene_change_env.h"

namespace orv::test {
namespace {

class ArticleLoad : public SceneChangeEnv {
 protected:
  // The tests register shaders in this singleton, so it is dropped here; the base fixture does not
  // know of it.
  void TearDown() override {
    ShaderManager::DestroyInstance();
    SceneChangeEnv::TearDown();
  }
  // A tree of a root, one rock and a sky-box node of bundle `sky` with material "sky_mat".
  static tools::ArticleTreeSpec WithSky(const std::string& sky) {
    tools::ArticleTreeSpec tree;
    tools::ArticleSpec root{.key = "root", .children = {"rock01", "sky"}};
    tools::ArticleSpec rock{
        .key = "rock01", .index = 1, .parent = "root", .type = 2, .assetbundle = "rock"};
    tools::ArticleSpec box{
        .key = "sky", .index = 2, .parent = "root", .assetbundle = sky, .matList = {"sky_mat"}};
    tree.articles = {root, rock, box};
    tree.root = "root";
    // Names the node by its key, which stays "sky" whatever bundle the node uses. The tests can
    // thus vary the bundle name alone.
    tree.sky_box = "sky";
    return tree;
  }
  // `second` is the chartlet bundle. It holds the "sky_front" texture that kSkyMat refers to by
  // name; no mesh bundle is served for the sky.
  void ServeSky(const std::string& name) {
    Serve(TerrainHelper::GetSceneComponentBundle(name).second,
          {{"sky_front", "texture", "f.png", TinyPng()}});
  }
  static constexpr const char* kSkyMat =
      R"({"shader": "Sky/Cube", "materialAttributes": [{"attributeTex":
          {"Item1": "_FrontTex", "Item2": 4, "Item3": {"textureName": "sky_front"}}}]})";
};

TEST_F(ArticleLoad, SceneDependenciesAreKeyedByFileNameWithoutExtension) {
  WriteScene({});
  // The dependencies hang on the path of the scene's data bundle and must be added before Enter,
  // whose change reads them.
  auto& deps = TerrainHelper::GetInstance()->sceneAssetsDependencies.Get(
      TerrainHelper::GetSceneDataFileBundle("701", "701_data"));
  deps.ApendDependencies(DependenciesType::Scene, "scene/common/shared_noext");
  deps.ApendDependencies(DependenciesType::Scene, "scene/common/lib.v2.assetpk");
  deps.ApendDependencies(DependenciesType::UI, "ui/not_for_scenes.assetpk");
  Serve("scene/common/shared_noext", std::vector<std::string>{"a"});
  Serve("scene/common/lib.v2.assetpk", std::vector<std::string>{"b"});
  Enter("701");
  const auto& urls = SceneLoadArticle::Instance().mAssistantAssetsDataURL;
  // Only the last extension is cut: "lib.v2.assetpk" becomes "lib.v2", and "shared_noext" has none
  // to lose. The UI entry is not requested by a scene change.
  ASSERT_TRUE(urls.contains("shared_noext"));
  EXPECT_EQ(urls.at("shared_noext").first, Util::GetAssetPath("scene/common/shared_noext"));
  EXPECT_TRUE(urls.contains("lib.v2"));
  EXPECT_FALSE(source_->Asked("ui/not_for_scenes.assetpk"));
}

TEST_F(ArticleLoad, MaterialsAreReadOnceAndTheSkyBoxIsBuiltFromThem) {
  // Registered before the change because the material description names its shader as "Sky/Cube",
  // and the sky box is expected to carry it.
  ShaderManager::Instance().AddShader(host::Shader::Create("Sky/Cube"));
  WriteScene({.tree = WithSky("skybox"), .materials = {{"sky_mat", kSkyMat}}});
  ServeSky("skybox");
  Enter("701");
  EXPECT_EQ(SceneLoadArticle::Instance().MaterialDatesDic().size(), 1u);
  auto sky = host::RenderSettings::skybox();
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->shader()->name(), "Sky/Cube");
  EXPECT_NE(sky->GetTexture("_FrontTex"), nullptr);
  EXPECT_NE(SceneLoadArticle::Instance().assetsLoaders.at("rock").first, nullptr);

  // A second scene does not ask for the material bundle again.
  const std::string mat = TerrainHelper::GetSceneComponentMaterialBundle();
  // Shows that Asked recognises this path, which gives the later EXPECT_FALSE its meaning. The
  // list is then cleared so that it holds the second scene's requests alone.
  ASSERT_TRUE(source_->Asked(mat));
  source_->asked.clear();
  // No materials are given, so the bundle of the first scene stays served and could still be
  // loaded. The request for "rock" below proves that the second scene's loads were recorded.
  WriteScene({.id = "702", .tree = WithSky("skybox")});
  Enter("702");
  EXPECT_TRUE(source_->Asked(TerrainHelper::GetSceneComponentBundle("rock").first));
  EXPECT_FALSE(source_->Asked(mat));
}

TEST_F(ArticleLoad, ASkyBoxNotNamedSkyboxLoadsItsBundleButBuildsNothing) {
  ShaderManager::Instance().AddShader(host::Shader::Create("Sky/Cube"));
  WriteScene({.tree = WithSky("clouds"), .materials = {{"sky_mat", kSkyMat}}});
  ServeSky("clouds");
  Enter("701");
  // The two checks separate loading from building: the chartlet bundle was requested, yet the sky
  // box is still null, as SetUp's Reset left it.
  EXPECT_TRUE(source_->Asked(TerrainHelper::GetSceneComponentBundle("clouds").second));
  EXPECT_EQ(host::RenderSettings::skybox(), nullptr);
}

TEST_F(ArticleLoad, AnArticleNameLeavingTheDataRootIsRefusedAsAPath) {
  tools::ArticleTreeSpec tree;
  tree.articles = {
      {.key = "root", .children = {"bad"}},
      {.key = "bad", .index = 1, .parent = "root", .type = 2, .assetbundle = "../../../../secret"}};
  tree.root = "root";
  WriteScene({.tree = tree});
  Enter("701");
  const auto& urls = SceneLoadArticle::Instance().mAssistantAssetsDataURL;
  // The name is kept unchanged as the key and does not stop the change, since Enter waits for its
  // success stage. The refusal comes when the path is used: GetReadablePath turns it into an empty
  // string.
  ASSERT_TRUE(urls.contains("../../../../secret"));
  const std::string url = urls.at("../../../../secret").first;
  EXPECT_FALSE(Util::IsSafeResourcePath(url));
  EXPECT_EQ(Util::GetReadablePath(url), "");
}

// Runs without the scene fixture, so it resets the host and the scene manager itself, before and
// after.
TEST(SceneEntitys, FirstHitOnAnAllowedLayerWithAnAllowedName) {
  host::Host::Reset();
  SSceneManager::DestroyInstance();
  auto camera = host::SceneObject::Create("MainCamera");
  camera->SetTag("MainCamera");
  camera->AddComponent<host::Camera>();
  struct Box {
    const char* name;
    int layer;
    float z;
  };
  // With size 2 the boxes span z 4 to 6, 9 to 11 and 14 to 16. They stand one behind another on
  // the line through the screen centre, so the filters alone decide which is found.
  for (const Box& b : {Box{"a", 3, 5}, Box{"b", 4, 10}, Box{"c", 4, 15}}) {
    auto o = host::SceneObject::Create(b.name);
    o->SetLayer(b.layer);
    o->transform()->SetPosition({0, 0, b.z});
    o->AddComponent<host::BoxCollider>()->SetSize({2, 2, 2});
  }
  struct Case {
    std::vector<int> layers;
    std::vector<std::string> names;
    const char* want;
  };
  // An empty name list lets any name through, but an empty layer list lets nothing through. Layer
  // 4 skips "a" and finds "b"; adding the name "c" skips "b" as well. The last case fails because
  // "b" is on layer 4, not 3.
  const Case cases[] = {{{4}, {}, "b"},  {{4}, {"c"}, "c"}, {{3, 4}, {}, "a"},
                        {{}, {"a"}, ""}, {{5}, {}, ""},     {{3}, {"b"}, ""}};
  const host::Vector2 centre{host::Screen::width() / 2.0f, host::Screen::height() / 2.0f};
  for (const Case& c : cases) {
    auto hit = SSceneManager::Instance().GetSceneEntitys(centre.x, centre.y, 0, c.layers, c.names);
    // A null hit is turned into an empty string, which is what the cases without a match expect.
    EXPECT_EQ(hit ? hit->name() : std::string(), c.want);
  }
  SSceneManager::DestroyInstance();
  host::Host::Reset();
}

}  // namespace
}  // namespace orv::test
