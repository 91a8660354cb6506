// The intensity blink's per-frame step: BlinkObject.Update on 500 models (each computes its blend
// and writes "_intensity" on its model's per-model material copy), against a plain loop writing
// "_intensity" on 500 materials. The clock stands still, so every blink keeps writing its own
// value; checked: each model's copy holds 1 + 5 sin(its time) and the template is untouched.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/models/blink_object.h"
#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/host.h"
#include "host/render/skinned_mesh_renderer.h"

namespace {

using orv::ShaderManager;
using orv::host::Material;
using orv::host::SceneObject;

const int kModels = orv::bench::SizeOr(500, 5);

float TimeOf(int i) { return 0.2f + 0.001f * static_cast<float>(i); }

void BM_BlinkObjectUpdate(benchmark::State& state) {
  orv::host::Host::Reset();
  auto shader = orv::host::Shader::Create("Bench/Model");
  auto shared = Material::Create(shader, "body");
  shared->SetFloat(ShaderManager::IntensityId, 1);
  std::vector<std::shared_ptr<orv::ModelData>> models;
  std::vector<std::shared_ptr<orv::BlinkObject>> blinks;
  for (int i = 0; i < kModels; ++i) {
    auto obj = SceneObject::Create("model");
    obj->AddComponent<orv::host::SkinnedMeshRenderer>()->SetSharedMaterials({shared});
    auto model = std::make_shared<orv::ModelData>();
    model->InstallObject(obj);
    auto blink = obj->AddComponent<orv::BlinkObject>();
    blink->SetArg(model, 1e9f, 6);
    blink->SetEnable(true);
    blink->accuTime = TimeOf(i);
    models.push_back(model);
    blinks.push_back(blink);
  }
  orv::host::Host::Frame(0);  // started; no time passes from here on
  for (int i = 0; i < kModels; ++i) blinks[i]->accuTime = TimeOf(i);
  for (auto _ : state) {
    for (auto& b : blinks) b->Update();
  }
  bool ok = shared->GetFloat(ShaderManager::IntensityId) == 1;
  for (int i = 0; i < kModels; ++i) {
    const auto copies = models[i]->GetCurrentMaterials();
    ok = ok && copies.size() == 1 && copies.front() != shared && blinks[i]->enabled() &&
         std::abs(copies.front()->GetFloat(ShaderManager::IntensityId) -
                  (1 + 5 * std::sin(TimeOf(i)))) < 1e-5f;
  }
  orv::bench::Check(state, ok, "a blink did not write its model's copy");
  blinks.clear();
  models.clear();
  orv::host::Host::Reset();
}
BENCHMARK(BM_BlinkObjectUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlainIntensityWrites(benchmark::State& state) {
  auto shader = orv::host::Shader::Create("Bench/Model");
  std::vector<std::shared_ptr<Material>> mats;
  std::vector<float> times;
  for (int i = 0; i < kModels; ++i) {
    mats.push_back(Material::Create(shader, "body"));
    mats.back()->SetFloat(ShaderManager::IntensityId, 1);
    times.push_back(TimeOf(i));
  }
  for (auto _ : state) {
    for (int i = 0; i < kModels; ++i)
      mats[i]->SetFloat(ShaderManager::IntensityId, 1 + 5 * std::sin(times[i]));
  }
  bool ok = true;
  for (int i = 0; i < kModels; ++i)
    ok = ok && std::abs(mats[i]->GetFloat(ShaderManager::IntensityId) -
                        (1 + 5 * std::sin(TimeOf(i)))) < 1e-5f;
  orv::bench::Check(state, ok, "a material was not written");
}
BENCHMARK(BM_PlainIntensityWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
