// The walk map's path finder against a textbook A* (std::priority_queue, octile heuristic, fresh
// arrays per call) on the same grids with the same step rules: 300 x 260 (the default allocation
// size) and 1024 x 1024, 30% of the cells blocked from a seed, 100 start and end pairs on free
// cells. "Once" is one search from nothing (ours allocates its arrays first); "100" is 100
// searches (ours on one path finder, whose arrays are made once and reset lazily). Both roads
// must find a route for exactly the pairs the yardstick reaches, and ours must give the routes it
// always gave: a digest of every route's cells and turning points (range 0 and 12.5) is compared
// with the one recorded from the first version of the path finder.

#include <cstdint>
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

// FNV-1a over found/not found, the cells (end first) and both turning-point lists of each pair.
uint64_t RouteDigest(const Fixture& f) {
  auto grid = std::make_shared<orv::ZoneGrid>(f.grid);
  orv::AStarFindPath finder;
  finder.init(grid, f.width, f.height);
  uint64_t d = 1469598103934665603ull;
  auto mix = [&d](int64_t v) { d = (d ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  std::vector<orv::AStarPoint> route;
  for (const Pair& p : f.pairs) {
    const bool ok = finder.FindWay(p.s, p.e, false);
    mix(ok);
    if (!ok) continue;
    const auto cells = finder.RouteCells();
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
      mix(it->x);
      mix(it->y);
    }
    finder.GenerateInflexPoint(route, 0);
    for (const auto& c : route) {
      mix(c.x * 7 + 1);
      mix(c.y * 7 + 1);
    }
    finder.GenerateInflexPoint(route, 12.5f);
    for (const auto& c : route) {
      mix(c.x * 5 + 2);
      mix(c.y * 5 + 2);
    }
  }
  return d;
}

// The digests of the first path finder, by side and pair count.
uint64_t RecordedDigest(int side, size_t pairs) {
  if (side == 300) return pairs == 100 ? 0x987c0d1d50533295ull : 0xb7835f5d6c7eedc1ull;
  return pairs == 100 ? 0x0fb40889b32642e8ull : 0xbdfaef64563f900cull;
}

bool SameRoutes(const Fixture& f) { return RouteDigest(f) == RecordedDigest(f.width, f.pairs.size()); }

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
  int found = 0, runs = 0;
  for (auto _ : state) {
    auto cost = orv::test::TextbookAStar(problem, f.pairs[0].s.x, f.pairs[0].s.y, f.pairs[0].e.x,
                                         f.pairs[0].e.y);
    found += cost.has_value();
    ++runs;
    benchmark::DoNotOptimize(cost);
  }
  const bool want = orv::test::FloodReaches(problem, f.pairs[0].s.x, f.pairs[0].s.y,
                                            f.pairs[0].e.x, f.pairs[0].e.y);
  orv::bench::Check(state, found == (want ? runs : 0), "the yardstick's route differs");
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
  orv::bench::Check(state, SameRoutes(f), "the routes differ from the recorded ones");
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
