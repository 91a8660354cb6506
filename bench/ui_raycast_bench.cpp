// The event system's ray cast of all targets against a plain loop of the same rect tests.
//
// 1,000 overlapping images under one overlay canvas (each shifted by a pixel so that the point
// lies in all of them). BM_RaycastAll is EventSystem::RaycastAll at that point through the
// canvas's graphic ray caster (per graphic: the rect test through its transform, the filters up
// the hierarchy, the facing test, then the sort front-most first); BM_PlainRectTests is the
// yardstick, a loop testing the point against the same screen rects and sorting the hits by
// depth. Each side checks its output after the timed loop, so a broken road cannot report a
// fast time.

#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/math/rect.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/event_system.h"
#include "host/ui/graphic_raycaster.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"

namespace {

using namespace orv::host;

constexpr int kGraphics = 1000;

struct Scene {
  Scene() {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    Screen::SetResolution(1080, 1920, true);
    auto root = SceneObject::Create("canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
    for (int i = 0; i < kGraphics; ++i) {
      auto o = SceneObject::Create("g");
      o->transform()->SetParent(root->transform(), false);
      o->AddComponent<Image>();
      auto* rt = RectTransform::Of(o->transform().get());
      rt->SetSizeDelta({400, 400});
      rt->SetAnchoredPosition({static_cast<float>(i % 100), static_cast<float>(i / 100)});
    }
    Canvas::ForceUpdateCanvases();
    system = SceneObject::Create("events")->AddComponent<EventSystem>();
  }
  std::shared_ptr<EventSystem> system;
};

const Vector2 kPoint{540, 960};

void BM_RaycastAll(benchmark::State& state) {
  Scene scene;
  PointerEventData data(scene.system.get());
  data.position = kPoint;
  std::vector<RaycastResult> hits;
  for (auto _ : state) {
    scene.system->RaycastAll(data, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  if (hits.size() != kGraphics || hits.front().depth < hits.back().depth)
    orv::bench::Fail(state, "the ray cast missed graphics or lost their order");
  Host::Reset();
}
BENCHMARK(BM_RaycastAll);

void BM_PlainRectTests(benchmark::State& state) {
  struct Target {
    Rect rect;
    int depth;
  };
  std::vector<Target> targets;
  for (int i = 0; i < kGraphics; ++i) {
    const float x = 540 + static_cast<float>(i % 100), y = 960 + static_cast<float>(i / 100);
    targets.push_back({Rect(x - 200, y - 200, 400, 400), i + 1});
  }
  std::vector<int> hits;
  for (auto _ : state) {
    hits.clear();
    for (const Target& t : targets)
      if (t.rect.Contains(kPoint)) hits.push_back(t.depth);
    std::stable_sort(hits.begin(), hits.end(), [](int a, int b) { return a > b; });
    benchmark::DoNotOptimize(hits.data());
  }
  if (hits.size() != kGraphics) orv::bench::Fail(state, "the plain loop missed rects");
}
BENCHMARK(BM_PlainRectTests);

}  // namespace
