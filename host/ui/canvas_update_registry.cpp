/*
 * Keeps two queues of weak entries, layout rects and graphic elements, in one process-wide state
 * and drains both in PerformUpdate. Each queue is a list paired with a table from address to list
 * index, so a repeated registration is found by a lookup instead of a scan; list and table must
 * change together. Both drains take the whole list out before they call other code, so whatever a
 * rebuild registers lands in a fresh list.
 */
#include "host/ui/canvas_update_registry.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/log/host_log.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_scaler.h"
#include "host/ui/graphic.h"
#include "host/ui/layout_rebuilder.h"
#include "host/ui/maskable_graphic.h"
#include "host/ui/pointer_table.h"
#include "host/ui/rect_transform.h"

namespace orv::host {
namespace {

struct RegistryState {
  std::vector<std::weak_ptr<RectTransform>> layout;
  // The rects in `layout`, for the once-only test: address to index in `layout`. An entry whose
  // rect has died never matches: a new object at the same address is queued anew.
  PointerTable<uint32_t> layout_queued;
  std::vector<std::weak_ptr<ICanvasElement>> graphics;
  // The elements in `graphics`, for the once-only test (as for the rects).
  PointerTable<uint32_t> graphics_queued;
  bool rebuilding_layout = false;
  bool rebuilding_graphics = false;
};

// Allocated at the first call and never freed, so the queues stay usable while other statics are
// being destroyed.
RegistryState& R() {
  static RegistryState* state = new RegistryState();
  return *state;
}

// Counts the ancestors: a transform without a parent has depth 0, its grandchild 2.
int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parentRaw(); p; p = p->parentRaw()) ++depth;
  return depth;
}

void RunLayout() {
  RegistryState& r = R();
  // Shallowest first, in queue order within a depth (each depth is taken once, before the
  // rebuilds run).
  struct Root {
    int depth;
    std::shared_ptr<RectTransform> rect;
  };
  std::vector<Root> roots;
  r.layout_queued.Clear();
  // The exchange leaves an empty list to match the table just cleared, so a mark made during the
  // pass starts again at index 0.
  for (const auto& weak : std::exchange(r.layout, {})) {
    auto rect = weak.lock();
    if (Alive(rect)) roots.push_back({Depth(*rect), std::move(rect)});
  }
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Root& a, const Root& b) { return a.depth < b.depth; });
  r.rebuilding_layout = true;
  LayoutRebuilder::Pass pass;
  for (const auto& root : roots) {
    // Tested again because an earlier rebuild in this loop may have destroyed the rect; the shared
    // pointer keeps only its memory.
    if (Alive(root.rect)) LayoutRebuilder::Rebuild(*root.rect, pass);
  }
  r.rebuilding_layout = false;
}

// Turns an exception into a log entry so that the steps after it still run. `what` opens the
// message, as in "A graphic rebuild threw: ...".
template <typename F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    HostLog::LogException(std::string(what) + " threw: " + ex.what());
  } catch (...) {
    HostLog::LogException(std::string(what) + " threw an unknown exception");
  }
}

void RunGraphics() {
  RegistryState& r = R();
  // Strong references hold the elements in memory through both loops below, even when a rebuild
  // drops the last other owner.
  std::vector<std::shared_ptr<ICanvasElement>> elements;
  r.graphics_queued.Clear();
  for (const auto& weak : std::exchange(r.graphics, {})) {
    auto e = weak.lock();
    if (e && !e->IsDestroyed()) elements.push_back(std::move(e));
  }
  r.rebuilding_graphics = true;
  for (const auto& e : elements) {
    Guarded("A graphic rebuild", [&] {
      if (!e->IsDestroyed()) e->Rebuild(CanvasUpdate::PreRender);
    });
  }
  // A loop of its own, so that the first completion call comes after the last rebuild. An element
  // whose rebuild threw is completed too.
  for (const auto& e : elements)
    Guarded("A graphic update completion", [&] { e->GraphicUpdateComplete(); });
  Guarded("The draw order", [] { Graphic::UpdateDrawOrder(); });
  r.rebuilding_graphics = false;
}

// Queues `item` in `list` unless it is queued there already and alive.
template <typename T>
bool QueueOnce(std::vector<std::weak_ptr<T>>& list, PointerTable<uint32_t>& queued,
               const std::shared_ptr<T>& item) {
  // The index the item will have if it is appended below.
  const auto index = static_cast<uint32_t>(list.size());
  auto [slot, added] = queued.Insert(item.get(), index);
  if (!added) {
    // A live entry under this address is the item itself, so it is queued already. An expired one
    // belonged to an object that died and whose address was used again: with three entries and the
    // dead one at 1, the slot moves from 1 to 3 and the dead entry stays until the drain skips it.
    if (!list[*slot].expired()) return false;
    *slot = index;
  }
  list.push_back(item);
  return true;
}

}  // namespace

void CanvasUpdateRegistry::PerformUpdate() {
  CanvasScaler::HandleAll();
  Canvas::PlaceRootCanvases();
  RunLayout();
  Guarded("The clipping pass", [] { MaskableGraphic::PerformClipping(); });
  RunGraphics();
}

void CanvasUpdateRegistry::RegisterLayoutRebuild(const std::shared_ptr<RectTransform>& root) {
  if (!Alive(root)) return;
  RegistryState& r = R();
  QueueOnce(r.layout, r.layout_queued, root);
}

// False means null, destroyed or already queued; true means that this call added the element.
bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(
    const std::shared_ptr<ICanvasElement>& element) {
  if (!element || element->IsDestroyed()) return false;
  RegistryState& r = R();
  return QueueOnce(r.graphics, r.graphics_queued, element);
}

// Works on the waiting list only: an element the running graphic step has already taken out is
// still rebuilt unless it is destroyed.
void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(const ICanvasElement* element) {
  RegistryState& r = R();
  const size_t before = r.graphics.size();
  std::erase_if(r.graphics, [&](const std::weak_ptr<ICanvasElement>& weak) {
    auto e = weak.lock();
    // The weak entry of an element that has lost its last owner no longer locks, so it goes by the
    // first test, whatever its address.
    return !e || e.get() == element;
  });
  if (r.graphics.size() == before) return;
  // Indices moved: index the live entries again (dead ones are gone from the list).
  r.graphics_queued.Clear();
  for (size_t i = 0; i < r.graphics.size(); ++i)
    if (auto e = r.graphics[i].lock()) r.graphics_queued.Insert(e.get(), static_cast<uint32_t>(i));
}

bool CanvasUpdateRegistry::IsRebuildingLayout() { return R().rebuilding_layout; }

bool CanvasUpdateRegistry::IsRebuildingGraphics() { return R().rebuilding_graphics; }

// Counts list entries, including rects that have died since they were queued.
int CanvasUpdateRegistry::pendingLayoutRebuilds() { return static_cast<int>(R().layout.size()); }

// Lists and tables are emptied together: an index left in a table would make QueueOnce read past
// the end of the empty list.
void CanvasUpdateRegistry::Reset() {
  RegistryState& r = R();
  r.layout.clear();
  r.layout_queued.Clear();
  r.graphics.clear();
  r.graphics_queued.Clear();
  r.rebuilding_layout = false;
  r.rebuilding_graphics = false;
}

}  // namespace orv::host
