/*
 * Follows a material description from JSON text to a filled material. ReadMaterialDates parses it,
 * AnalysisMaterial puts its vectors and numbers on a material, and RefreshMaterialTByLoader puts
 * on the textures, from a scene table or a bundle loader. Descriptions can also be kept in named
 * pools, which must be filled before a lookup finds anything. The fixture's shader declares
 * defaults, so an attribute that was skipped shows as a default still in place.
 */
#include "engine/models/material_manager.h"

#include "engine/foundation/json_helper.h"
#include "host/assets/asset_types.h"
#include "host/render/cubemap.h"
#include "tests/engine/models/models_env.h"

namespace orv::test {
namespace {

using host::Color;
using host::Vector2;
using host::Vector4;

class MaterialManagerTest : public ModelsEnv {
 protected:
  void SetUp() override {
    ModelsEnv::SetUp();
    shader_ = host::Shader::Create("Test/Model");
    // White here and 0.5 for _Cutoff are what a test reads back when an attribute was not applied.
    shader_->DeclareProperty({"_Color", host::ShaderPropertyType::Color, {1, 1, 1, 1}});
    shader_->DeclareProperty({"_Cutoff", host::ShaderPropertyType::Range, {0.5f, 0, 0, 0}});
  }
  std::shared_ptr<host::Material> Apply(const std::string& attributes, bool* ok = nullptr,
                                        std::string* why = nullptr) {
    // Wraps the attributes in a whole description and applies it to a new material, so nothing
    // carries over between calls. The text must parse; whether applying worked goes to ok, and the
    // reason for a failure to why.
    auto d = ReadMaterialDates(R"({"shader": "Test/Model", "materialAttributes": [)" + attributes +
                               "]}");
    EXPECT_TRUE(d) << attributes;
    auto m = host::Material::Create(shader_);
    const bool applied = MaterialManager::AnalysisMaterial(d.get(), m.get(), why);
    if (ok != nullptr) *ok = applied;
    return m;
  }
  std::shared_ptr<host::Shader> shader_;
};

// Writes one member without outer braces, so that a caller can join it with a texture part in the
// same entry. The type numbers used here are 0 colour, 1 vector, 2 float, 3 range and 4 texture.
std::string Vec(const char* prop, int type, const char* xyzw) {
  return std::string(R"("attribute": {"Item1": ")") + prop + R"(", "Item2": )" +
         std::to_string(type) + R"(, "Item3": )" + xyzw + "}";
}
std::string Num(const char* prop, int type, const char* value) {
  return std::string(R"("attributeFloat": {"Item1": ")") + prop + R"(", "Item2": )" +
         std::to_string(type) + R"(, "Item3": )" + value + "}";
}
// The type is fixed at 4. The tiling and offset are not part of this member; they come from a
// vector part of type 4 beside it.
std::string Tex(const char* prop, const char* texture) {
  return std::string(R"("attributeTex": {"Item1": ")") + prop +
         R"(", "Item2": 4, "Item3": {"textureName": ")" + texture + R"("}})";
}
// Red, green and blue differ, so channels that were swapped would show.
constexpr const char* kQuarter = R"({"x": 1, "y": 0.5, "z": 0.25, "w": 1})";

TEST_F(MaterialManagerTest, AttributesSetTheirPropertiesByTypeAndMismatchesAreSkipped) {
  struct Case {
    const char* name;
    std::string attributes;
    std::function<void(const host::Material&)> check;
  };
  // A vector part counts with type 0, 1 or 4 and a float part with 2 or 3. Other pairings are
  // passed over and the property keeps its earlier value.
  const Case cases[] = {
      {"colour", "{" + Vec("_Color", 0, kQuarter) + "}",
       [](const host::Material& m) { EXPECT_EQ(m.GetColor("_Color"), Color(1, 0.5f, 0.25f, 1)); }},
      {"vector", "{" + Vec("_Wind", 1, kQuarter) + "}",
       [](const host::Material& m) {
         EXPECT_EQ(m.GetVector("_Wind"), Vector4(1, 0.5f, 0.25f, 1));
         // Vectors and colours are stored apart, so setting one leaves the other at zero.
         EXPECT_EQ(m.GetColor("_Wind"), Color(0, 0, 0, 0));
       }},
      {"a tiling without its texture part", "{" + Vec("_MainTex", 4, kQuarter) + "}",
       [](const host::Material& m) {
         // Tiling applies only when the same entry also has a texture part; alone it changes
         // neither the scale nor a vector of that name.
         EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(1, 1));
         EXPECT_EQ(m.GetVector("_MainTex"), Vector4());
       }},
      {"texture tiling and offset",
       "{" + Tex("_MainTex", "hero") + ", " +
           Vec("_MainTex", 4, R"({"x": 2, "y": 2, "z": 0.5, "w": 0})") + "}",
       [](const host::Material& m) {
         // x and y are the scale, z and w the offset.
         EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(2, 2));
         EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vector2(0.5f, 0));
         // This step sets tiling and offset only; the texture itself comes from
         // RefreshMaterialTByLoader.
         EXPECT_FALSE(m.GetAnyTexture(host::Shader::PropertyToID("_MainTex")));
       }},
      {"range", "{" + Num("_Cutoff", 3, "0.3") + "}",
       [](const host::Material& m) { EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.3f); }},
      {"float", "{" + Num("_Cutoff", 2, "0.3") + "}",
       [](const host::Material& m) { EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.3f); }},
      {"a float of type vector", "{" + Num("_Cutoff", 1, "0.3") + "}",
       [](const host::Material& m) { EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.5f); }},
      {"a float of type colour", "{" + Num("_Cutoff", 0, "0.3") + "}",
       [](const host::Material& m) { EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.5f); }},
      {"a vector of type float", "{" + Vec("_Color", 2, kQuarter) + "}",
       [](const host::Material& m) { EXPECT_EQ(m.GetColor("_Color"), Color(1, 1, 1, 1)); }},
      {"no attribute: the shader's defaults", "",
       [](const host::Material& m) {
         EXPECT_EQ(m.GetColor("_Color"), Color(1, 1, 1, 1));
         EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.5f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    auto m = Apply(c.attributes, &ok);
    // A mismatch that is skipped does not count as a failure.
    EXPECT_TRUE(ok);
    c.check(*m);
  }
}

TEST_F(MaterialManagerTest, ATexturePartWithoutItsVectorPartFailsAsAValue) {
  bool ok = true;
  std::string why;
  // The faulty entry stands between two good ones, to show that entries are applied in order and
  // that the first failure stops the rest.
  auto m = Apply("{" + Num("_Cutoff", 3, "0.3") + "}, {" + Tex("_MainTex", "hero") + "}, {" +
                     Vec("_Color", 0, kQuarter) + "}",
                 &ok, &why);
  EXPECT_FALSE(ok);
  // The message names the property, so the faulty entry can be found in the data.
  EXPECT_NE(why.find("_MainTex"), std::string::npos) << why;
  // What came before is applied, what came after is not.
  EXPECT_FLOAT_EQ(m->GetFloat("_Cutoff"), 0.3f);
  EXPECT_EQ(m->GetColor("_Color"), Color(1, 1, 1, 1));
  // Nothing to apply is no failure.
  EXPECT_TRUE(MaterialManager::AnalysisMaterial(nullptr, m.get()));
  // With no attributes the material is never touched, so even a null one is accepted.
  EXPECT_TRUE(MaterialManager::AnalysisMaterial(ReadMaterialDates("{}").get(), nullptr));
}

TEST_F(MaterialManagerTest, ReadingMatchesMembersByNameAndKeepsDefaults) {
  auto d = ReadMaterialDates(R"({"materialAttributes": [
      {"attributeTex": {"Item1": "_MainTex", "Item3": {"textureName": "hero_body",
          "bundleDir": 7, "x": "wide", "y": 16, "texData": {"any": ["thing"]}}},
       "attribute": {"Item1": "_MainTex", "Item2": 4, "Item3": {"x": 3}},
       "attributeFloat": null, "unknown": 1},
      null]})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->shader, "");
  // The null entry is kept as an empty attribute, so positions in the list match those in the
  // text.
  ASSERT_EQ(d->materialAttributes.size(), 2u);
  const auto& a = d->materialAttributes[0];
  ASSERT_TRUE(a.attributeTex && a.attribute);
  EXPECT_FALSE(a.attributeFloat);
  EXPECT_EQ(a.attributeTex->Item2, MaterialAttributeType::Color);  // left out: 0
  EXPECT_EQ(a.attributeTex->Item3.textureName, "hero_body");
  EXPECT_EQ(a.attributeTex->Item3.bundleDir, "");  // not a string: ignored
  // "wide" is not a number, so x keeps its default while y beside it is still read. Texture
  // members are lenient in this way.
  EXPECT_EQ(a.attributeTex->Item3.x, 0);
  EXPECT_EQ(a.attributeTex->Item3.y, 16);
  EXPECT_DOUBLE_EQ(a.attribute->Item3.x, 3);
  EXPECT_DOUBLE_EQ(a.attribute->Item3.w, 0);
  EXPECT_FALSE(d->materialAttributes[1].attribute);

  // The members that matter must have their types.
  for (const char* bad :
       {R"({"shader": 5})", R"({"materialAttributes": {}})",
        R"({"materialAttributes": [{"attribute": {"Item2": 1.5}}]})",
        R"({"materialAttributes": [{"attribute": {"Item3": {"x": "1"}}}]})", R"([])", "not json"}) {
    SCOPED_TRACE(bad);
    // Here one wrong member rejects the whole description, however deep it sits: a type of 1.5, or
    // an x given as text. A root that is not an object, or text that is not JSON, gives null as
    // well.
    EXPECT_FALSE(ReadMaterialDates(bad));
  }

  auto deps = JsonHelper::ToObject<ModelMatDependencies>(
      R"({"name": "hero", "dependencies": {"body": "body_mat"}})");
  ASSERT_TRUE(deps);
  EXPECT_EQ(deps->dependencies.at("body"), "body_mat");
  MaterialVector v = MaterialVector::V4ToOffsets({1, 2, 3, 4});
  v.Set(5, 6);
  // Set replaces only the first two values, so (1, 2, 3, 4) becomes (5, 6, 3, 4).
  EXPECT_EQ(DoubleVector::OffsetsToV4(v), Vector4(5, 6, 3, 4));
}

TEST_F(MaterialManagerTest, PoolsFillFromTextAssetsUntilTheFirstOtherAsset) {
  // The order matters: reading stops at the texture, so the text after it never reaches the pool.
  auto loader =
      LoadBundle("mats", {{"hero_body", "text", "a.json", Bytes(R"({"shader": "Test/Model"})")},
                          {"broken", "text", "b.json", Bytes("{oops")},
                          {"icon", "texture", "c.png", Png(2, 2, 1, 2, 3)},
                          {"late", "text", "d.json", Bytes(R"({"shader": "Late"})")}});
  ASSERT_TRUE(loader);
  auto& mm = MaterialManager::Instance();
  EXPECT_FALSE(mm.Check("scene"));
  // False because a non-text asset ended the fill, yet the pool exists and keeps what was read
  // before it.
  EXPECT_FALSE(mm.CacheMaterialData("scene", *loader));
  EXPECT_TRUE(mm.Check("scene"));
  auto body = mm.GetMaterialDataByOutRefPool("scene", "hero_body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->shader, "Test/Model");
  // Text that does not parse is logged and passed over; it does not end the fill.
  EXPECT_EQ(Logged("Data is Faild!! broken"), 1);
  EXPECT_FALSE(mm.GetMaterialDataByOutRefPool("scene", "late"));
  EXPECT_EQ(Logged("No has late in scene"), 1);
  EXPECT_FALSE(mm.GetMaterialDataByOutRefPool("nowhere", "hero_body"));
  // A missing pool returns null without a message, while a missing name in an existing pool is
  // logged.
  EXPECT_EQ(Logged("No has hero_body in nowhere"), 0);

  // A refill replaces the pool; descriptions already handed out stay valid.
  auto texts = LoadBundle("texts", {{"other", "text", "o.json", Bytes(R"({"shader": "S2"})")}});
  EXPECT_TRUE(mm.CacheMaterialData("scene", *texts));
  EXPECT_FALSE(mm.GetMaterialDataByOutRefPool("scene", "hero_body"));
  EXPECT_EQ(body->shader, "Test/Model");

  mm.InitMaterialDataByInPool("own", ReadMaterialDates(R"({"shader": "Water"})"));
  // This path files the description under its shader name, as no asset name is given.
  ASSERT_TRUE(mm.GetMaterialDataByOutRefPool("own", "Water"));
}

TEST_F(MaterialManagerTest, TexturesComeFromTheSceneTableOrTheLoaderWithCubeMaps) {
  auto loader = LoadBundle("tex", {{"sky_CUBEMAP", "texture", "sky.png", Png(2, 2, 10, 20, 30)},
                                   {"body", "texture", "body.png", Png(4, 2, 200, 0, 0)},
                                   {"detail", "texture", "detail.png", Png(1, 1, 0, 0, 0)},
                                   {"note", "text", "note.txt", Bytes("hi")}});
  ASSERT_TRUE(loader);
  // None of the texture entries has a vector part, which AnalysisMaterial would refuse; the
  // texture step does not need one.
  auto d = ReadMaterialDates(std::string(R"({"materialAttributes": [{)") +
                             Tex("_Cube", "sky_CUBEMAP") + "}, {" + Tex("_MainTex", "body") +
                             "}, {" + Tex("_Detail", "detail") + "}, {" + Tex("_Note", "note") +
                             "}, {" + Vec("_Color", 0, kQuarter) + "}]}");
  ASSERT_TRUE(d);
  // The bundle holds a texture called detail too, so the check on _Detail shows that the scene
  // table is asked first.
  auto scene_detail = host::Texture2D::Create(8, 8, host::TextureFormat::RGBA32, false, "detail");
  const MaterialManager::TextureTable table{{"detail", scene_detail}};
  auto m = host::Material::Create(shader_);
  MaterialManager::RefreshMaterialTByLoader(d.get(), loader.get(), m.get(), &table);

  // The _CUBEMAP ending makes the loader's flat texture into a cube map instead of setting it as
  // it is.
  auto cube = m->GetTextureOfKind<host::Cubemap>("_Cube");
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->width(), 2);
  EXPECT_EQ(cube->format(), host::TextureFormat::RGBA32);
  EXPECT_FALSE(cube->mipmap());
  // All six faces are written first and uploaded with a single apply.
  EXPECT_EQ(cube->applyCount(), 1);
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    const auto face = cube->GetPixels(static_cast<host::CubemapFace>(f));
    // Every face is a full copy of the same 2 x 2 source, so four pixels each.
    ASSERT_EQ(face.size(), 4u);
    for (const auto& p : face) EXPECT_EQ(p, host::Color32(10, 20, 30, 255));
  }
  EXPECT_EQ(m->GetTexture("_MainTex"), loader->Load("body"));
  EXPECT_EQ(m->GetTexture("_Detail"), scene_detail);
  EXPECT_FALSE(table.contains("body"));
  // The asset exists but is text, so it yields no texture. The property stays empty and the two
  // messages name the asset.
  EXPECT_FALSE(m->GetAnyTexture(host::Shader::PropertyToID("_Note")));
  EXPECT_EQ(Logged("no find !! please check : " + loader->url() + "  __  note"), 1);
  EXPECT_EQ(Logged("load fail!! note"), 1);
}

TEST_F(MaterialManagerTest, ACubeMapOfANonSquareTextureIsLoggedNotBroken) {
  auto tex = host::Texture2D::Create(4, 2, host::TextureFormat::RGBA32, false, "wide_CUBEMAP");
  // Every byte is 9, so a face that was even partly filled would not read as zero.
  tex->SetPixels(4, 2, std::vector<uint8_t>(4 * 2 * 4, 9));
  auto cube = MaterialManager::MakeCubemap(*tex);
  ASSERT_TRUE(cube);
  // The side is the texture's width. A face then needs 4 x 4 = 16 pixels and the source has only
  // 8, so the faces stay empty, but a cube map is still returned.
  EXPECT_EQ(cube->width(), 4);
  EXPECT_EQ(cube->GetPixel(host::CubemapFace::PositiveX, 0, 0), host::Color32(0, 0, 0, 0));
  // Logged once for the whole cube map, not once for each face.
  EXPECT_EQ(Logged("cube map wide_CUBEMAP"), 1);
}

}  // namespace
}  // namespace orv::test
