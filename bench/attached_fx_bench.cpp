// The attached effects' per-frame step: AttachedFX.Update over 2,000 started records in mode
// FollowNoRotation (each writes its effect's world position from the model's), against a plain
// loop writing the same 2,000 transforms; checked: every effect sits at the model plus its
// offset after the frame.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/effects/attached_fx.h"
#include "engine/effects/c_attached_fx_manager.h"
#include "engine/effects/fx_manager.h"
#include "engine/models/model_data.h"
#include "engine/platform/hard_ware_quality.h"
#include "host/loop/host.h"
#include "host/physics/world_component_types.h"

namespace {

using orv::host::SceneObject;
using orv::host::Vector3;

const int kRecords = orv::bench::SizeOr(2000, 20);
const std::string kName = "fx/bench/aura";

struct World {
  std::shared_ptr<orv::ModelData> model;
  std::vector<std::shared_ptr<orv::AttachedFX>> records;
};

// Builds the scene the timed loop needs: a model and up to kRecords started records following it.
// The resets come first so nothing from an earlier benchmark in the same process is carried over.
World Make() {
  orv::host::Host::Reset();
  orv::host::RegisterWorldComponentTypes();
  orv::HardWareQuality::Reset();
  orv::FxManager::Reset();
  orv::CAttachedFxManager::DestroyInstance();
  auto& fx = *orv::FxManager::GetInstance();
  auto tmpl = SceneObject::Create(kName);
  auto part = SceneObject::Create("p");
  part->transform()->SetParent(tmpl->transform(), false);
  part->AddComponent<orv::host::ParticleSystem>();
  // The template object was created under kName, the same string info.PSName asks for below.
  fx.AddTemplate(tmpl, orv::FxManager::EffectDecodeLevel::end, 0, false);
  World w;
  w.model = std::make_shared<orv::ModelData>();
  w.model->InstallObject(SceneObject::Create("model"));
  orv::AttachFxBuildInfo info;
  info.PSName = kName;
  info.ForceCreate = true;
  info.HideFxStrategy = orv::FxHideStrategy::NotHide;
  // The offset of one unit up is where the y of 1 in the final position check comes from; change
  // both together.
  info.StickMode->Set(orv::TStickMode::FollowNoRotation, "", Vector3(0, 1, 0));
  for (int i = 0; i < kRecords; ++i) {
    auto r = orv::CAttachedFxManager::Instance().CreateAttachedFx();
    // A record whose Create fails is dropped here, so the size comparison after the timed loop
    // notices it: 1,999 records instead of 2,000 fails.
    if (r->Create(w.model, info)) w.records.push_back(r);
  }
  // One host frame and one Update run before timing, so the cost of starting the effects stays out
  // of the measured loop.
  orv::host::Host::Frame(0.033);
  for (auto& r : w.records) r->Update();  // started
  return w;
}

void BM_AttachedFxUpdate(benchmark::State& state) {
  World w = Make();
  float x = 0;
  for (auto _ : state) {
    // The model moves one unit before each pass, so every pass has a new position to write. After
    // three passes x is 3 and each effect must be at (3, 1, 0).
    w.model->SetPosition(Vector3(x += 1, 0, 0));
    for (auto& r : w.records) r->Update();
  }
  // The count is tested first because the loop below would accept an empty list.
  bool ok = static_cast<int>(w.records.size()) == kRecords;
  for (auto& r : w.records)
    ok = ok && r->mIsPlaying && r->FX->GetTransform()->position() == Vector3(x, 1, 0);
  orv::bench::Check(state, ok, "an effect does not follow its model");
  // w lives until the function returns, so without this it would still hold the records while the
  // managers and the host are torn down.
  w.records.clear();
  orv::CAttachedFxManager::DestroyInstance();
  orv::FxManager::Reset();
  orv::host::Host::Reset();
}
BENCHMARK(BM_AttachedFxUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlainTransformWrites(benchmark::State& state) {
  orv::host::Host::Reset();
  auto root = SceneObject::Create("root");
  std::vector<std::shared_ptr<orv::host::Transform>> ts;
  // Holds a reference to each object, so its lifetime does not rest on the transform pointers
  // alone.
  std::vector<std::shared_ptr<SceneObject>> keep;
  for (int i = 0; i < kRecords; ++i) {
    auto o = SceneObject::Create("fx");
    o->transform()->SetParent(root->transform(), false);
    ts.push_back(o->transform());
    keep.push_back(o);
  }
  Vector3 model;
  const Vector3 offset(0, 1, 0);
  for (auto _ : state) {
    model.x += 1;
    for (auto& t : ts) t->SetPosition(model + offset);
  }
  bool ok = true;
  // The expected value is built by the same addition as in the timed loop, so both sides round
  // alike.
  for (auto& t : ts) ok = ok && t->position() == model + offset;
  orv::bench::Check(state, ok, "a transform was not written");
  orv::host::Host::Reset();
}
BENCHMARK(BM_PlainTransformWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
