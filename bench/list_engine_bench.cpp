// The list engine's per-frame step while the content scrolls through 100,000 rows (about ten
// shown), against the yardstick: moving ten rect transforms and reading their world corners, the
// least any list must do per frame. A steady frame must not allocate (counted by the replaced
// global operator new, once every pooled row has been handed out once). Then the size groups:
// looking up positions and changing sizes in 100,000 items, against a prefix sum with upper_bound
// (whose size change rewrites the sums after it).

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "bench/counting_new.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "engine/ui_lists/ugui_sv_item_pos_manager.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_component_types.h"

using orv::bench::g_allocations;

namespace {

using namespace orv;
using host::RectTransform;
using host::SceneObject;

const int kItems = bench::SizeOr(100000, 1000);
constexpr float kRow = 60;  // 50 and a padding of 10
constexpr float kStep = 7;  // pixels scrolled per frame

std::shared_ptr<RectTransform> Rect(const std::shared_ptr<SceneObject>& o) {
  return std::static_pointer_cast<RectTransform>(o->transform());
}

std::shared_ptr<SceneObject> Node(const char* name, const host::Vector2& size,
                                  const std::shared_ptr<SceneObject>& parent) {
  auto o = SceneObject::Create(name);
  if (parent) o->transform()->SetParent(parent->transform(), false);
  o->AddComponent<RectTransform>();
  Rect(o)->SetSizeDelta(size);
  return o;
}

struct ListWorld {
  std::shared_ptr<UGUIScrollViewFunction> engine;
  std::shared_ptr<RectTransform> content;

  ListWorld() {
    host::Host::Reset();
    host::HostLog::SetConsoleEnabled(false);
    host::Screen::SetResolution(800, 600, true);
    host::RegisterUIComponentTypes();
    auto canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<host::Canvas>();
    auto list = Node("list", {200, 300}, canvas);
    list->AddComponent<UGUIScrollView>();
    // Only UGUIScrollView is added above, so this relies on that component bringing a
    // UGUIScrollViewFunction with it.
    engine = list->GetComponent<UGUIScrollViewFunction>();
    auto row = Node("row", {200, 50}, canvas);
    Node("cell0", {100, 50}, row);
    Node("cell1", {100, 50}, row);
    // The template and the axis are set before InitScrollView. The template's object name, "row",
    // is the name the callback passes to NewListViewItem.
    engine->ItemKitonDataList().push_back({row, 10, 12, 0});
    engine->SetMoveAxis(MoveAxisDirection::TopToBottom);
    engine->InitScrollView(
        kItems,
        [](UGUIScrollViewFunction* e, int index) -> UGUIScrollViewFunction::ItemPtr {
          if (index < 0) return nullptr;
          auto item = e->NewListViewItem("row");
          auto r = item->GetComponent<UGUIItemRoot>();
          // Rows are pooled and come back under other indexes. The flag limits Init to a row's
          // first hand-out; later ones just store the new index, which helps steady frames stay
          // free of allocations.
          if (!item->IsInitHandlerCalled()) {
            item->SetIsInitHandlerCalled(true);
            r->Init();
          }
          r->index = index;
          return item;
        },
        nullptr);
    content = engine->Container();
    for (int i = 0; i < 20; ++i) host::Host::Frame(0.016);  // advance creation done
  }
  ~ListWorld() { host::Host::Reset(); }
};

void BM_ListStepScrolling(benchmark::State& state) {
  ListWorld w;
  // The furthest scroll position: content height less the 300 pixel viewport, so 100,000 * 60 -
  // 300 = 5,999,700.
  const float end = static_cast<float>(kItems) * kRow - 300;
  float pos = 0, step = kStep;
  long steady_allocations = 0;
  long frames = 0;
  bool chain_ok = true;
  for (auto _ : state) {
    pos += step;
    if (pos > end || pos < 0) {
      step = -step;
      // Undoes the step that overshot and takes one the other way. From 3 with step -7, pos
      // becomes -4, step turns to 7 and pos ends at -4 + 14 = 10, which is 3 + 7. The content
      // moves by the same new step below, so both stay together.
      pos += 2 * step;
    }
    // Relative: the engine re-bases the content on its first shown row as it goes.
    host::Vector3 p = w.content->localPosition();
    p.y += step;
    w.content->SetLocalPosition(p);
    // Read right before Update and again right after it, so that allocations made by moving the
    // content or by the checks are not counted.
    const long before = g_allocations.load(std::memory_order_relaxed);
    w.engine->Update();
    // The first 1000 frames scroll 7000 pixels, some 116 rows, and are left out as warm-up while
    // the pool fills. A run of 1000 frames or fewer therefore counts nothing.
    if (++frames > 1000)
      steady_allocations += g_allocations.load(std::memory_order_relaxed) - before;
    const auto& items = w.engine->ItemLists();
    // The shown rows should have consecutive indexes: 8 rows from 40 to 47 give 47 - 40 + 1 = 8. A
    // skipped index would make the span larger than the number of rows.
    chain_ok = chain_ok && !items.empty() &&
               items.back()->ItemIndex() - items.front()->ItemIndex() + 1 ==
                   static_cast<int>(items.size());
  }
  // The rows shown cover the viewport at the last position.
  const auto& items = w.engine->ItemLists();
  const int first = items.empty() ? -1 : items.front()->ItemIndex();
  // The first row kept is expected about 300 pixels above the scroll position. At pos 6300 that is
  // (6300 - 300) / 60 = 100, and 99 to 103 pass. An empty list gives -1, which chain_ok has
  // already rejected.
  const int want = static_cast<int>(std::max(0.0f, pos - 300) / kRow);
  bench::Check(state, chain_ok && first >= want - 1 && first <= want + 3, "rows not followed");
  bench::Check(state, steady_allocations == 0, "a steady frame allocated");
  state.counters["shown"] = static_cast<double>(items.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListStepScrolling)->MinTime(bench::MinTimeOr(0.5));

void BM_MoveTenRectsReadCorners(benchmark::State& state) {
  ListWorld w;
  std::vector<std::shared_ptr<RectTransform>> rects;
  for (const auto& item : w.engine->ItemLists()) rects.push_back(item->CachedRectTransform());
  // Caps the set at ten rects. If the list shows fewer, the check after the loop fails rather than
  // timing less work.
  rects.resize(std::min<size_t>(rects.size(), 10));
  float pos = 0, sum = 0;
  for (auto _ : state) {
    pos += kStep;
    float y = -pos;
    for (const auto& r : rects) {
      r->SetLocalPosition({0, y, 0});
      const auto corners = r->GetWorldCorners();
      sum += w.content->InverseTransformPoint(corners[0]).y;
      y -= kRow;
    }
    benchmark::DoNotOptimize(sum);
  }
  bench::Check(state, rects.size() == 10, "not ten rects");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveTenRectsReadCorners)->MinTime(bench::MinTimeOr(0.5));

// Size groups: per iteration one size change and one lookup by position.
void BM_SizeGroupsChangeAndLookup(benchmark::State& state) {
  UGUISVItemPosManager m(20);
  m.SetItemMaxCount(kItems);
  // The prefix sum benchmark uses the same seed and draws index, size and position in the same
  // order. Both sides thus get the same changes and lookups; a draw added to one has to be added
  // to the other.
  std::mt19937 rng(7);
  long found = 0;
  for (auto _ : state) {
    const int i = static_cast<int>(rng() % kItems);
    m.SetItemSize(i, static_cast<float>(10 + rng() % 40));
    int index = 0;
    float start = 0;
    // Sizes set here are 10 to 49, so with no item below 10 the total is at least kItems * 10 and
    // p falls inside the list. The added half keeps p off the whole-number boundaries between
    // items.
    const float p = static_cast<float>(rng() % (kItems * 10)) + 0.5f;
    m.GetItemIndexAndPosAtGivenPos(p, index, start);
    // 50 is just above the largest size, 49, so this accepts a start close enough before p without
    // naming the exact item.
    found += start <= p && p <= start + 50;
  }
  bench::Check(state, found == static_cast<long>(state.iterations()), "lookups missed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SizeGroupsChangeAndLookup)->MinTime(bench::MinTimeOr(0.5));

void BM_PrefixSumChangeAndLookup(benchmark::State& state) {
  std::vector<float> sizes(kItems, 20);
  std::vector<double> prefix(kItems + 1);
  // prefix[i] is where item i starts, and the extra last entry is the total length.
  for (int i = 0; i < kItems; ++i) prefix[i + 1] = prefix[i] + sizes[i];
  std::mt19937 rng(7);
  long found = 0;
  for (auto _ : state) {
    const int i = static_cast<int>(rng() % kItems);
    const float size = static_cast<float>(10 + rng() % 40);
    const double change = size - sizes[i];
    sizes[i] = size;
    // Item i keeps its own start; the starts after it and the total shift. This is the linear cost
    // being compared: changing item 0 rewrites all kItems later entries.
    for (int k = i + 1; k <= kItems; ++k) prefix[k] += change;
    const double p = static_cast<double>(rng() % (kItems * 10)) + 0.5;
    // upper_bound finds the first start beyond p, and the entry before it is the item holding p.
    // With starts 0, 20, 40 and p = 25.5 it finds index 2, giving item 1. As p is at least 0.5 and
    // prefix[0] is 0, the result cannot be negative.
    const auto at = std::upper_bound(prefix.begin(), prefix.end(), p) - prefix.begin() - 1;
    found += prefix[at] <= p && p <= prefix[at] + 50;
  }
  bench::Check(state, found == static_cast<long>(state.iterations()), "lookups missed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefixSumChangeAndLookup)->MinTime(bench::MinTimeOr(0.5));

}  // namespace
