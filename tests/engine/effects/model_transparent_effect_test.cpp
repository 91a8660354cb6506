#include "engine/effects/model_transparent_effect.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/effects/model_effect_manager.h"
#include "engine/resources/shader_manager.h"
#include "host/physics/physics.h"
#include "host/render/mesh.h"
#include "host/scene/layer_mask.h"
#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

using host::Vector3;

constexpr int kTransparentLayer = 9;

// A camera at (0, 1.5, -10) looking at a main role at the origin, and two walls that share one
// material of their own shader at alpha 0.8: "front" stands on the ray at z = -5, "side" well
// off it at x = 20.
class ModelTransparentEffectTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    host::LayerMask::SetLayerName(kTransparentLayer, "Transparent");
    static const auto shaders = [] {
      auto transparent = host::Shader::Create("K7/Scene/Etc/TransparentDiffuse2");
      ShaderManager::Instance().AddShader(transparent);
      return std::make_pair(transparent, host::Shader::Create("walls/own"));
    }();
    transparent_ = shaders.first;
    own_ = shaders.second;
    shared_ = host::Material::Create(own_, "wall");
    shared_->SetColor("_Color", host::Color(0.2f, 0.4f, 0.6f, 0.8f));
    camera_ = host::SceneObject::Create("camera");
    camera_->transform()->SetPosition(Vector3(0, 1.5f, -10));
    role_ = host::SceneObject::Create("role");
    front_ = Wall("front", Vector3(0, 1.5f, -5), shared_);
    side_ = Wall("side", Vector3(20, 1.5f, -5), shared_);
  }
  void TearDown() override {
    host::LayerMask::ResetNames();
    FxEnv::TearDown();
  }
  std::shared_ptr<host::SceneObject> Wall(const std::string& name, const Vector3& at,
                                          const std::shared_ptr<host::Material>& material,
                                          int layer = kTransparentLayer) {
    auto go = host::SceneObject::Create(name);
    go->transform()->SetPosition(at);
    go->SetLayer(layer);
    go->AddComponent<host::BoxCollider>()->SetSize(Vector3(4, 4, 1));
    go->AddComponent<host::MeshRenderer>()->SetSharedMaterial(material);
    return go;
  }
  static std::shared_ptr<host::Material> Look(const std::shared_ptr<host::SceneObject>& go) {
    return go->GetComponent<host::Renderer>()->sharedMaterial();
  }
  std::shared_ptr<ModelTransparentEffect> Scan() {
    ModelEffectManager::Instance().StartRayScan(camera_, role_);
    return ModelEffectManager::Instance()._modelTransparentEffect;
  }

  std::shared_ptr<host::Shader> transparent_, own_;
  std::shared_ptr<host::Material> shared_;
  std::shared_ptr<host::SceneObject> camera_, role_, front_, side_;
};

// The scan once kept the ray of its first frame, changed the material every wall shares and put
// a fixed shader back: the wall must follow the moving role, alone, and get its own look back.
TEST_F(ModelTransparentEffectTest, AWallSeesThroughWhileOnTheRayAndGetsItsOwnLookBack) {
  auto scan = Scan();
  ASSERT_TRUE(scan);
  Frame();
  ASSERT_EQ(scan->_effectList.size(), 1u);
  EXPECT_EQ(scan->_effectList[0], front_);
  auto look = Look(front_);
  EXPECT_NE(look, shared_);  // its own copy
  EXPECT_EQ(look->shader(), transparent_);
  EXPECT_EQ(look->GetColor("_Color"), host::Color(0.2f, 0.4f, 0.6f, 0.3f));
  EXPECT_EQ(Look(side_), shared_);
  EXPECT_EQ(shared_->shader(), own_);
  EXPECT_FLOAT_EQ(shared_->GetColor("_Color").a, 0.8f);

  Frame();  // still hit: still see-through, its own look still remembered
  EXPECT_EQ(Look(front_)->shader(), transparent_);

  role_->transform()->SetPosition(Vector3(30, 0, 0));  // the ray now passes the wall
  Frame();
  EXPECT_TRUE(scan->_effectList.empty());
  EXPECT_EQ(Look(front_)->shader(), own_);
  EXPECT_EQ(Look(front_)->GetColor("_Color"), host::Color(0.2f, 0.4f, 0.6f, 0.8f));
}

TEST_F(ModelTransparentEffectTest, LeavesOtherLayersAndMaterialsWithoutColourAlone) {
  host::Object::DestroyImmediate(front_);
  auto plain = host::Material::Create(own_, "plain");
  auto noColour = Wall("no colour", Vector3(0, 1.5f, -4), plain);
  auto otherLayer = Wall("other layer", Vector3(0, 1.5f, -6), shared_, 0);
  auto scan = Scan();
  Frame();
  ASSERT_EQ(scan->_effectList.size(), 1u);  // hit, but nothing to change
  EXPECT_EQ(Look(noColour), plain);
  EXPECT_EQ(plain->shader(), own_);
  EXPECT_EQ(Look(otherLayer), shared_);
}

TEST_F(ModelTransparentEffectTest, ACameraKeepsOneScanner) {
  ModelEffectManager::Instance().StartRayScan(nullptr, role_);
  EXPECT_TRUE(camera_->GetComponents<ModelTransparentEffect>().empty());
  auto first = Scan();
  auto other = host::SceneObject::Create("other role");
  ModelEffectManager::Instance().StartRayScan(camera_, other);
  EXPECT_EQ(camera_->GetComponents<ModelTransparentEffect>().size(), 1u);
  EXPECT_EQ(ModelEffectManager::Instance()._modelTransparentEffect, first);
  EXPECT_EQ(first->_mainRole, other);
}

}  // namespace
}  // namespace orv
