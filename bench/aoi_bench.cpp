// The area-of-interest tracker against an all-pairs check, over the same scripted frames: 2,000
// markers and 5 walking watchers on a 1,000 x 1,000 plane, a tenth of the markers taking a step
// each frame. The all-pairs check measures every watcher against every marker each frame and
// keeps an inside flag per pair with the same enter and leave radii. Both count their distance
// tests ("tests/frame") and must report entries; the tracker must also make the reports it always
// made: a digest of its enter and leave reports (frame, kind, marker, in order) is compared with
// the one recorded from its first version, which paired every moved entity with all others.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/scene/aoi.h"

namespace {

using orv::host::Vector2;

constexpr int kWatchers = 5;

struct Script {
  int markers = 0;
  int frames = 0;
  std::vector<Vector2> start;               // watchers first, then markers
  std::vector<std::vector<int>> moved;      // per frame: the entities that move
  std::vector<std::vector<Vector2>> where;  // per frame: where they go
};

const Script& Frames() {
  static const Script s = [] {
    Script x;
    x.markers = orv::bench::SizeOr(2000, 200);
    x.frames = orv::bench::SizeOr(100, 10);
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> plane(0, 1000), step(-3, 3);
    const int n = kWatchers + x.markers;
    for (int i = 0; i < n; ++i) x.start.emplace_back(plane(rng), plane(rng));
    std::vector<Vector2> pos = x.start;
    for (int f = 0; f < x.frames; ++f) {
      std::vector<int> moved;
      std::vector<Vector2> where;
      for (int i = 0; i < n; ++i) {
        const bool watcher = i < kWatchers;
        if (!watcher && (i + f) % 10 != 0) continue;
        Vector2 d = watcher ? Vector2(2.0f, 1.0f) : Vector2(step(rng), step(rng));
        pos[i] = Vector2(pos[i].x + d.x, pos[i].y + d.y);
        moved.push_back(i);
        where.push_back(pos[i]);
      }
      x.moved.push_back(std::move(moved));
      x.where.push_back(std::move(where));
    }
    return x;
  }();
  return s;
}

// The digest of the first tracker's reports over Frames(), at full and at smoke size.
uint64_t RecordedReports() {
  return orv::bench::Smoke() ? 0xc8adf70f1839025aull : 0x96be0872f2d1c787ull;
}

void BM_AoiPasses(benchmark::State& state) {
  const Script& s = Frames();
  int64_t enters = 0;
  uint64_t tests = 0;
  bool same = true;
  for (auto _ : state) {
    state.PauseTiming();  // the entities are added once per scene, not per frame
    auto tracker = std::make_unique<orv::Aoi>();
    orv::Aoi& aoi = *tracker;
    aoi.SetEnable(true);
    // FNV-1a over (frame, 1 enter / 2 leave, type id) of each report.
    uint64_t digest = 1469598103934665603ull;
    int frame = 0;
    auto mix = [&digest](int64_t v) { digest = (digest ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
    aoi.RegisterEnterCallBackDelegate(orv::AoiType::NPC, [&](orv::AoiType, int32_t id) {
      ++enters;
      mix(frame);
      mix(1);
      mix(id);
    });
    aoi.RegisterLeaveCallBackDelegate(orv::AoiType::NPC, [&](orv::AoiType, int32_t id) {
      mix(frame);
      mix(2);
      mix(id);
    });
    std::vector<int32_t> keys;
    for (int i = 0; i < static_cast<int>(s.start.size()); ++i) {
      const bool watcher = i < kWatchers;
      keys.push_back(aoi.AddEntity(watcher, watcher ? orv::AoiType::MainRole : orv::AoiType::NPC, i,
                                   s.start[i]));
    }
    state.ResumeTiming();
    for (frame = 0; frame < s.frames; ++frame) {
      for (size_t k = 0; k < s.moved[frame].size(); ++k) {
        aoi.EntityUpdate(keys[s.moved[frame][k]], s.where[frame][k]);
      }
      aoi.OnUpdate();
    }
    tests += aoi.DistanceTests();
    same = same && digest == RecordedReports();
    state.PauseTiming();  // and removed with the scene
    tracker.reset();
    state.ResumeTiming();
  }
  state.counters["tests/frame"] =
      static_cast<double>(tests) / static_cast<double>(state.iterations() * s.frames);
  orv::bench::Check(state, enters > 0, "no marker entered");
  orv::bench::Check(state, same, "the enter and leave reports differ from the recorded ones");
}

void BM_AllPairsCheck(benchmark::State& state) {
  const Script& s = Frames();
  const float enter2 = 39.0f * 39.0f, leave2 = 45.0f * 45.0f;
  int64_t enters = 0;
  uint64_t tests = 0;
  for (auto _ : state) {
    std::vector<Vector2> pos = s.start;
    std::vector<uint8_t> inside(static_cast<size_t>(kWatchers) * s.markers, 0);
    for (int f = 0; f < s.frames; ++f) {
      for (size_t k = 0; k < s.moved[f].size(); ++k) pos[s.moved[f][k]] = s.where[f][k];
      for (int w = 0; w < kWatchers; ++w) {
        for (int m = 0; m < s.markers; ++m) {
          const Vector2 a = pos[w], b = pos[kWatchers + m];
          const float d2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
          uint8_t& in = inside[static_cast<size_t>(w) * s.markers + m];
          if (!in && d2 < enter2) {
            in = 1;
            ++enters;
          } else if (in && d2 > leave2) {
            in = 0;
          }
        }
      }
      tests += static_cast<uint64_t>(kWatchers) * s.markers;
    }
    benchmark::DoNotOptimize(inside.data());
  }
  state.counters["tests/frame"] =
      static_cast<double>(tests) / static_cast<double>(state.iterations() * s.frames);
  orv::bench::Check(state, enters > 0, "no marker entered");
}

BENCHMARK(BM_AoiPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllPairsCheck)->Unit(benchmark::kMillisecond);

}  // namespace
