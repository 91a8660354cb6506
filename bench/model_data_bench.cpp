// Creating and installing 1,000 models of one template key through the model manager (the
// template already in its factory, the mesh and material in the model cache: no bundle is read),
// against instantiating that template 1,000 times. Each iteration ends with the objects
// destroyed (outside the timing). The road is checked: every model got its object and its one
// success callback.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/model_bench_world.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/common_proxy.h"
#include "engine/models/mesh_holder.h"
#include "engine/models/model_data_manager.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_resource_manager.h"
#include "engine/models/object_spawn.h"
#include "engine/models/template_factory_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/loop/host.h"
#include "host/render/mesh.h"
#include "host/render/shader.h"

namespace {

const int kModels = orv::bench::SizeOr(1000, 10);

// A mesh object like a weapon's: a root with a renderer and two parts.
std::shared_ptr<orv::host::SceneObject> MeshTemplate() {
  auto root = orv::host::SceneObject::CreateTemplate("sword");
  root->AddComponent<orv::host::MeshFilter>();
  root->AddComponent<orv::host::MeshRenderer>();
  for (const char* part : {"blade", "hilt"}) {
    auto child = orv::host::SceneObject::CreateTemplate(part);
    child->AddComponent<orv::host::MeshRenderer>();
    child->transform()->SetParent(root->transform(), false);
  }
  return root;
}

void BM_CreateAndInstallModels(benchmark::State& state) {
  orv::bench::EnterModelWorld();
  auto* cache = orv::ModelResourceManager::GetInstance();
  cache->SetResCache(
      std::make_shared<orv::MeshHolder>("meshHolder", std::vector<std::string>{}, MeshTemplate()),
      orv::ModelResourceManager::ResCacheType::ObjectType, "sword", orv::EntityType::Weapon);
  cache->SetResCache(orv::host::Material::Create(orv::host::Shader::Create("K7/Default"), "sword"),
                     orv::ModelResourceManager::ResCacheType::MaterialType, "sword_mat",
                     orv::EntityType::Weapon);
  auto& manager = orv::ModelDataManager::Instance();
  auto* factories = orv::TemplateFactoryManager::GetInstance();
  auto vpi = std::make_shared<orv::VisualPropertyInfo>();
  vpi->addPartElement("sword", "sword", "sword_mat");
  int called = 0;
  auto on_created = [&called](std::shared_ptr<orv::ModelData>) { ++called; };
  std::vector<orv::ModelDataManager::ModelPtr> models;
  models.reserve(kModels);
  bool ok = true;
  for (auto _ : state) {
    called = 0;
    for (int i = 0; i < kModels; ++i)
      models.push_back(manager.CreateModelData(i, orv::EntityType::Weapon, {}, vpi, on_created));
    factories->UpdateFactory(60);  // the factory serves every waiting model
    manager.OnLateUpdate();
    state.PauseTiming();
    for (const auto& m : models) ok = ok && m->IsInstanceObjValid();
    ok = ok && called == kModels;
    for (const auto& m : models) m->Destroy(false);
    models.clear();
    state.ResumeTiming();
  }
  orv::bench::Check(state, ok, "a model went without its object or its callback");
  state.counters["models"] = kModels;
  orv::bench::LeaveModelWorld();
}
BENCHMARK(BM_CreateAndInstallModels)->Unit(benchmark::kMillisecond);

// The yardstick: the same template instantiated as many times.
void BM_InstantiateTemplate(benchmark::State& state) {
  orv::bench::EnterModelWorld();
  auto templ = MeshTemplate();
  std::vector<std::shared_ptr<orv::host::SceneObject>> copies;
  copies.reserve(kModels);
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < kModels; ++i) copies.push_back(orv::host::Object::Instantiate(templ));
    state.PauseTiming();
    for (const auto& c : copies) ok = ok && c->transform()->childCount() == 2;
    for (const auto& c : copies) orv::host::Object::DestroyImmediate(c);
    copies.clear();
    state.ResumeTiming();
  }
  orv::bench::Check(state, ok, "a copy lost its parts");
  state.counters["models"] = kModels;
  orv::bench::LeaveModelWorld();
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
