// A timed section of the performance recorder (StartMarkTime then EndMarkTime on the real clock)
// against the two steady-clock reads that bound any such measurement.

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/platform/performance_module.h"
#include "host/loop/clock.h"
#include "host/loop/host.h"

namespace {

using orv::PerformanceModule;

void BM_StartEndMarkTime(benchmark::State& state) {
  orv::host::Host::Reset();
  orv::host::Host::SetClock(std::make_shared<orv::host::RealClock>());
  PerformanceModule::ResetForTest();
  PerformanceModule::fame_static_flag = true;
  PerformanceModule& p = PerformanceModule::Instance();
  const std::string name = "section";
  size_t recorded = 0;
  int64_t n = 0;
  for (auto _ : state) {
    p.StartMarkTime(orv::TMT_SCRIPT, name, 0);
    p.EndMarkTime(orv::TMT_SCRIPT);
    // The durations are kept until a report aggregates them; drop them in batches so the list
    // stays small, as the periodic reports keep it.
    if (++n % 4096 == 0) {
      recorded += PerformanceModule::FindMark(orv::TMT_SCRIPT)->interval_record.size();
      state.PauseTiming();
      PerformanceModule::ResetForTest();
      PerformanceModule::fame_static_flag = true;
      state.ResumeTiming();
    }
  }
  const auto* info = PerformanceModule::FindMark(orv::TMT_SCRIPT);
  recorded += info ? info->interval_record.size() : 0;
  orv::bench::Check(state, recorded == static_cast<size_t>(state.iterations()),
                    "a section was not recorded");
  PerformanceModule::ResetForTest();
  orv::host::Host::Reset();
  state.SetItemsProcessed(state.iterations());
}

void BM_TwoSteadyClockReads(benchmark::State& state) {
  const auto before = std::chrono::steady_clock::now();
  auto last = before;
  uint64_t sum = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    last = std::chrono::steady_clock::now();
    sum += static_cast<uint64_t>((last - a).count());
    benchmark::DoNotOptimize(sum);
  }
  orv::bench::Check(state, last > before, "the clock was not read");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_StartEndMarkTime);
BENCHMARK(BM_TwoSteadyClockReads);

}  // namespace
