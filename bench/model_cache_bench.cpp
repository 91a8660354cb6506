// The model cache's eviction pass over 10,000 entries of which none is due (the common case: the
// pass runs every 5 s and finds nothing), against a plain unordered_map walk doing the same due
// test. Goal: under 1 ms a pass. After the runs the road is checked: a pass over the same map
// with every entry due releases exactly one entry.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <string>
#include <unordered_map>

#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_resource_manager.h"
#include "host/loop/host.h"
#include "host/render/texture.h"

namespace {

const int kEntries = orv::bench::SizeOr(10000, 100);

std::string Name(int i) { return "hero_" + std::to_string(i) + "_mat"; }

void BM_ModelCachePass(benchmark::State& state) {
  orv::host::Host::Reset();
  orv::ModelResourceManager::Reset();
  auto* mgr = orv::ModelResourceManager::GetInstance();
  auto texture = orv::host::Texture2D::Create(1, 1);
  for (int i = 0; i < kEntries; ++i) {
    mgr->SetResCache(texture, orv::ModelResourceManager::ResCacheType::MaterialType, Name(i),
                     static_cast<orv::EntityType>(i % 12));
  }
  for (auto _ : state) {
    mgr->Tick(5.0f);  // a whole pass each time
  }
  bool ok = mgr->GetResMap().size() == static_cast<size_t>(kEntries);
  orv::host::Host::steppedClock()->Advance(1000);
  mgr->Tick(5.0f);
  ok = ok && mgr->GetResMap().size() == static_cast<size_t>(kEntries - 1);
  orv::bench::Check(state, ok, "the pass released entries that were not due, or none when due");
  state.counters["entries"] = kEntries;
  orv::ModelResourceManager::Reset();
  orv::ModelHierarchyManager::DestroyInstance();
  orv::host::Host::Reset();
}
BENCHMARK(BM_ModelCachePass)->Unit(benchmark::kMicrosecond);

// The yardstick: the same walk and due test over a plain map of plain records.
struct Plain {
  int refCount = 0;
  float lastUseTime = 0;
  float extraCacheTime = 0;
};

void BM_PlainMapDueWalk(benchmark::State& state) {
  std::unordered_map<std::string, Plain> map;
  for (int i = 0; i < kEntries; ++i) map[Name(i)] = Plain{0, 0, static_cast<float>(i % 3) * 40};
  const float keep = 60;
  float now = 1;
  int due = 0;
  for (auto _ : state) {
    for (const auto& [name, v] : map) {
      if (v.refCount > 0 || now - v.lastUseTime < keep + v.extraCacheTime) continue;
      ++due;
    }
    benchmark::DoNotOptimize(due);
    benchmark::DoNotOptimize(now);
  }
  orv::bench::Check(state, due == 0, "an entry was due");
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_PlainMapDueWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
