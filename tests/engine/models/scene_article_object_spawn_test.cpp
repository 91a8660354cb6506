// Scene articles as models: the mesh from its "_characterbase" bundle, materials from scene
// material descriptions with textures from the scene's table or their own bundles, and the clips
// of an animated article.
#include "engine/models/scene_article_object_spawn.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/resources/shader_manager.h"

#include "engine/scene/scene_load_article.h"
#include "host/anim/animation.h"
#include "tests/engine/models/model_env.h"

namespace orv {
namespace {

using test::Bytes;

// Runs scene articles through the whole model path, from served bundles to the created instance.
// The scene's texture table lives in the SceneLoadArticle singleton, so it is destroyed before and
// after each test; otherwise a texture entered by one test could satisfy a lookup in the next.
class SceneArticleSpawnTest : public test::ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    SceneLoadArticle::DestroyInstance();
  }
  void TearDown() override {
    SceneLoadArticle::DestroyInstance();
    ModelEnv::TearDown();
  }

  // One entry of materialAttributes, with the texture part and its vector part both naming the
  // same property. Entries are joined with commas by the caller.
  static std::string Tex(const std::string& property, const std::string& texture) {
    return R"({"attributeTex": {"Item1": ")" + property + R"(", "Item2": 4, "Item3": )" +
           R"({"textureName": ")" + texture + R"("}}, "attribute": {"Item1": ")" + property +
           R"(", "Item2": 4, "Item3": {"x": 1, "y": 1, "z": 0, "w": 0}}})";
  }
  // The mesh bundle (named `mesh`), the material bundle "<material>_mat" with `textures` and a
  // texture bundle for "door_tex".
  void ServeDoor(const std::string& mesh, const std::string& textures,
                 const std::string& material = "door") {
    // The asset inside is named "characterbase" whatever the bundle is called, so a test can
    // change the bundle's name alone.
    Serve("/assetbundle/android/model/scene/" + mesh + ".assetpk",
          {{"characterbase", "template", "door.json",
            Bytes(R"({"name": "door", "components": [{"type": "MeshRenderer"}]})")}});
    // The textures text goes into the array as it stands; an empty string gives a valid
    // description without textures.
    Serve("/assetbundle/android/model/scene/" + material + "_mat.assetpk",
          {{material + "_mat", "text", "mat.json",
            Bytes(R"({"shader": "Test/Model", "materialAttributes": [)" + textures + "]}")}});
    Serve("/assetbundle/android/model/scene/door_tex_png.assetpk",
          {{"door_tex", "texture", "door_tex.png", test::Png(2, 2, 1, 2, 3)}});
  }
  // The article name is the bare material name, while the part element refers to the bundle with
  // "_mat" added, which matches what ServeDoor serves. An empty anim means an article without a
  // clip set.
  static std::shared_ptr<VisualPropertyInfo> Door(const std::string& mesh,
                                                  const std::string& anim = "",
                                                  const std::string& material = "door") {
    auto vpi = std::make_shared<VisualPropertyInfo>();
    vpi->SetUseSceneArticle(true);
    vpi->SetSceneArticleName(material);
    vpi->AddPartElement("door", mesh);
    vpi->AddPartElementMaterial("door", material + "_mat");
    vpi->setNomalAnim(anim);
    return vpi;
  }
  // Reads through the instance without checking it, so call it only once the model has been
  // created.
  std::shared_ptr<host::Material> MaterialOf(const ModelDataManager::ModelPtr& model) {
    return model->GetInstanceObj()->GetComponent<host::MeshRenderer>()->sharedMaterial();
  }
};

TEST_F(SceneArticleSpawnTest, TexturesComeFromTheScenesTableOrTheirOwnBundle) {
  auto bump = host::Texture2D::Create(4, 4);
  // The table is keyed by the plain texture name used in the description. ServeDoor serves no
  // bundle for scene_bump, so _BumpMap can be filled only from here, whereas door_tex is absent
  // from the table and needs its bundle.
  SceneLoadArticle::Instance().sceneArticleTextures["scene_bump"] = bump;
  ServeDoor("door_characterbase",
            Tex("_MainTex", "door_tex") + ", " + Tex("_BumpMap", "scene_bump"));
  auto model = Create(1, EntityType::SceneArticle, Door("door_characterbase"));
  ASSERT_TRUE(FramesUntilCreated(model));
  // The completion callback and the textures are checked two frames after creation, leaving room
  // for work that finishes after the instance exists.
  Frames(2);
  EXPECT_EQ(called_, std::vector<int>{1});
  auto material = MaterialOf(model);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->name(), "door_mat");
  EXPECT_EQ(material->GetTexture("_BumpMap"), bump);
  ASSERT_NE(material->GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(material->GetTexture("_MainTex")->name(), "door_tex");
  EXPECT_FALSE(source_->files.contains("/assetbundle/android/model/scene/scene_bump_png.assetpk"));
  // The spawn's reference keeps the material it shows from being evicted.
  std::shared_ptr<ModelResourceManager::ResValue> value;
  ASSERT_TRUE(ModelResourceManager::GetInstance()->FindResValue(
      ModelResourceManager::ResCacheType::MaterialType, value, "door_mat"));
  EXPECT_EQ(value->refCount, 1);
  EXPECT_EQ(Logged("no set material fail"), 0);
}

TEST_F(SceneArticleSpawnTest, AMaterialWithoutTexturesToLoadReachesTheMesh) {
  SceneLoadArticle::Instance().sceneArticleTextures["door_tex"] = host::Texture2D::Create(4, 4);
  struct Case {
    const char* name;
    std::string textures;
  };
  // Two ways to have no texture to load: the description lists none, or the scene's table already
  // holds the one it lists. No texture arrives later in either case, so setting the material on
  // the mesh must not wait for one.
  const Case cases[] = {{"no_tex", ""}, {"scene_tex", Tex("_MainTex", "door_tex")}};
  int key = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own mesh, material and entity key, so the second cannot pass on resources
    // cached by the first.
    const std::string mesh = std::string(c.name) + "_characterbase";
    ServeDoor(mesh, c.textures, c.name);
    auto model = Create(key++, EntityType::SceneArticle, Door(mesh, "", c.name));
    ASSERT_TRUE(FramesUntilCreated(model));
    ASSERT_NE(MaterialOf(model), nullptr);
    EXPECT_EQ(MaterialOf(model)->name(), std::string(c.name) + "_mat");
  }
  EXPECT_EQ(Logged("no set material fail"), 0);
}

// A description whose texture part has no vector part used to leave the half-applied material,
// with its texture loads started.
TEST_F(SceneArticleSpawnTest, ADescriptionThatCannotBeAppliedGivesADefaultShaderMaterial) {
  // The entry has its attributeTex but no attribute beside it, unlike those built by Tex. The
  // description names Test/Model, yet the material must end up with the default shader, which
  // shows that nothing half-applied remains.
  ServeDoor("bare_characterbase",
            R"({"attributeTex": {"Item1": "_MainTex", "Item2": 4, "Item3": {"textureName": )"
            R"("door_tex"}}})",
            "bare");
  auto model = Create(9, EntityType::SceneArticle, Door("bare_characterbase", "", "bare"));
  ASSERT_TRUE(FramesUntilCreated(model));
  auto material = MaterialOf(model);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->name(), "bare_mat");
  EXPECT_EQ(material->shader(), ShaderManager::Instance().GetDefaultShader());
  // Gives a wrongly started load time to land. The door_tex bundle is served, so an empty _MainTex
  // means that no load was begun and not that the file was absent.
  Frames(2);
  EXPECT_EQ(material->GetTexture("_MainTex"), nullptr) << "no texture load";
  EXPECT_EQ(Logged("the texture part _MainTex has no vector part"), 1);
}

TEST_F(SceneArticleSpawnTest, AnAnimatedArticleLoadsItsClipsBeforeItCompletes) {
  ServeDoor("door_characterbase", "");
  // The anim name "door" leads to door_anim under scene/component, away from the model bundles.
  Serve("/assetbundle/android/scene/component/door_anim.assetpk",
        {{"open", "clip", "open.json", Bytes(R"({"length": 1.5, "wrapMode": 1})")}});
  auto model = Create(3, EntityType::SceneArticle, Door("door_characterbase", "door"));
  ASSERT_TRUE(FramesUntilCreated(model));
  auto animation = model->GetInstanceObj()->GetComponent<host::Animation>();
  ASSERT_NE(animation, nullptr);
  // Looked up with no further frames after creation, so the clip must have been added before the
  // model reported itself created.
  EXPECT_NE(animation->GetClip("open"), nullptr);

  // Without a clip set an animated article counts as loaded.
  auto plain = Create(4, EntityType::SceneArticle, Door("door_characterbase"));
  EXPECT_TRUE(FramesUntilCreated(plain));
}

TEST_F(SceneArticleSpawnTest, AMeshBundleNotNamedCharacterbaseMakesNoMesh) {
  // The bundle still contains the "characterbase" asset, so it is the bundle's own name, without
  // the suffix, that keeps the mesh from being made.
  ServeDoor("door_body", "");
  auto model = Create(5, EntityType::SceneArticle, Door("door_body"));
  // A fixed number of frames, since creation is not expected to come: after them the model is
  // still not created and no completion callback has run.
  Frames(8);
  EXPECT_FALSE(model->IsCreateSucced());
  EXPECT_TRUE(called_.empty());
}

}  // namespace
}  // namespace orv
