// 10,000 float tweens advanced one frame at a time, against a bare loop that evaluates the same
// ease and calls the same kind of setter (a std::function writing into the same array).

#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/tween/ease.h"
#include "host/tween/tween_manager.h"

namespace orv::host::tween {
namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60;

void BM_TweenManager(benchmark::State& state) {
  std::vector<float> values(kTweens);
  TweenManager manager;
  for (int i = 0; i < kTweens; ++i) {
    float* slot = &values[i];
    manager.To<float>([slot] { return *slot; }, [slot](const float& v) { *slot = v; }, 1, 1)
        ->SetEase(Ease::OutQuad)
        .SetLoops(-1);
  }
  for (auto _ : state) {
    manager.Update(kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenManager);

void BM_BareLoop(benchmark::State& state) {
  std::vector<float> values(kTweens);
  struct Item {
    float elapsed = 0, start = 0, change = 1, duration = 1;
    std::function<void(const float&)> setter;
  };
  std::vector<Item> items(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    float* slot = &values[i];
    items[i].setter = [slot](const float& v) { *slot = v; };
  }
  for (auto _ : state) {
    for (Item& it : items) {
      it.elapsed += kFrame;
      if (it.elapsed >= it.duration) it.elapsed -= it.duration;
      const float f = EaseEvaluate(Ease::OutQuad, it.elapsed / it.duration);
      it.setter(it.start + it.change * f);
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_BareLoop);

}  // namespace
}  // namespace orv::host::tween
