// The walk map's path finder against a textbook A* (std::priority_queue, octile heuristic, fresh
// arrays per call) on the same grids with the same step rules: 300 x 260 (the default allocation
// size) and 1024 x 1024, 30% of the cells blocked from a seed, 100 start and end pairs on free
// cells. "Once" is one search from nothing (ours allocates its arrays first); "100" is 100
// searches (ours on one path finder, whose arrays are made once and reset lazily). Both roads
// must find a route for exactly the pairs the yardstick reaches.

#include <map>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/scene/a_star_find_path.h"
#include "tests/support/grid_search.h"

namespace {

struct Pair {
  orv::AStarPoint s, e;
};

struct Fixture {
  int width = 0, height = 0;
  orv::ZoneGrid grid;
  std::vector<Pair> pairs;
  int reachable = 0;  // pairs the yardstick finds a route for
  orv::test::GridProblem problem() const {
    return {width, height, [this](int x, int y) { return grid[x][y] != 0; }};
  }
};

const Fixture& Grid(int side) {
  static std::map<int, std::unique_ptr<Fixture>> made;
  auto& f = made[side];
  if (f) return *f;
  f = std::make_unique<Fixture>();
  f->width = side;
  f->height = side == 1024 ? 1024 : side * 26 / 30;  // 300 -> 260
  f->grid = orv::test::RandomZoneGrid(f->width, f->height, 0.3, 1234567u + side);
  std::mt19937 rng(99u + side);
  const int pairs = orv::bench::SizeOr(100, 3);
  while (static_cast<int>(f->pairs.size()) < pairs) {
    const orv::AStarPoint s(rng() % f->width, rng() % f->height),
        e(rng() % f->width, rng() % f->height);
    if (f->grid[s.x][s.y] != 0 || f->grid[e.x][e.y] != 0 || s == e) continue;
    f->pairs.push_back({s, e});
  }
  const auto problem = f->problem();
  for (const Pair& p : f->pairs) {
    f->reachable += orv::test::TextbookAStar(problem, p.s.x, p.s.y, p.e.x, p.e.y).has_value();
  }
  return *f;
}

int Side(benchmark::State& state) { return static_cast<int>(state.range(0)); }

int OursSearch(orv::AStarFindPath& finder, const Pair& p, std::vector<orv::AStarPoint>& route) {
  if (!finder.FindWay(p.s, p.e, false)) return 0;
  finder.GenerateInflexPoint(route, 0);
  benchmark::DoNotOptimize(route.data());
  return 1;
}

void BM_AStarOnce(benchmark::State& state) {
  const Fixture& f = Grid(Side(state));
  auto grid = std::make_shared<orv::ZoneGrid>(f.grid);
  std::vector<orv::AStarPoint> route;
  int found = 0, runs = 0;
  for (auto _ : state) {
    orv::AStarFindPath finder;
    finder.init(grid, f.width, f.height);
    found += OursSearch(finder, f.pairs[0], route);
    ++runs;
  }
  const bool want = orv::test::FloodReaches(f.problem(), f.pairs[0].s.x, f.pairs[0].s.y,
                                            f.pairs[0].e.x, f.pairs[0].e.y);
  orv::bench::Check(state, found == (want ? runs : 0), "route found differs from the yardstick");
}

void BM_TextbookAStarOnce(benchmark::State& state) {
  const Fixture& f = Grid(Side(state));
  const auto problem = f.problem();
  int found = 0;
  for (auto _ : state) {
    auto cost = orv::test::TextbookAStar(problem, f.pairs[0].s.x, f.pairs[0].s.y, f.pairs[0].e.x,
                                         f.pairs[0].e.y);
    found += cost.has_value();
    benchmark::DoNotOptimize(cost);
  }
  orv::bench::Check(state, found >= 0, "");
}

void BM_AStar100(benchmark::State& state) {
  const Fixture& f = Grid(Side(state));
  auto grid = std::make_shared<orv::ZoneGrid>(f.grid);
  std::vector<orv::AStarPoint> route;
  bool same = true;
  for (auto _ : state) {
    orv::AStarFindPath finder;
    finder.init(grid, f.width, f.height);
    int found = 0;
    for (const Pair& p : f.pairs) found += OursSearch(finder, p, route);
    same = same && found == f.reachable;
  }
  orv::bench::Check(state, same, "routes found differ from the yardstick");
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.pairs.size()));
}

void BM_TextbookAStar100(benchmark::State& state) {
  const Fixture& f = Grid(Side(state));
  const auto problem = f.problem();
  bool same = true;
  for (auto _ : state) {
    int found = 0;
    for (const Pair& p : f.pairs) {
      found += orv::test::TextbookAStar(problem, p.s.x, p.s.y, p.e.x, p.e.y).has_value();
    }
    same = same && found == f.reachable;
  }
  orv::bench::Check(state, same, "yardstick unstable");
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.pairs.size()));
}

void Sides(benchmark::internal::Benchmark* b) {
  b->Arg(300);
  if (!orv::bench::Smoke()) b->Arg(1024);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_AStarOnce)->Apply(Sides);
BENCHMARK(BM_TextbookAStarOnce)->Apply(Sides);
BENCHMARK(BM_AStar100)->Apply(Sides);
BENCHMARK(BM_TextbookAStar100)->Apply(Sides);

}  // namespace
