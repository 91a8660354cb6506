// The template factory manager's per-frame pass over 1,000 factories in use (the common case:
// nobody waits and nothing is due), against a plain unordered_map walk doing the same tests. After
// the runs the road is checked: a pass with a cache time of 0 once every user has gone destroys
// every factory.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/template_factory_manager.h"
#include "host/loop/host.h"
#include "host/loop/time.h"

namespace {

const int kFactories = orv::bench::SizeOr(1000, 10);

std::string Key(int i) { return "model/monster/m" + std::to_string(i) + "_key"; }

void BM_TemplateFactoryPass(benchmark::State& state) {
  orv::host::Host::Reset();
  orv::TemplateFactoryManager::Reset();
  auto* mgr = orv::TemplateFactoryManager::GetInstance();
  for (int i = 0; i < kFactories; ++i) mgr->CreateTemplateFactory(Key(i))->AddRefCount(i);
  for (auto _ : state) mgr->UpdateFactory(60);
  bool ok = mgr->GetAllTemplateFactory().size() == static_cast<size_t>(kFactories);
  for (int i = 0; i < kFactories; ++i) mgr->GetTemplateFactory(Key(i))->SubRefCount(i);
  mgr->ImmediateReleaseAllUnUsedFactory();
  ok = ok && mgr->GetAllTemplateFactory().empty();
  orv::bench::Check(state, ok, "the pass destroyed a factory in use, or kept an unused one");
  state.counters["factories"] = kFactories;
  orv::TemplateFactoryManager::Reset();
  orv::ModelHierarchyManager::DestroyInstance();
  orv::host::Host::Reset();
}
BENCHMARK(BM_TemplateFactoryPass)->Unit(benchmark::kMicrosecond);

// The yardstick: the same walk over plain records: waiting list, state, users and idle time.
struct Plain {
  std::vector<int> waiting;
  int status = 0;
  std::vector<int> users;
  float lastUse = 0;
};

void BM_PlainFactoryMapWalk(benchmark::State& state) {
  std::unordered_map<std::string, Plain> map;
  for (int i = 0; i < kFactories; ++i) map[Key(i)].users.push_back(i);
  std::vector<std::string> due;
  for (auto _ : state) {
    due.clear();
    for (const auto& [key, f] : map) {
      if (!f.waiting.empty() && f.status >= 2) benchmark::DoNotOptimize(f.waiting.data());
      if (f.users.empty() && orv::host::Time::realtimeSinceStartup() - f.lastUse >= 60)
        due.push_back(key);
    }
    benchmark::DoNotOptimize(due.data());
  }
  orv::bench::Check(state, due.empty(), "a factory in use was due");
  state.counters["factories"] = kFactories;
}
BENCHMARK(BM_PlainFactoryMapWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
