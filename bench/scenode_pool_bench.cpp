// 100,000 add and take pairs on the scene-object pool over 20 keys, against an unordered_map of
// deques doing the same. The road is checked: every take gave back the object just added, and a
// warm pool did not allocate once during the timed pairs.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/counting_new.h"
#include "engine/effects/scenode_pool.h"
#include "host/loop/host.h"

using orv::bench::g_allocations;

namespace {

const int kPairs = orv::bench::SizeOr(100000, 100);
constexpr int kKeys = 20;

struct World {
  std::vector<std::string> keys;
  std::vector<std::shared_ptr<orv::host::SceneObject>> objects;
  World() {
    for (int i = 0; i < kKeys; ++i) {
      keys.push_back("model/monster/m" + std::to_string(i));
      objects.push_back(orv::host::SceneObject::Create(keys.back()));
    }
  }
};

void BM_ScenodePoolAddTake(benchmark::State& state) {
  orv::host::Host::Reset();
  bool ok = true;
  long allocations = 0;
  {
    World w;
    orv::ScenodePool pool(nullptr, 60);
    for (int i = 0; i < kKeys; ++i) {  // warm: every bucket exists with room for one
      pool.AddCache(w.keys[i], w.objects[i]);
      pool.TryHitCache(w.keys[i], 0);
    }
    for (auto _ : state) {
      const long before = g_allocations.load();
      for (int i = 0; i < kPairs; ++i) {
        const int k = i % kKeys;
        pool.AddCache(w.keys[k], w.objects[k]);
        ok = ok && pool.TryHitCache(w.keys[k], 0) == w.objects[k];
      }
      allocations += g_allocations.load() - before;
    }
  }
  orv::bench::Check(state, ok && allocations == 0,
                    "a take missed its object, or a warm pool allocated");
  state.counters["pairs"] = kPairs;
  orv::host::Host::Reset();
}
BENCHMARK(BM_ScenodePoolAddTake)->Unit(benchmark::kMillisecond);

void BM_PlainMapOfDequesAddTake(benchmark::State& state) {
  orv::host::Host::Reset();
  bool ok = true;
  {
    World w;
    std::unordered_map<std::string, std::deque<std::shared_ptr<orv::host::SceneObject>>> pool;
    for (auto _ : state) {
      for (int i = 0; i < kPairs; ++i) {
        const int k = i % kKeys;
        pool[w.keys[k]].push_back(w.objects[k]);
        auto& bucket = pool[w.keys[k]];
        auto obj = std::move(bucket.front());
        bucket.pop_front();
        ok = ok && obj == w.objects[k];
      }
    }
  }
  orv::bench::Check(state, ok, "a take missed its object");
  state.counters["pairs"] = kPairs;
  orv::host::Host::Reset();
}
BENCHMARK(BM_PlainMapOfDequesAddTake)->Unit(benchmark::kMillisecond);

}  // namespace
