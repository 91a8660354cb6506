// One frame of the host loop over 10,000 active components with per-frame callbacks, against the
// yardstick: a plain loop over a vector of the same components making the same virtual calls
// (Update, then LateUpdate; no fixed step is due in these frames).

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv::host;

const int kComponents = orv::bench::SizeOr(10000, 100);

class Counter : public Component {
 public:
  void Update() override { ++updates; }
  void LateUpdate() override { ++lates; }
  long updates = 0;
  long lates = 0;
};

// Every component saw each of the `frames` frames once.
bool AllCalled(const std::vector<Component*>& comps, long frames) {
  for (Component* c : comps) {
    auto* k = static_cast<Counter*>(c);
    if (k->updates != frames || k->lates != frames) return false;
  }
  return true;
}

std::vector<Component*> MakeScene() {
  Host::Reset();
  HostLog::SetConsoleEnabled(false);
  Time::SetFixedDeltaTime(1e9f);  // keep fixed steps out of the comparison
  std::vector<Component*> comps;
  comps.reserve(kComponents);
  for (int i = 0; i < kComponents; ++i) {
    comps.push_back(SceneObject::Create("c")->AddComponent<Counter>().get());
  }
  Host::Frame(0.016);  // runs every Start
  return comps;
}

void BM_HostFrame(benchmark::State& state) {
  std::vector<Component*> comps = MakeScene();
  for (auto _ : state) Host::Frame(0.016);
  orv::bench::Check(state, AllCalled(comps, static_cast<long>(state.iterations()) + 1),
                    "callbacks missed");
  state.SetItemsProcessed(state.iterations() * kComponents);
  Host::Reset();
}
BENCHMARK(BM_HostFrame);

void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<Component*> comps = MakeScene();
  for (auto _ : state) {
    for (Component* c : comps) c->Update();
    for (Component* c : comps) c->LateUpdate();
    benchmark::ClobberMemory();
  }
  orv::bench::Check(state, AllCalled(comps, static_cast<long>(state.iterations()) + 1),
                    "calls missed");
  state.SetItemsProcessed(state.iterations() * kComponents);
  Host::Reset();
}
BENCHMARK(BM_PlainVirtualLoop);

}  // namespace
