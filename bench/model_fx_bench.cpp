// The models' per-frame effect step: UpdateAttachedFX over 1,000 models carrying three started
// effects each (one per list: current animation, static, play-once; all in FollowNoRotation, so
// each writes its effect's world position from its model's), against a plain loop calling the
// same AttachedFX.Update over the same 3,000 records; checked: every effect sits at its model
// plus its offset after the frame, and no record left its list.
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

const int kModels = orv::bench::SizeOr(1000, 10);
const std::string kName = "fx/bench/aura";
// Followed writes this offset into its expected position as a literal y of 1, so the two have to
// change together.
const Vector3 kOffset(0, 1, 0);

// The records vector keeps what AttachFx returned alive on its own, so a record that fell out of
// its model's list would still be found here. That is why Followed checks the list sizes as well
// as the records.
struct World {
  std::vector<std::shared_ptr<orv::ModelData>> models;
  std::vector<std::shared_ptr<orv::AttachedFX>> records;
};

World Make() {
  orv::host::Host::Reset();
  orv::host::RegisterWorldComponentTypes();
  orv::HardWareQuality::Reset();
  orv::FxManager::Reset();
  orv::CAttachedFxManager::DestroyInstance();
  auto tmpl = SceneObject::Create(kName);
  auto part = SceneObject::Create("p");
  part->transform()->SetParent(tmpl->transform(), false);
  part->AddComponent<orv::host::ParticleSystem>();
  orv::FxManager::GetInstance()->AddTemplate(tmpl, orv::FxManager::EffectDecodeLevel::end, 0,
                                             false);
  World w;
  for (int i = 0; i < kModels; ++i) {
    auto m = std::make_shared<orv::ModelData>();
    m->InstallObject(SceneObject::Create("model"));
    for (auto type : {orv::TAttachedFxType::AnimFx, orv::TAttachedFxType::StaticFx,
                      orv::TAttachedFxType::PlayOnceFx}) {
      auto info = std::make_shared<orv::AttachFxBuildInfo>();
      info->PSName = kName;
      info->FxType = type;
      info->ForceCreate = true;
      info->HideFxStrategy = orv::FxHideStrategy::NotHide;
      info->StickMode->Set(orv::TStickMode::FollowNoRotation, "", kOffset);
      // An effect that yields no record is skipped here without a word; the total then falls short
      // of 3 * kModels and Followed fails the run.
      if (auto r = m->AttachFx(info)) w.records.push_back(r);
    }
    w.models.push_back(m);
  }
  // One frame and one update are spent before the timing starts, so the measured loops meet
  // effects that are already running; Followed insists on mIsPlaying.
  orv::host::Host::Frame(0.033);
  for (auto& m : w.models) m->UpdateAttachedFX();  // started
  return w;
}

void MoveAll(World& w, float x) {
  for (auto& m : w.models) m->SetPosition(Vector3(x, 0, 0));
}

// Called once after the last iteration, so it judges the final frame: after five iterations x is 5
// and each effect must be at (5, 1, 0). The size test comes first because a short records vector
// would otherwise pass the loop below.
bool Followed(const World& w, float x) {
  bool ok = static_cast<int>(w.records.size()) == 3 * kModels;
  for (const auto& m : w.models) {
    ok = ok && m->GetCurrentAnimList().size() == 1 && m->GetStaticFxList().size() == 1 &&
         m->GetPlayOnceFxList().size() == 1;
  }
  for (const auto& r : w.records)
    ok = ok && r->mIsPlaying && r->FX->GetTransform()->position() == Vector3(x, 1, 0);
  return ok;
}

// Effects are detached while the effect managers still exist, and the models and records are
// dropped before those managers are reset.
void TearDown(World& w) {
  for (auto& m : w.models) m->RemoveAllAttachedFX();
  w = World();
  orv::CAttachedFxManager::DestroyInstance();
  orv::FxManager::Reset();
  orv::host::Host::Reset();
}

void BM_ModelsUpdateAttachedFX(benchmark::State& state) {
  World w = Make();
  float x = 0;
  for (auto _ : state) {
    // A new x each iteration makes an effect that missed its update visible, as it would lag
    // behind. The move is timed in both benchmarks, so it adds the same cost to each.
    MoveAll(w, x += 1);
    for (auto& m : w.models) m->UpdateAttachedFX();
  }
  orv::bench::Check(state, Followed(w, x), "an effect does not follow its model");
  TearDown(w);
}
BENCHMARK(BM_ModelsUpdateAttachedFX)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopOverRecords(benchmark::State& state) {
  World w = Make();
  float x = 0;
  for (auto _ : state) {
    MoveAll(w, x += 1);
    // Goes straight to the records, leaving out the walk through each model's three lists; the gap
    // between the two results is the cost of that walk.
    for (auto& r : w.records) r->Update();
  }
  orv::bench::Check(state, Followed(w, x), "an effect does not follow its model");
  TearDown(w);
}
BENCHMARK(BM_PlainLoopOverRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
