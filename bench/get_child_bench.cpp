// The descendant search by name over 1,000 objects (a tree ten levels deep, the wanted name on
// the last object met), against a plain recursive walk that compares names and stops at the
// first match. Both must find the same object, so a broken road cannot report a fast time. The
// ratio is the cost of collecting the scratch list before searching it.

#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/ui/plugin_static_function.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv;
using GoPtr = std::shared_ptr<host::SceneObject>;

struct Tree {
  GoPtr root;
  GoPtr wanted;
  Tree() {
    host::Host::Reset();
    const int count = bench::SizeOr(1000, 50);
    root = host::SceneObject::Create("root");
    GoPtr parent = root;
    for (int i = 1; i < count; ++i) {
      // A new branch every ten objects: chains of ten hanging off the root.
      if (i % 10 == 0) parent = root;
      auto go = host::SceneObject::Create(i == count - 1 ? "wanted" : "item" + std::to_string(i));
      go->transform()->SetParent(parent->transform(), false);
      parent = go;
      if (i == count - 1) wanted = go;
    }
  }
  ~Tree() { host::Host::Reset(); }
};

host::SceneObject* Walk(host::SceneObject* o, std::string_view name) {
  if (o->name() == name) return o;
  for (const auto& child : o->transform()->children()) {
    if (!child->activeSelf()) continue;
    if (auto* found = Walk(child.get(), name)) return found;
  }
  return nullptr;
}

void BM_GetChild(benchmark::State& state) {
  Tree t;
  GoPtr found;
  for (auto _ : state) {
    found = PluginStaticFunction::GetChild(t.root, "wanted", false, false);
    benchmark::DoNotOptimize(found);
  }
  bench::Check(state, found == t.wanted, "wrong object");
}

void BM_PlainRecursiveWalk(benchmark::State& state) {
  Tree t;
  host::SceneObject* found = nullptr;
  for (auto _ : state) {
    found = Walk(t.root.get(), "wanted");
    benchmark::DoNotOptimize(found);
  }
  bench::Check(state, found == t.wanted.get(), "wrong object");
}

BENCHMARK(BM_GetChild);
BENCHMARK(BM_PlainRecursiveWalk);

}  // namespace
