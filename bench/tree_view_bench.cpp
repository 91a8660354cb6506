// The tree view's flat-index query over 10,000 trees (0 to 8 children each, about half expanded):
// 4,096 lookups per iteration, walking a run of rows in order from the middle of the list (the
// engine's usual pattern, mostly answered by the remembered last hit) and at random (the binary
// search), against the yardstick of a linear scan of the same records for each lookup. Every road
// must find the same tree for every index, checked through a checksum.

#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/ui_lists/ugui_tree_view_item_count.h"

namespace {

using namespace orv;

constexpr int kLookups = 4096;

struct Trees {
  UGUITreeViewItemCount counts;
  int rows = 0;
  std::vector<int> sequential;
  std::vector<int> random;

  Trees() {
    const int trees = bench::SizeOr(10000, 50);
    std::mt19937 rng(7);
    for (int t = 0; t < trees; ++t) counts.AddTreeItem(static_cast<int>(rng() % 9), rng() % 2 == 0);
    rows = counts.GetTotalItemAndChildCount();
    // A run of consecutive rows from the middle of the list.
    const int start = rows > kLookups ? (rows - kLookups) / 2 : 0;
    for (int i = 0; i < kLookups; ++i) {
      sequential.push_back((start + i) % rows);
      random.push_back(static_cast<int>(rng() % rows));
    }
  }
  // The tree whose rows hold f, by walking the records from the first.
  int Scan(int f) const {
    for (const auto& r : counts.mTreeItemDataList)
      if (r.mBeginIndex <= f && f <= r.mEndIndex) return r.mTreeItemIndex;
    return -1;
  }
  int64_t Expected(const std::vector<int>& indices) const {
    int64_t sum = 0;
    for (int f : indices) sum += Scan(f);
    return sum;
  }
};

void Query(benchmark::State& state, const std::vector<int> Trees::*which) {
  Trees w;
  const auto& indices = w.*which;
  const int64_t expected = w.Expected(indices);
  int64_t sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (int f : indices) {
      auto* r = w.counts.QueryTreeItemByTotalIndex(f);
      sum += r ? r->mTreeItemIndex : -1;
    }
    benchmark::DoNotOptimize(sum);
  }
  bench::Check(state, sum == expected, "the query found another tree");
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void Scan(benchmark::State& state, const std::vector<int> Trees::*which) {
  Trees w;
  const auto& indices = w.*which;
  const int64_t expected = w.Expected(indices);
  int64_t sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (int f : indices) sum += w.Scan(f);
    benchmark::DoNotOptimize(sum);
  }
  bench::Check(state, sum == expected, "the scan found another tree");
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_QuerySequential(benchmark::State& state) { Query(state, &Trees::sequential); }
void BM_QueryRandom(benchmark::State& state) { Query(state, &Trees::random); }
void BM_LinearScanSequential(benchmark::State& state) { Scan(state, &Trees::sequential); }
void BM_LinearScanRandom(benchmark::State& state) { Scan(state, &Trees::random); }

BENCHMARK(BM_QuerySequential);
BENCHMARK(BM_QueryRandom);
BENCHMARK(BM_LinearScanSequential);
BENCHMARK(BM_LinearScanRandom);

}  // namespace
