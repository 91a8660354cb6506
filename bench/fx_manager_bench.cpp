// The effect manager's hot roads:
//   - a request and an immediate take-back of an effect whose template is loaded: after the first
//     round the copy comes from the scene-object pool, against cloning and destroying the
//     template each time; checked: every request after warm-up got the pooled copy, and the
//     allocations per round are counted (the instance pool makes a new instance per rental);
//   - the particle budget (IsSystemLeisure) with 1,000 live effects of 2 systems, asked 100 times
//     (a frame of requests), against a plain sum over 1,000 counts 100 times; checked: the count
//     is 2,000 and the budget spent;
//   - the per-frame pass over 2,000 pending timed removals none of which is due, against a plain
//     walk over 2,000 times; checked: all 2,000 stay pending.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "engine/effects/effect_n_way_motion.h"
#include "engine/effects/fx_manager.h"
#include "engine/platform/hard_ware_quality.h"
#include "host/loop/host.h"
#include "host/physics/world_component_types.h"

using orv::bench::g_allocations;

namespace {

using orv::FxManager;
using orv::host::SceneObject;

const int kRounds = orv::bench::SizeOr(1000, 10);
const int kLive = orv::bench::SizeOr(1000, 20);
constexpr int kAsks = 100;
const int kPending = orv::bench::SizeOr(2000, 20);
const std::string kName = "fx/bench/hit";

// A fresh manager with the template of kName: an inactive object with two particle parts.
FxManager& Fresh() {
  orv::host::Host::Reset();
  orv::host::RegisterWorldComponentTypes();
  orv::HardWareQuality::Reset();
  FxManager::Reset();
  FxManager& fx = *FxManager::GetInstance();
  auto tmpl = SceneObject::Create(kName);
  for (const char* part : {"a", "b"}) {
    auto child = SceneObject::Create(part);
    child->transform()->SetParent(tmpl->transform(), false);
    child->AddComponent<orv::host::ParticleSystem>();
  }
  fx.AddTemplate(tmpl, FxManager::EffectDecodeLevel::end, 0, false);
  return fx;
}

FxManager::InstancePtr Request(FxManager& fx) {
  return fx.CreateParticleInstance(kName, orv::host::Vector3(1, 0, 1), orv::FxWeight::DestroyOnLoad,
                                   {}, true, 0, orv::FxHideStrategy::NotHide, false);
}

void BM_FxRequestAndTakeBack(benchmark::State& state) {
  FxManager& fx = Fresh();
  fx.AddFxToRemoveList(Request(fx), 0);  // warm: one idle copy in the pool
  auto pooled = fx.FxObjectPool().GetCacheCountByKey(kName) == 1;
  bool reused = pooled;
  long allocations = 0;
  long rounds = 0;
  for (auto _ : state) {
    const long before = g_allocations.load();
    for (int i = 0; i < kRounds; ++i) {
      auto instance = Request(fx);
      reused = reused && instance->IsCreateComplete() && !instance->IsUsingFakeObject() &&
               fx.FxObjectPool().GetCacheCountByKey(kName) == 0;
      fx.AddFxToRemoveList(instance, 0);
    }
    allocations += g_allocations.load() - before;
    rounds += kRounds;
  }
  orv::bench::Check(state, reused, "a request after warm-up did not get the pooled copy");
  state.counters["allocs/round"] = rounds ? static_cast<double>(allocations) / rounds : 0;
  FxManager::Reset();
  orv::host::Host::Reset();
}
BENCHMARK(BM_FxRequestAndTakeBack)->Unit(benchmark::kMicrosecond);

void BM_CloneAndDestroyTemplate(benchmark::State& state) {
  FxManager& fx = Fresh();
  const auto tmpl = fx.TemplateMap().at(kName).go;
  auto root = SceneObject::Create("root");
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      auto copy = orv::host::Object::Instantiate(tmpl, root->transform(), false);
      ok = ok && copy && copy->transform()->childCount() == 2;
      orv::host::Object::DestroyImmediate(copy);
    }
  }
  orv::bench::Check(state, ok, "a clone lost its parts");
  FxManager::Reset();
  orv::host::Host::Reset();
}
BENCHMARK(BM_CloneAndDestroyTemplate)->Unit(benchmark::kMicrosecond);

void BM_IsSystemLeisure(benchmark::State& state) {
  FxManager& fx = Fresh();
  orv::HardWareQuality::GetQualityInfo().mParticleBalanceCount = static_cast<int16_t>(kLive);
  std::vector<FxManager::InstancePtr> live;
  for (int i = 0; i < kLive; ++i) {
    live.push_back(Request(fx));
    live.back()->Play(0, false);
  }
  bool leisure = true;
  for (auto _ : state) {
    for (int i = 0; i < kAsks; ++i) leisure = fx.IsSystemLeisure();
    benchmark::DoNotOptimize(leisure);
  }
  orv::bench::Check(state, !leisure && fx.GetTotalActiveParticleSystemCount() == 2 * kLive,
                    "the live systems were not all counted");
  state.counters["live"] = kLive;
  live.clear();
  FxManager::Reset();
  orv::host::Host::Reset();
}
BENCHMARK(BM_IsSystemLeisure)->Unit(benchmark::kMicrosecond);

void BM_PlainCountSum(benchmark::State& state) {
  std::vector<int> counts(kLive, 2);
  std::vector<bool> active(kLive, true);
  bool leisure = true;
  for (auto _ : state) {
    for (int i = 0; i < kAsks; ++i) {
      int total = 0;
      for (int j = 0; j < kLive; ++j) total += active[j] ? counts[j] : 0;
      benchmark::DoNotOptimize(total);
      leisure = total <= kLive;
    }
  }
  orv::bench::Check(state, !leisure, "the sum was wrong");
}
BENCHMARK(BM_PlainCountSum)->Unit(benchmark::kMicrosecond);

void BM_FxRemovalWalk(benchmark::State& state) {
  FxManager& fx = Fresh();
  for (int i = 0; i < kPending; ++i) fx.AddFxToRemoveList(Request(fx), 1e6f);
  for (auto _ : state) fx.OnUpdate(0.033f);
  orv::bench::Check(state, fx.PendingRemovalCount() == kPending, "a removal went early");
  state.counters["pending"] = kPending;
  FxManager::Reset();
  orv::host::Host::Reset();
}
BENCHMARK(BM_FxRemovalWalk)->Unit(benchmark::kMicrosecond);

void BM_PlainTimeWalk(benchmark::State& state) {
  std::vector<float> times(kPending, 1e6f);
  int due = 0;
  for (auto _ : state) {
    const float now = 1;
    for (size_t i = times.size(); i-- > 0;) due += times[i] <= now ? 1 : 0;
    benchmark::DoNotOptimize(due);
  }
  orv::bench::Check(state, due == 0, "a time was due");
}
BENCHMARK(BM_PlainTimeWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
