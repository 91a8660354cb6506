// The model product over small article trees and component bundles within a scene change: meshes
// loaded once per key, every article's own materials (also on a shared mesh), textures and cube
// maps, lightmap values, the static batch under the tree root's object, and a scene entered
// again built anew from its cached tree.

#include "engine/scene/model_product.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/common_const.h"
#include "engine/resources/shader_manager.h"
#include "engine/scene/nomal_product.h"
#include "engine/scene/scene_load_article.h"
#include "engine/scene/terrain_helper.h"
#include "host/render/cubemap.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"
#include "tests/engine/scene/scene_change_env.h"

namespace orv::test {
namespace {

// SetUp writes this into CommonConst::TerrainLayer, and the first test expects it back as the
// layer of the built objects.
constexpr int kTerrain = 9;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A description with one colour and one texture (tiled 2 x 3) of the scene shader.
std::string Material(const std::string& texture_property, const std::string& texture) {
  // The second entry names its property twice: attributeTex carries the texture's name and
  // attribute its tiling, x = 2 and y = 3. Both arguments are spliced into the JSON unescaped, so
  // they must hold no quotes or backslashes.
  return R"({"shader": "Scene/Diffuse", "materialAttributes": [
      {"attribute": {"Item1": "_Color", "Item2": 0, "Item3": {"x": 1, "y": 0.5, "z": 0, "w": 1}}},
      {"attributeTex": {"Item1": ")" +
         texture_property + R"(", "Item2": 4, "Item3": {"textureName": ")" + texture +
         R"("}}, "attribute": {"Item1": ")" + texture_property +
         R"(", "Item2": 4, "Item3": {"x": 2, "y": 3, "z": 0, "w": 0}}}]})";
}

// Describes an article under the root that takes its mesh from the rock component. The order of
// mats matters, since the renderer's materials are expected in the same order.
tools::ArticleSpec Model(const std::string& key, const std::string& mesh,
                         std::vector<std::string> mats) {
  return {.key = key,
          .parent = "root",
          .type = 2,
          .assetbundle = "rock",
          .assetkey = mesh,
          .matList = std::move(mats)};
}

// Each test writes its own scenes over one served rock component and enters them through the scene
// change. The products, the shader manager and the terrain layer outlive a single test, so they
// are reset around each one.
class ModelProductTest : public SceneChangeEnv {
 protected:
  void SetUp() override {
    SceneChangeEnv::SetUp();
    saved_terrain_layer_ = CommonConst::TerrainLayer;
    CommonConst::TerrainLayer = kTerrain;
    // The name must match the "shader" field that Material() writes.
    ShaderManager::Instance().AddShader(host::Shader::Create("Scene/Diffuse"));
    // The rock component: one mesh and a plain and a cube-map texture.
    const auto [mesh, chartlet] = TerrainHelper::GetSceneComponentBundle("rock");
    // The mesh bundle holds one triangle and, under a key of its own, a text asset that an article
    // can name by mistake.
    Serve(mesh, {{"rock_mesh", "mesh", "rock.json",
                  Bytes(R"({"vertices": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1, 2]})")},
                 {"not_a_mesh", "text", "n.txt", Bytes("-")}});
    // Both textures hold the same picture, so the cube map's faces can be checked against a known
    // pixel.
    Serve(chartlet, {{"moss_tex", "texture", "m.png", TinyPng()},
                     {"sky_CUBEMAP", "texture", "s.png", TinyPng()}});
  }
  void TearDown() override {
    // The products are cleared before the base class takes its environment down, the reverse of
    // the order in SetUp.
    SceneProductFactory<ModelProduct>::CreateProduct().Clear();
    SceneProductFactory<NomalProduct>::CreateProduct().Clear();
    ShaderManager::DestroyInstance();
    CommonConst::TerrainLayer = saved_terrain_layer_;
    SceneChangeEnv::TearDown();
  }
  // Scene `id` whose root holds `articles` (keys as given), with the moss and granite materials.
  void WriteRocks(const std::string& id, std::vector<tools::ArticleSpec> articles) {
    tools::ArticleTreeSpec tree;
    tools::ArticleSpec root{.key = "root"};
    int index = 1;
    for (auto& a : articles) {
      // Indices are dealt out from 1 in the order given, replacing any the caller set.
      a.index = index++;
      root.children.push_back(a.key);
    }
    // The root is copied here, so its list of children has to be complete by now.
    tree.articles = {root};
    tree.articles.insert(tree.articles.end(), articles.begin(), articles.end());
    tree.root = "root";
    WriteScene({.id = id,
                .tree = tree,
                .components = {},
                .materials = {{"moss", Material("_MainTex", "moss_tex")},
                              {"granite", Material("_Cube", "sky_CUBEMAP")}}});
  }
  int saved_terrain_layer_ = 0;

  // Gives null both for a missing object and for one without a renderer, so a test can assert on
  // the result.
  static std::shared_ptr<host::MeshRenderer> RendererOf(const std::string& name) {
    auto object = host::SceneObject::Find(name);
    return object ? object->GetComponent<host::MeshRenderer>() : nullptr;
  }
  static std::vector<std::string> MaterialNames(const std::string& name) {
    std::vector<std::string> out;
    // An empty slot becomes "" and keeps its place, which lets a comparison tell a null material
    // from an absent one. The renderer is used unchecked, so the named object must have one.
    for (const auto& m : RendererOf(name)->sharedMaterials()) out.push_back(m ? m->name() : "");
    return out;
  }
};

// One scene sets the cases side by side: a lightmapped article, a second user of its mesh, one
// without materials, one whose asset is no mesh, and a plain group. Each must come out right
// without disturbing the others.
TEST_F(ModelProductTest, ArticlesGetMeshesTheirOwnMaterialsLightmapsAndOneStaticBatch) {
  auto lit = Model("lit", "rock_mesh", {"moss"});
  lit.lightmappingIndex = 2;
  lit.lightmappingOffsets = {0.5, 0.25, 0.125, 0.75};
  lit.position = {3, 0, 1, 0};
  WriteRocks("701", {lit,
                     // The same mesh with another material: it still gets its own.
                     Model("twin", "rock_mesh", {"granite", "moss"}),
                     Model("bare", "rock_mesh", {}),
                     Model("odd", "not_a_mesh", {"moss", "undescribed"}),
                     {.key = "group", .parent = "root"}});
  Enter("701");

  const ModelProduct& product = SceneProductFactory<ModelProduct>::CreateProduct();
  // Three articles name rock_mesh but it is stored once, and the failed not_a_mesh leaves no
  // entry.
  ASSERT_EQ(product.meshMap.size(), 1u);
  const auto mesh = product.meshMap.at("rock_mesh");
  for (const char* name : {"lit", "twin", "bare"}) {
    SCOPED_TRACE(name);
    auto object = host::SceneObject::Find(name);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->layer(), kTerrain);
    EXPECT_EQ(object->GetComponent<host::MeshFilter>()->sharedMesh(), mesh);
    auto renderer = RendererOf(name);
    EXPECT_TRUE(renderer->isPartOfStaticBatch());
    // The batch hangs on the root's object, so the three renderers name the same batch root.
    EXPECT_EQ(renderer->staticBatchRoot(), host::SceneObject::Find("root"));
  }
  EXPECT_EQ(MaterialNames("lit"), (std::vector<std::string>{"moss"}));
  EXPECT_EQ(MaterialNames("twin"), (std::vector<std::string>{"granite", "moss"}));
  EXPECT_TRUE(MaterialNames("bare").empty());
  // Materials are shared by name within the scene: the moss in slot 0 of lit and in slot 1 of twin
  // is one object.
  EXPECT_EQ(RendererOf("lit")->sharedMaterial(), RendererOf("twin")->sharedMaterials()[1]);
  // An article without materials is reported in the log but still gets its mesh and joins the
  // batch, as the loop above checked.
  EXPECT_EQ(log_.Count("No find mats bare"), 1);

  auto lit_renderer = RendererOf("lit");
  EXPECT_EQ(lit_renderer->lightmapIndex(), 2);
  EXPECT_EQ(lit_renderer->lightmapScaleOffset(), host::Vector4(0.5f, 0.25f, 0.125f, 0.75f));
  // The twin sets no lightmap values, so sharing a mesh with lit must not pass on lit's index of
  // 2.
  EXPECT_EQ(RendererOf("twin")->lightmapIndex(), 0);
  EXPECT_FLOAT_EQ(host::SceneObject::Find("lit")->transform()->localPosition().x, 3.0f);

  // The moss material: its colour, its texture and the texture's tiling.
  auto moss = SceneLoadArticle::Instance().mSceneMatDic.at("moss");
  EXPECT_EQ(moss->shader()->name(), "Scene/Diffuse");
  EXPECT_EQ(moss->GetColor("_Color"), host::Color(1, 0.5f, 0, 1));
  ASSERT_TRUE(moss->GetTexture("_MainTex"));
  EXPECT_EQ(moss->GetTexture("_MainTex")->name(), "moss_tex");
  // The scale comes from x and y of the texture's attribute entry.
  EXPECT_EQ(moss->GetTextureScale("_MainTex"), host::Vector2(2, 3));

  // An asset that is no mesh leaves the filter empty; the article keeps its described material.
  auto odd = host::SceneObject::Find("odd");
  EXPECT_EQ(odd->GetComponent<host::MeshFilter>()->sharedMesh(), nullptr);
  // The material without a description adds no slot at all; a null one would show here as a
  // second, empty name.
  EXPECT_EQ(MaterialNames("odd"), (std::vector<std::string>{"moss"}));
  EXPECT_FALSE(RendererOf("odd")->isPartOfStaticBatch());
  EXPECT_EQ(log_.Count("resources is fail，please check assetbundle！Assetbundle：rock , Asset : "
                       "not_a_mesh"),
            1);
  EXPECT_EQ(log_.Count("no set material fail: undescribed  __  odd"), 1);
  // Plain articles get nothing of a model.
  EXPECT_FALSE(host::SceneObject::Find("group")->GetComponent<host::MeshRenderer>());
}

TEST_F(ModelProductTest, ACubeMapTextureGetsSixEqualFacesAndASceneEnteredAgainIsBuiltAnew) {
  WriteRocks("701", {Model("rock01", "rock_mesh", {"granite"})});
  // This scene has no articles of its own and serves to make the loader leave 701.
  WriteScene({.id = "702", .components = {}});
  Enter("701");
  auto& loader = SceneLoadArticle::Instance();
  auto granite = loader.mSceneMatDic.at("granite");
  auto cube = granite->GetTextureOfKind<host::Cubemap>("_Cube");
  ASSERT_TRUE(cube);
  // The loader keeps the finished cube map under the texture's name, and it is the same object the
  // material uses.
  EXPECT_EQ(loader.sceneArticleTextures.at("sky_CUBEMAP"), cube);
  EXPECT_EQ(cube->width(), 1);
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    // The picture is a single pixel, so each face is one texel of that colour: the whole picture
    // is repeated on all six faces.
    EXPECT_EQ(cube->GetPixels(static_cast<host::CubemapFace>(f)),
              std::vector<host::Color32>{host::Color32(9, 9, 9, 255)});
  }
  auto first_object = host::SceneObject::Find("rock01");
  ASSERT_TRUE(first_object);

  Enter("702");
  // The test still holds pointers to both, so what is checked is that the host destroyed them on
  // leaving 701, not that the memory was freed.
  EXPECT_FALSE(host::Alive(granite));
  EXPECT_FALSE(host::Alive(cube));
  // Requests from the first visit would satisfy the check below, so the record is emptied before
  // coming back.
  source_->asked.clear();
  Enter("701");
  // The tree is not read again, but the bundles are loaded and everything is made anew.
  EXPECT_EQ(log_.Count("Main Asset Not Find"), 0);
  EXPECT_TRUE(source_->Asked(TerrainHelper::GetSceneComponentBundle("rock").first));
  auto again = host::SceneObject::Find("rock01");
  ASSERT_TRUE(again);
  // The first object is still held here, so the new one cannot pass for it by reusing its address.
  EXPECT_NE(again, first_object);
  // The product works on the very tree cached for 701, which is how the scene is rebuilt without
  // reading its description again.
  EXPECT_EQ(SceneProductFactory<ModelProduct>::CreateProduct().Data(),
            loader.sceneObjDetailDIC.at("701").at(ArticleAssetType::Main));
  ASSERT_TRUE(RendererOf("rock01"));
  ASSERT_EQ(MaterialNames("rock01"), (std::vector<std::string>{"granite"}));
  // The name is the same but the object must be new, because the old granite was destroyed with
  // the first visit.
  EXPECT_NE(RendererOf("rock01")->sharedMaterial(), granite);
  EXPECT_TRUE(host::Alive(RendererOf("rock01")->sharedMaterial()));
  EXPECT_TRUE(RendererOf("rock01")->sharedMaterial()->GetTextureOfKind<host::Cubemap>("_Cube"));
  EXPECT_TRUE(again->GetComponent<host::MeshFilter>()->sharedMesh());
}

}  // namespace
}  // namespace orv::test
