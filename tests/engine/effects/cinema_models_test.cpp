// The cinematic model behaviours: the intensity blink and the alpha fade on the materials of a
// character's named parts.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/cinema_blink_object.h"
#include "engine/effects/cinema_fade_out_object.h"
#include "host/render/shader.h"
#include "host/render/skinned_mesh_renderer.h"
#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

using Obj = std::shared_ptr<host::SceneObject>;
using MaterialPtr = std::shared_ptr<host::Material>;

class CinemaModelsTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    skin_ = host::Shader::Create("Test/CinemaSkin");
    skin_->DeclareProperty({"_intensity", host::ShaderPropertyType::Float, {1, 0, 0, 0}});
    skin_->DeclareProperty({"_Color", host::ShaderPropertyType::Color, {1, 1, 1, 1}});
  }
  // A character named `name` with one skinned part per entry of `parts`, one material each.
  Obj Character(const std::string& name, const std::vector<std::string>& parts) {
    auto root = host::SceneObject::Create(name);
    for (const auto& p : parts) {
      auto part = host::SceneObject::Create(p);
      part->transform()->SetParent(root->transform(), false);
      auto material = host::Material::Create(skin_, name + "/" + p);
      part->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMaterials({material});
      materials_[p] = material;
    }
    return root;
  }
  std::shared_ptr<host::Shader> skin_;
  std::map<std::string, MaterialPtr> materials_;
};

TEST_F(CinemaModelsTest, TheBlinkRisesAlongTheSineAndEndsBackAtOne) {
  // No child of the character's own name: the parts "b", "s" and "t" (here "b" and "s").
  auto hero = Character("hero", {"b", "s", "x"});
  auto blink = hero->AddComponent<CinemaBlinkObject>();
  blink->SetArg(0.375f, 5);
  blink->SetEnable(true);
  const float dt = 0.125f;  // exact in binary: the end falls on the third frame
  Frame(dt);
  ASSERT_EQ(blink->materials.size(), 2u) << "the parts b and s only";
  EXPECT_FLOAT_EQ(materials_["b"]->GetFloat("_intensity"), 1);  // sin(0)
  Frame(dt);
  EXPECT_FLOAT_EQ(materials_["s"]->GetFloat("_intensity"), 1 + 4 * std::sin(dt));
  EXPECT_TRUE(blink->enabled());
  Frame(dt);
  EXPECT_FALSE(blink->enabled()) << "the duration is over";
  for (const char* p : {"b", "s"}) EXPECT_FLOAT_EQ(materials_[p]->GetFloat("_intensity"), 1) << p;
  EXPECT_FLOAT_EQ(materials_["x"]->GetFloat("_intensity"), 1);

  // A child of its own name takes precedence; a material without "_intensity" refuses to blink.
  auto plain = host::Material::Create(host::Shader::Create("Test/Plain"));
  auto other = Character("villain", {"villain", "b"});
  other->transform()
      ->Find("villain")
      ->gameObject()
      ->GetComponent<host::SkinnedMeshRenderer>()
      ->SetSharedMaterials({plain});
  auto refusing = other->AddComponent<CinemaBlinkObject>();
  refusing->SetEnabled(false);  // kept from blinking (a written value would count as declared)
  refusing->Start();
  ASSERT_EQ(refusing->materials, std::vector<MaterialPtr>{plain});
  refusing->SetEnable(true);
  EXPECT_FALSE(refusing->enabled());
}

TEST_F(CinemaModelsTest, TheBlinkReadsItsTemplateData) {
  auto hero = Character("hero", {"b"});
  auto blink = hero->AddComponent<CinemaBlinkObject>();
  EXPECT_TRUE(blink->OnMessage("OnDeserialize", R"({"duration": 1.5, "toIntensity": 3})"));
  EXPECT_FLOAT_EQ(blink->duration, 1.5f);
  EXPECT_FLOAT_EQ(blink->toIntensity, 3);
  EXPECT_FALSE(blink->OnMessage("Other", "{}"));
}

TEST_F(CinemaModelsTest, TheFadeMovesAlphaLinearlyWithTheTransparentShaderThenStops) {
  auto transparent = host::Shader::Create("K7/Character/Unlit/Transparent");
  auto hero = Character("hero", {"hero"});
  auto fade = hero->AddComponent<CinemaFadeOutObject>();
  fade->mOriginalColor = host::Color(0.5f, 0.25f, 1, 1);
  fade->SetArg(1, 0, 0.5f);
  EXPECT_TRUE(fade->mOpened);
  const MaterialPtr& m = materials_["hero"];
  auto alpha = [&] { return m->GetColor("_Color").a; };
  Frame(0.125);  // start: the shader and the first alpha, then the first step
  EXPECT_EQ(m->shader(), transparent);
  EXPECT_FLOAT_EQ(alpha(), 0.75f);
  EXPECT_FLOAT_EQ(m->GetColor("_Color").g, 0.25f) << "the original colour's rgb";
  Frame(0.125);
  EXPECT_FLOAT_EQ(alpha(), 0.5f);
  Frame(0.125);
  EXPECT_FLOAT_EQ(alpha(), 0.25f);
  Frame(0.125);
  EXPECT_FALSE(fade->enabled());
  EXPECT_FALSE(fade->mOpened);
  EXPECT_FLOAT_EQ(alpha(), 0.25f) << "the last step writes nothing";

  // Asked again: it starts over from its new beginning.
  fade->SetArg(0, 1, 0.5f);
  EXPECT_TRUE(fade->enabled());
  Frame(0.125);
  EXPECT_FLOAT_EQ(alpha(), 0.25f);

  EXPECT_TRUE(fade->OnMessage("OnDeserialize", R"({"mBeginAlpha": 0.2, "mEndAlpha": 0.8,
                                                   "mDuration": 4})"));
  EXPECT_FLOAT_EQ(fade->mBeginAlpha, 0.2f);
  EXPECT_FLOAT_EQ(fade->mEndAlpha, 0.8f);
  EXPECT_FLOAT_EQ(fade->mDuration, 4);
}

}  // namespace
}  // namespace orv
