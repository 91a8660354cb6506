// One frame of the host loop over 10,000 active components with per-frame callbacks, against the
// yardstick: a plain loop over a vector of the same components making the same virtual calls
// (Update, then LateUpdate; no fixed step is due in these frames).

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv::host;

constexpr int kComponents = 10000;

class Counter : public Component {
 public:
  void Update() override { ++updates; }
  void LateUpdate() override { ++lates; }
  long updates = 0;
  long lates = 0;
};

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
  MakeScene();
  for (auto _ : state) Host::Frame(0.016);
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
  state.SetItemsProcessed(state.iterations() * kComponents);
  Host::Reset();
}
BENCHMARK(BM_PlainVirtualLoop);

}  // namespace
