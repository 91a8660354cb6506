// SmoothModule::OnUpdate on the real clock (a sample once a second, an average once due) against
// the same frame counter written plainly (a clock read, a count, a sample shifted in once a
// second), and against one read of the steady clock alone, the floor of its per-frame cost.

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>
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

// The yardstick: count frames, once a second shift the count into the last 15 samples and
// average them without the slowest.
void BM_PlainFrameCounter(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  std::array<int, 15> samples{};
  int count = 0, average = 0;
  int64_t last = 0, now = 0, counted = 0;
  for (auto _ : state) {
    now = std::chrono::duration_cast<std::chrono::microseconds>(clock::now().time_since_epoch())
              .count();
    ++count;
    if (now - last > 1000000) {
      std::copy_backward(samples.begin(), samples.end() - 1, samples.end());
      samples[0] = count;
      counted += count;
      count = 0;
      const int sum = std::accumulate(samples.begin(), samples.end(), 0);
      average = (sum - *std::min_element(samples.begin(), samples.end())) / 14;
      last = now;
    }
    benchmark::DoNotOptimize(average);
  }
  orv::bench::Check(state, counted + count == state.iterations() && now > 0, "no frame counted");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainFrameCounter);

void BM_OneSteadyClockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::chrono::steady_clock::now());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneSteadyClockRead);

}  // namespace
