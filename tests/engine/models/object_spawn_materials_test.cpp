// The material and texture operations of the spawns: materials from descriptions or material
// assets, the texture batch and its decoding, and the awaited textures of the factories.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/common_const.h"
#include "engine/foundation/util.h"
#include "engine/resources/shader_manager.h"
#include "tests/engine/models/spawn_env.h"

namespace orv {
namespace {

using test::Bytes;
using test::Png;

class SpawnMaterialsTest : public test::SpawnEnv {
 protected:
  void SetUp() override {
    SpawnEnv::SetUp();
    ShaderManager::DestroyInstance();
    shader_ = host::Shader::Create("Test/Model");
    for (const char* p : {"_MainTex", "_AlphaTex", "_BumpMap"})
      shader_->DeclareProperty({p, host::ShaderPropertyType::Texture, {}});
    ShaderManager::Instance().AddShader(shader_);
    factory_ = factories_->CreateTemplateFactory("m1");
    factory_->SetFactoryStatus(FactoryStatus::LOADING);
    spawn_ = Model(1, EntityType::Monster);
    spawn_->SetTemplateKey("m1");
  }
  void TearDown() override {
    CommonConst::ModelUseWebp = true;
    ShaderManager::DestroyInstance();
    SpawnEnv::TearDown();
  }

  static std::string Description(const std::string& textures) {
    return R"({"shader": "Test/Model", "materialAttributes": [)" + textures + "]}";
  }
  static std::string Tex(const std::string& property, const std::string& texture) {
    return R"({"attributeTex": {"Item1": ")" + property + R"(", "Item2": 4, "Item3": )" +
           R"({"textureName": ")" + texture + R"("}}, "attribute": {"Item1": ")" + property +
           R"(", "Item2": 4, "Item3": {"x": 1, "y": 1, "z": 0, "w": 0}}})";
  }
  // The texture bundle a monster's material loads for `texture`, holding `held`.
  void ServeTexture(const std::string& texture, const std::string& held) {
    ServeBundle("/assetbundle/android/model/monster//" + texture + "_png.assetpk",
                {{held, "texture", held + ".png", Png(2, 2, 9, 9, 9)}});
  }
  std::shared_ptr<host::Material> LoadMaterial(const std::shared_ptr<test::TestSpawn>& spawn,
                                               const std::string& bundle, const std::string& json) {
    auto loader = LoadBundle(bundle, {{"hero_body", "text", "a.json", Bytes(json)}});
    std::shared_ptr<host::Material> material;
    spawn->LoadMaterialFromBundle(material, *loader, "hero_body_mat");
    return material;
  }
  // The main load of the build is done: the factory now waits only for its textures.
  void FinishMainLoad(const std::shared_ptr<test::TestSpawn>& spawn) {
    spawn->SetFinishedLoadAsset(true);
    spawn->SetTemplateFactoryReady();
  }
  std::shared_ptr<host::Texture2D> Cache(const std::string& name) {
    auto texture = host::Texture2D::Create(1, 1);
    ModelResourceManager::GetInstance()->SetResCache(
        texture, ModelResourceManager::ResCacheType::TextureType, name, EntityType::Monster);
    return texture;
  }

  std::shared_ptr<host::Shader> shader_;
  std::shared_ptr<TemplateFactory> factory_;
  std::shared_ptr<test::TestSpawn> spawn_;
};

TEST_F(SpawnMaterialsTest, AMaterialNamesItsDescriptionOrItsAssetWithoutTheMatSuffix) {
  // A description without textures: the material at once, no texture batch.
  auto material = LoadMaterial(spawn_, "mats", Description(""));
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader(), shader_);
  EXPECT_EQ(material->name(), "hero_body");
  EXPECT_NE(ModelResourceManager::GetMaterialTextureProperty("hero_body_mat"), nullptr);
  EXPECT_EQ(BatchManager::instance()->loaderCount(), 1);  // the material bundle only
  FinishMainLoad(spawn_);
  EXPECT_TRUE(factory_->IsReady());

  // A bundle with a material asset and no description.
  ObjectSpawn::ResetClassStateForTests();
  auto loader = LoadBundle(
      "asset_mats", {{"hero_body", "material", "m.json", Bytes(R"({"shader": "Test/Model"})")}});
  std::shared_ptr<host::Material> from_asset;
  spawn_->LoadMaterialFromBundle(from_asset, *loader, "dir/hero_body_mat.mat");
  ASSERT_NE(from_asset, nullptr);
  EXPECT_EQ(from_asset->name(), "hero_body");

  // Neither: warned, no material.
  auto empty = LoadBundle("nothing", {{"other", "text", "o.json", Bytes("{}")}});
  std::shared_ptr<host::Material> none;
  spawn_->LoadMaterialFromBundle(none, *empty, "hero_body_mat");
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Logged("Model materil is null ! matPath = hero_body_mat, matName = hero_body"), 1);
}

TEST_F(SpawnMaterialsTest, ADescriptionIsParsedOnceAndReusedByName) {
  LoadMaterial(spawn_, "first", Description(""));
  // A later bundle of that name is not read again: its text would not even parse.
  auto material = LoadMaterial(spawn_, "second", "not json");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader(), shader_);
  EXPECT_EQ(ObjectSpawn::materialDatasCachePool().count("hero_body"), 1u);

  // A description that does not parse: the default shader, no texture step.
  ObjectSpawn::ResetClassStateForTests();
  auto broken = LoadMaterial(spawn_, "broken", "not json");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->shader(), ShaderManager::Instance().GetDefaultShader());
}

TEST_F(SpawnMaterialsTest, TheTextureBatchHoldsTheFactoryUntilItsTexturesAreSet) {
  ServeTexture("abc", "abc");
  ServeTexture("raw_rawformat", "raw_rawformat");
  auto material = LoadMaterial(
      spawn_, "mats", Description(Tex("_MainTex", "abc") + "," + Tex("_BumpMap", "raw_rawformat")));
  EXPECT_EQ(factory_->GetTotalThreadTextureCount(), 2);
  EXPECT_TRUE(source_->files.contains("/assetbundle/android/model/monster//abc_png.assetpk"));
  ASSERT_NE(
      BatchManager::instance()->FindLoader("/assetbundle/android/model/monster//abc_png.assetpk"),
      nullptr)
      << "the texture path keeps its double slash";
  FinishMainLoad(spawn_);
  EXPECT_TRUE(factory_->IsLoading());  // textures still on their way

  SettleBatches();
  EXPECT_TRUE(factory_->IsReady());
  EXPECT_EQ(material->GetTexture("_MainTex")->name(), "abc");
  EXPECT_NE(material->GetTexture("_BumpMap"), nullptr);
  // Only the raw-format texture is cached (and referenced by the material).
  auto* cache = ModelResourceManager::GetInstance();
  EXPECT_EQ(cache->TryGetCacheTexture2D("abc"), nullptr);
  ASSERT_NE(cache->TryGetCacheTexture2D("raw_rawformat"), nullptr);
  std::shared_ptr<ModelResourceManager::ResValue> value;
  ASSERT_TRUE(
      cache->FindResValue(ModelResourceManager::ResCacheType::TextureType, value, "raw_rawformat"));
  EXPECT_EQ(value->refCount, 1);
}

TEST_F(SpawnMaterialsTest, WithoutWebpACachedTextureStillLoadsForItsMissingAlpha) {
  CommonConst::ModelUseWebp = false;
  auto cached = Cache("abc");
  ServeTexture("abc", "abc");
  auto material = LoadMaterial(spawn_, "mats", Description(Tex("_MainTex", "abc")));
  EXPECT_EQ(factory_->GetTotalThreadTextureCount(), 1);
  FinishMainLoad(spawn_);
  SettleBatches();
  EXPECT_TRUE(factory_->IsReady());
  EXPECT_EQ(material->GetTexture("_MainTex"), cached);
  EXPECT_EQ(material->GetTexture("_AlphaTex"), nullptr);

  // With its alpha cached too, no loader at all.
  Cache("def");
  Cache("def_a");
  ObjectSpawn::materialDatasCachePool().clear();
  auto other = LoadMaterial(spawn_, "mats2", Description(Tex("_MainTex", "def")));
  EXPECT_EQ(factory_->GetTotalThreadTextureCount(), 1);
  EXPECT_NE(other->GetTexture("_AlphaTex"), nullptr);
}

// A cached material registers its textures after their batch reported them, and a bundle
// without its texture never reported it: both models used to wait for ever.
TEST_F(SpawnMaterialsTest, TexturesAlreadyArrivedOrMissingFromTheirBundleCountAsArrived) {
  ServeTexture("abc", "abc");
  ServeTexture("gone", "something_else");
  LoadMaterial(spawn_, "mats", Description(Tex("_MainTex", "abc") + "," + Tex("_BumpMap", "gone")));
  FinishMainLoad(spawn_);
  SettleBatches();
  EXPECT_TRUE(factory_->IsReady());
  EXPECT_EQ(Logged("Load mainText bytes from bundle failed! matName = hero_body, texName=gone"), 1);

  // The next model of another key takes the material from the cache.
  auto factory2 = factories_->CreateTemplateFactory("m2");
  factory2->SetFactoryStatus(FactoryStatus::LOADING);
  auto second = Model(2, EntityType::Monster);
  second->SetTemplateKey("m2");
  ASSERT_NE(ModelResourceManager::GetMaterialTextureProperty("hero_body_mat"), nullptr);
  second->CheckMaterialTextureHasInit("hero_body_mat", nullptr);
  EXPECT_EQ(factory2->GetTotalThreadTextureCount(), 2);
  EXPECT_EQ(factory2->GetCompleteThreadTextureCount(), 2);
  FinishMainLoad(second);
  EXPECT_TRUE(factory2->IsReady());
}

TEST_F(SpawnMaterialsTest, ATextureNameLeavingTheDataRootIsRefusedByThePathCheck) {
  auto material = LoadMaterial(spawn_, "mats", Description(Tex("_MainTex", "../../../../etc/x")));
  const std::string url = "/assetbundle/android/model/monster//../../../../etc/x_png.assetpk";
  auto loader = BatchManager::instance()->FindLoader(url);
  ASSERT_NE(loader, nullptr);
  EXPECT_TRUE(Util::GetReadablePath(url).empty());
  EXPECT_EQ(Logged("refused path"), 1);
  SettleBatches();
  EXPECT_TRUE(factory_->IsEmpty()) << "an invalid texture batch empties the factory";
}

// The description used to be registered under the text asset's name (hero_body) while the cache
// keeps the material under the model's material name (hero_body_mat): evicting the material
// found no description and its textures kept their references for ever.
TEST_F(SpawnMaterialsTest, EvictingAMaterialGivesBackItsTextureReferences) {
  auto* cache = ModelResourceManager::GetInstance();
  auto texture = Cache("abc");
  texture->SetName("abc");  // as the texture bundles name them
  auto material = LoadMaterial(spawn_, "mats", Description(Tex("_MainTex", "abc")));
  ASSERT_EQ(material->GetTexture("_MainTex"), texture);
  // What the spawns do with the new material: cached under the material name, no owner left.
  cache->SetResCache(material, ModelResourceManager::ResCacheType::MaterialType, "hero_body_mat",
                     EntityType::Monster);
  std::shared_ptr<ModelResourceManager::ResValue> value;
  ASSERT_TRUE(cache->FindResValue(ModelResourceManager::ResCacheType::TextureType, value, "abc"));
  EXPECT_EQ(value->refCount, 1);

  cache->ImmediateReleaseAllUnUsedCache();
  EXPECT_TRUE(material->destroyed());
  EXPECT_EQ(ModelResourceManager::GetMaterialTextureProperty("hero_body_mat"), nullptr);
  cache->ImmediateReleaseAllUnUsedCache();
  EXPECT_EQ(cache->TryGetCacheTexture2D("abc"), nullptr) << "its last reference went back";
  EXPECT_TRUE(texture->destroyed());
}

// A description whose texture part lacks its vector part used to leave the half-applied material
// in place, with its texture batch started.
TEST_F(SpawnMaterialsTest, ADescriptionThatCannotBeAppliedFallsBackToTheDefaultShader) {
  ServeTexture("abc", "abc");
  const std::string bare_texture =
      R"({"attributeTex": {"Item1": "_MainTex", "Item2": 4, "Item3": {"textureName": "abc"}}})";
  auto material = LoadMaterial(spawn_, "mats", Description(bare_texture));
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader(), ShaderManager::Instance().GetDefaultShader());
  EXPECT_EQ(Logged("the texture part _MainTex has no vector part"), 1);
  EXPECT_EQ(BatchManager::instance()->loaderCount(), 1) << "no texture batch";
  EXPECT_EQ(factory_->GetTotalThreadTextureCount(), 0);
}

}  // namespace
}  // namespace orv
