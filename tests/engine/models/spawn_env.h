#pragma once
// The world of the spawn tests: the model tests' world with a fresh template factory manager, the
// spawns' class-wide tables reset, a registry of test models, and a synchronous bundle loader
// that serves dummy templates by path.
#include <map>
#include <memory>
#include <string>

#include "engine/foundation/common_proxy.h"
#include "engine/models/object_spawn.h"
#include "engine/models/template_factory_manager.h"
#include "host/render/mesh.h"
#include "host/render/shader.h"
#include "tests/engine/models/models_env.h"
#include "tests/support/model_world.h"

namespace orv::test {

class SpawnEnv : public ModelsEnv {
 protected:
  void SetUp() override {
    ModelsEnv::SetUp();
    TemplateFactoryManager::Reset();
    ObjectSpawn::ResetClassStateForTests();
    factories_ = TemplateFactoryManager::GetInstance();
    // The synchronous bundle loader: a dummy template per path, counted.
    CommonProxy::LoadScenodeFromBundleFun = [this](const std::string& path) {
      ++sync_loads_[path];
      auto it = dummies_.find(path);
      return it == dummies_.end() ? nullptr : it->second;
    };
  }
  void TearDown() override {
    ObjectSpawn::ResetClassStateForTests();
    TemplateFactoryManager::Reset();
    ModelsEnv::TearDown();
  }

  std::shared_ptr<TestSpawn> Model(int id, EntityType type, bool dummy = false) {
    auto spawn = std::make_shared<TestSpawn>(id, 500 + id, type, dummy);
    models_.spawns[id] = spawn;
    return spawn;
  }
  // A dummy template holding a mesh renderer with its own material.
  std::shared_ptr<host::Material> AddDummy(const std::string& path) {
    auto obj = host::SceneObject::CreateTemplate(path);
    auto material = host::Material::Create(host::Shader::Create("Dummy"), path + "_mat");
    obj->AddComponent<host::MeshRenderer>()->SetSharedMaterial(material);
    dummies_[path] = obj;
    return material;
  }

  // Writes a bundle served under a resource path (as a spawn builds it, before lower-casing).
  void ServeBundle(const std::string& path, const std::vector<host::BundleAssetSource>& assets) {
    std::string error;
    const std::string file =
        dir_.str() + "/served_" + std::to_string(source_->files.size()) + ".assetpk";
    ASSERT_TRUE(host::WriteBundle(file, assets, &error)) << error;
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    source_->files[lower] = file;
  }
  // Frames until the batch manager has nothing pending.
  void SettleBatches() {
    for (int i = 0; i < 10; ++i) StepBundleWorld();
  }

  TemplateFactoryManager* factories_ = nullptr;
  test::TestModels models_;
  std::map<std::string, std::shared_ptr<host::SceneObject>> dummies_;
  std::map<std::string, int> sync_loads_;
};

}  // namespace orv::test
