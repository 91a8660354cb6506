// The canvas update's layout pass over 1,000 marked rects, each with a layout element and a self
// controller that sizes its rect to the preferred size, against the yardstick: a plain loop over
// the same values computing the same rects (size = preferred size, then the rect and the local
// position from anchors, pivot and the parent's rect). Every iteration changes the preferred
// width of every element (which marks its rect), so the pass has real work; after the timed loop
// each side's rects are checked against the expected sizes, so a broken road cannot report a
// fast time. The ratio of the two times is the cost of the toolkit's bookkeeping (queue,
// ordering, component lookups, dimension callbacks) per rect.

#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/math/mathf.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_update_registry.h"
#include "host/ui/layout_element.h"
#include "host/ui/layout_interfaces.h"
#include "host/ui/layout_utility.h"
#include "host/ui/rect_transform.h"

namespace {

using namespace orv::host;

constexpr int kRects = 1000;

class Fitter : public Component, public ILayoutSelfController {
 public:
  void SetLayoutHorizontal() override { Fit(RectTransform::Axis::Horizontal); }
  void SetLayoutVertical() override { Fit(RectTransform::Axis::Vertical); }

 private:
  void Fit(RectTransform::Axis axis) {
    auto* rect = static_cast<RectTransform*>(sceneObject()->transform().get());
    rect->SetSizeWithCurrentAnchors(axis,
                                    LayoutUtility::GetPreferredSize(*rect, static_cast<int>(axis)));
  }
};

float Width(int i, int64_t round) { return 20.0f + static_cast<float>(i % 50 + (round & 1)); }
float Height(int i) { return 10.0f + static_cast<float>(i % 7); }

void BM_LayoutPass(benchmark::State& state) {
  Host::Reset();
  HostLog::SetConsoleEnabled(false);
  Screen::SetResolution(1080, 1920, true);
  auto canvas = SceneObject::Create("canvas")->AddComponent<Canvas>();
  std::vector<std::shared_ptr<LayoutElement>> elements;
  std::vector<std::shared_ptr<RectTransform>> rects;
  for (int i = 0; i < kRects; ++i) {
    auto o = SceneObject::Create("item");
    o->transform()->SetParent(canvas->transform(), false);
    auto e = o->AddComponent<LayoutElement>();
    e->SetPreferredHeight(Height(i));
    o->AddComponent<Fitter>();
    auto rt = std::static_pointer_cast<RectTransform>(o->transform());
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({0, -12.0f * static_cast<float>(i)});
    elements.push_back(e);
    rects.push_back(rt);
  }
  int64_t round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < kRects; ++i) elements[i]->SetPreferredWidth(Width(i, round));
    CanvasUpdateRegistry::PerformUpdate();
  }
  for (int i = 0; i < kRects; ++i) {
    const Vector2 size = rects[i]->rect().size();
    if (size.x != Width(i, round) || size.y != Height(i)) {
      orv::bench::Fail(state, "the layout pass left a rect at the wrong size");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRects);
  Host::Reset();
  Screen::Reset();
}
BENCHMARK(BM_LayoutPass);

// The same rects as plain values.
struct PlainRect {
  Vector2 anchor_min{0, 1}, anchor_max{0, 1}, pivot{0, 1}, size_delta, anchored;
  float preferred_w = 0, preferred_h = 0;
  Rect rect;
  Vector2 local;
};

void BM_PlainRectLoop(benchmark::State& state) {
  const Rect parent(-540, -960, 1080, 1920);
  std::vector<PlainRect> items(kRects);
  for (int i = 0; i < kRects; ++i) {
    items[i].preferred_h = Height(i);
    items[i].anchored = {0, -12.0f * static_cast<float>(i)};
  }
  int64_t round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < kRects; ++i) items[i].preferred_w = Width(i, round);
    for (PlainRect& r : items) {
      Vector2 size;
      for (int a = 0; a < 2; ++a) {
        const float preferred = a == 0 ? r.preferred_w : r.preferred_h;
        const float span = parent.size()[a] * (r.anchor_max[a] - r.anchor_min[a]);
        r.size_delta[a] = preferred - span;
        size[a] = span + r.size_delta[a];
        r.local[a] =
            r.anchored[a] + parent.position()[a] +
            parent.size()[a] * Mathf::LerpUnclamped(r.anchor_min[a], r.anchor_max[a], r.pivot[a]);
      }
      r.rect = Rect(-r.pivot.x * size.x, -r.pivot.y * size.y, size.x, size.y);
    }
    benchmark::ClobberMemory();
  }
  for (int i = 0; i < kRects; ++i) {
    if (items[i].rect.width != Width(i, round) || items[i].rect.height != Height(i)) {
      orv::bench::Fail(state, "the plain loop left a rect at the wrong size");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRects);
}
BENCHMARK(BM_PlainRectLoop);

}  // namespace
