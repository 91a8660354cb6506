// 10,000 float tweens advanced one frame at a time, against a bare loop that evaluates the same
// ease and calls the same kind of setter (a std::function writing into the same array).
//
// Both sides advance one frame per call of a function kept out of line, so an instruction
// counter (callgrind) can divide the cost of `TweenManager::Update` and `BareFrame` by their
// call counts. Both see the frame time as a run-time value, and both start from a warm state:
// the tweens have read their start values (their first frame) before the timed loop.

#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/tween/ease.h"
#include "host/tween/tween_manager.h"

namespace orv::host::tween {
namespace {

const int kTweens = orv::bench::SizeOr(10000, 100);
constexpr float kFrame = 1.0f / 60;

// The frame time as a value the compiler cannot fold. (Not DoNotOptimize on a float lvalue: with
// this compiler its "+m,r" constraint can drop the store and hand back stack garbage.)
float RunTimeFrame() {
  static volatile float frame = kFrame;
  return frame;
}

void BM_TweenManager(benchmark::State& state) {
  std::vector<float> values(kTweens);
  TweenManager manager;
  for (int i = 0; i < kTweens; ++i) {
    float* slot = &values[i];
    manager.To<float>([slot] { return *slot; }, [slot](const float& v) { *slot = v; }, 1, 1)
        ->SetEase(Ease::OutQuad)
        .SetLoops(-1);
  }
  const float dt = RunTimeFrame();
  manager.Update(dt);
  for (auto _ : state) {
    manager.Update(dt);
    benchmark::DoNotOptimize(values.data());
  }
  orv::bench::Check(state, values.front() > 0 && values.back() > 0, "tweens did not move");
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenManager);

struct Item {
  float elapsed = 0, start = 0, change = 1, duration = 1;
  std::function<void(const float&)> setter;
};

[[gnu::noinline]] void BareFrame(std::vector<Item>& items, float dt) {
  for (Item& it : items) {
    it.elapsed += dt;
    if (it.elapsed >= it.duration) it.elapsed -= it.duration;
    const float f = EaseEvaluate(Ease::OutQuad, it.elapsed / it.duration);
    it.setter(it.start + it.change * f);
  }
}

void BM_BareLoop(benchmark::State& state) {
  std::vector<float> values(kTweens);
  std::vector<Item> items(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    float* slot = &values[i];
    items[i].setter = [slot](const float& v) { *slot = v; };
  }
  const float dt = RunTimeFrame();
  BareFrame(items, dt);
  for (auto _ : state) {
    BareFrame(items, dt);
    benchmark::DoNotOptimize(values.data());
  }
  orv::bench::Check(state, values.front() > 0 && values.back() > 0, "values did not move");
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_BareLoop);

}  // namespace
}  // namespace orv::host::tween
