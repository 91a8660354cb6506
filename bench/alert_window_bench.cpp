// StatHelper::AlertWindow raised from 8 threads at once (error display on, uploads off: the queue
// fills with its first six texts and drops the rest, as a burst of worker errors does) against
// the yardstick: the same texts pushed into a vector under one plain mutex.

#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/platform/stat_helper.h"

namespace {

const std::string kText = "worker error: the request failed with status 500";

void BM_AlertWindowThreads(benchmark::State& state) {
  if (state.thread_index() == 0) {
    orv::StatHelper::ResetForTest();
    orv::StatHelper::SetErrorPrint(true);
  }
  for (auto _ : state) orv::StatHelper::AlertWindow("lua", kText, true);
  if (state.thread_index() == 0) {
    orv::bench::Check(state, orv::StatHelper::ErrorList().size() == 6, "queue not filled");
    orv::StatHelper::ResetForTest();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlertWindowThreads)->Threads(8)->UseRealTime();

std::mutex g_lock;
std::vector<std::string> g_list;

void BM_LockedVectorPush(benchmark::State& state) {
  for (auto _ : state) {
    std::lock_guard<std::mutex> g(g_lock);
    g_list.push_back(kText);
    if (g_list.size() >= 4096) g_list.clear();  // bounded like the queue
  }
  if (state.thread_index() == 0) orv::bench::Check(state, g_list.size() < 4096, "list grew");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockedVectorPush)->Threads(8)->UseRealTime();

}  // namespace
