// SmoothModule::OnUpdate on the real clock (a sample once a second, an average once due) against
// the yardstick: one read of the steady clock, which is the floor of its per-frame cost.

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/scene/smooth_module.h"
#include "host/loop/host.h"

namespace {

void BM_SmoothModuleOnUpdate(benchmark::State& state) {
  orv::host::Host::SetClock(std::make_shared<orv::host::RealClock>());
  orv::SmoothModule::DestroyInstance();
  orv::SmoothModule& smooth = orv::SmoothModule::Instance();
  smooth.SetSmoothFpsConfig(45, 25);
  for (auto _ : state) smooth.OnUpdate();
  // Every call counted a frame: into the counter or into the samples taken since.
  int counted = smooth.fps_counter;
  for (int s : smooth.m_fps_list) counted += s;
  orv::bench::Check(state, counted > 0 && smooth.s_now_time > 0, "no frame counted");
  orv::SmoothModule::DestroyInstance();
  orv::host::Host::Reset();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmoothModuleOnUpdate);

void BM_OneSteadyClockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::chrono::steady_clock::now());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneSteadyClockRead);

}  // namespace
