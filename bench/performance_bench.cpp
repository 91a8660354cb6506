// A timed section of the performance recorder (StartMarkTime then EndMarkTime on the real clock)
// against the same section recorded plainly (a map from key to its open count, start time and
// durations, two steady-clock reads), and against the two steady-clock reads alone that bound
// any such measurement (a floor).

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// The yardstick: the same nested-count section kept plainly, durations in microseconds.
struct PlainMark {
  std::string name;
  uint64_t start = 0;
  int open = 0;
  std::vector<uint64_t> durations;
};

uint64_t PlainMicros() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void BM_PlainTimedSection(benchmark::State& state) {
  std::unordered_map<int, PlainMark> marks;
  const std::string name = "section";
  size_t recorded = 0;
  int64_t n = 0;
  for (auto _ : state) {
    auto [it, added] = marks.try_emplace(orv::TMT_SCRIPT);
    PlainMark& m = it->second;
    if (added) m.name = name;
    if (++m.open == 1) m.start = PlainMicros();
    PlainMark& e = marks.find(orv::TMT_SCRIPT)->second;
    if (--e.open == 0) {
      const uint64_t now = PlainMicros();
      e.durations.push_back(now > e.start ? now - e.start : 0);
    }
    if (++n % 4096 == 0) {
      recorded += marks[orv::TMT_SCRIPT].durations.size();
      state.PauseTiming();
      marks.clear();
      state.ResumeTiming();
    }
  }
  recorded += marks[orv::TMT_SCRIPT].durations.size();
  orv::bench::Check(state, recorded == static_cast<size_t>(state.iterations()),
                    "a section was not recorded");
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
BENCHMARK(BM_PlainTimedSection);
BENCHMARK(BM_TwoSteadyClockReads);

}  // namespace
