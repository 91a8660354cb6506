// The cell scroller's frame: one step of motion (inertia of a looping strip) and the cell pass
// it drives over 10 cells, without Lua callbacks, against a bare loop that sets the local
// positions of 10 transforms.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/ui_lists/scroller.h"
#include "engine/ui_lists/scroller_info.h"
#include "engine/ui_lists/scroller_view.h"
#include "engine/ui_lists/ugui_list_tool.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/event_data.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_component_types.h"

namespace {

using namespace orv;
using host::RectTransform;
using host::SceneObject;

// One frame at 60 frames a second, in seconds.
constexpr float kDt = 1.0f / 60;

std::shared_ptr<SceneObject> Node(const std::string& name, const host::Vector2& size,
                                  const std::shared_ptr<SceneObject>& parent) {
  auto o = SceneObject::Create(name);
  if (parent) o->transform()->SetParent(parent->transform(), false);
  // The RectTransform has to be added before the cast below, since static_pointer_cast doesn't
  // check what transform() returns.
  o->AddComponent<RectTransform>();
  std::static_pointer_cast<RectTransform>(o->transform())->SetSizeDelta(size);
  return o;
}

void BM_ScrollerFrameTenCells(benchmark::State& state) {
  // Starts from a fresh host; the reset at the end keeps this scene from reaching the next
  // benchmark.
  host::Host::Reset();
  host::HostLog::SetConsoleEnabled(false);
  host::Screen::SetResolution(800, 600, true);
  host::RegisterUIComponentTypes();
  auto canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<host::Canvas>();
  auto window = Node("window", {200, 500}, canvas);
  auto info = std::make_shared<ScrollerInfo>();
  info->SetParent(window);
  info->SetTemplateGo(Node("item", {200, 50}, window));
  info->ViewSize = {200, 500};
  info->TotalMaxCount = 10;
  // 0.1 of the 500 high view is 50, the template's height, and ten such intervals add up to 1.
  info->CellInterval = 0.1f;
  info->ScrollerOffset = 0.5f;
  info->Loop = true;
  auto view = UGUIListTool::CreateScrollViewExtend(info);
  auto scroller = view->Scroller();
  // A looping strip that keeps its speed: every frame moves it and changes some cells' items.
  scroller->SetMovementType(MovementType::Unrestricted);
  scroller->SetDecelerationRate(1);
  scroller->SetSnapEnabled(false);
  // A drag made by hand gives the strip its speed: the pointer goes from y 300 to 400, with a 0.1
  // second step after the press and after the move, and is then released.
  host::PointerEventData e(nullptr);
  e.position = {400, 300};
  scroller->OnBeginDrag(e);
  scroller->Step(0.1f);
  e.position = {400, 400};
  scroller->OnDrag(e);
  scroller->Step(0.1f);
  scroller->OnEndDrag(e);
  // Read after the release and before the timed steps, as the base for the expected distance.
  const float speed = scroller->Velocity();
  const float start = scroller->Position();
  for (auto _ : state) {
    scroller->Step(kDt);
    benchmark::DoNotOptimize(view->pool.data());
  }
  int shown = 0;
  for (const auto& c : view->pool) shown += c->IsVisible() ? 1 : 0;
  const float moved = scroller->Position() - start;
  // With no slowing down, distance is speed times time: 600 passes of 1/60 second should move it
  // about 10 times the speed. The check allows 10% either way for rounding.
  const float expected = speed * kDt * static_cast<float>(state.iterations());
  bench::Check(state,
               view->pool.size() == 10 && shown == 10 && speed > 0 && moved > expected * 0.9f &&
                   moved < expected * 1.1f,
               "the strip did not move its 10 cells");
  host::Host::Reset();
}

void BM_BareTenLocalPositions(benchmark::State& state) {
  host::Host::Reset();
  auto root = SceneObject::Create("root");
  std::vector<std::shared_ptr<host::Transform>> cells;
  // Same size as the scroller's template, but with no scroller or view behind them.
  for (int i = 0; i < 10; ++i) cells.push_back(Node("cell", {200, 50}, root)->transform());
  float base = 0;
  for (auto _ : state) {
    // The base grows on each pass, so the positions set keep changing instead of repeating.
    base += 0.01f;
    // Cells are spaced 63.9 apart: the third one is at base + 127.8.
    for (int i = 0; i < 10; ++i) cells[i]->SetLocalPosition({0, base + i * 63.9f, 0});
    benchmark::DoNotOptimize(cells.data());
  }
  // The last cell's offset is 9 * 63.9 = 575.1, and base is above 0 after one pass, so y must be
  // greater.
  bench::Check(state, cells[9]->localPosition().y > 9 * 63.9f, "positions not set");
  host::Host::Reset();
}

BENCHMARK(BM_ScrollerFrameTenCells);
BENCHMARK(BM_BareTenLocalPositions);

}  // namespace
