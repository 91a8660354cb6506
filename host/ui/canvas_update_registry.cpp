#include "host/ui/canvas_update_registry.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "host/log/host_log.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_scaler.h"
#include "host/ui/graphic.h"
#include "host/ui/layout_rebuilder.h"
#include "host/ui/maskable_graphic.h"
#include "host/ui/rect_transform.h"

namespace orv::host {
namespace {

struct RegistryState {
  std::vector<std::weak_ptr<RectTransform>> layout;
  // The rects in `layout`, for the once-only test, by ownership (a destroyed rect's entry can
  // never match a new one).
  std::set<std::weak_ptr<RectTransform>, std::owner_less<>> layout_queued;
  std::vector<std::weak_ptr<ICanvasElement>> graphics;
  // The elements in `graphics`, for the once-only test (by ownership, as for the rects).
  std::set<std::weak_ptr<ICanvasElement>, std::owner_less<>> graphics_queued;
  bool rebuilding_layout = false;
  bool rebuilding_graphics = false;
};

RegistryState& R() {
  static RegistryState* state = new RegistryState();
  return *state;
}

int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parentRaw(); p; p = p->parentRaw()) ++depth;
  return depth;
}

void RunLayout() {
  RegistryState& r = R();
  std::vector<std::shared_ptr<RectTransform>> roots;
  r.layout_queued.clear();
  for (const auto& weak : std::exchange(r.layout, {})) {
    auto rect = weak.lock();
    if (Alive(rect)) roots.push_back(std::move(rect));
  }
  std::stable_sort(roots.begin(), roots.end(),
                   [](const auto& a, const auto& b) { return Depth(*a) < Depth(*b); });
  r.rebuilding_layout = true;
  LayoutRebuilder::Pass pass;
  for (const auto& root : roots) {
    if (Alive(root)) LayoutRebuilder::Rebuild(*root, pass);
  }
  r.rebuilding_layout = false;
}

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
  std::vector<std::shared_ptr<ICanvasElement>> elements;
  r.graphics_queued.clear();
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
  for (const auto& e : elements)
    Guarded("A graphic update completion", [&] { e->GraphicUpdateComplete(); });
  Guarded("The draw order", [] { Graphic::UpdateDrawOrder(); });
  r.rebuilding_graphics = false;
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
  if (!r.layout_queued.insert(root).second) return;
  r.layout.push_back(root);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(
    const std::shared_ptr<ICanvasElement>& element) {
  if (!element || element->IsDestroyed()) return false;
  RegistryState& r = R();
  if (!r.graphics_queued.insert(element).second) return false;
  r.graphics.push_back(element);
  return true;
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(const ICanvasElement* element) {
  RegistryState& r = R();
  std::erase_if(r.graphics, [&](const std::weak_ptr<ICanvasElement>& weak) {
    auto e = weak.lock();
    if (e && e.get() != element) return false;
    r.graphics_queued.erase(weak);
    return true;
  });
}

bool CanvasUpdateRegistry::IsRebuildingLayout() { return R().rebuilding_layout; }

bool CanvasUpdateRegistry::IsRebuildingGraphics() { return R().rebuilding_graphics; }

int CanvasUpdateRegistry::pendingLayoutRebuilds() { return static_cast<int>(R().layout.size()); }

void CanvasUpdateRegistry::Reset() {
  RegistryState& r = R();
  r.layout.clear();
  r.layout_queued.clear();
  r.graphics.clear();
  r.graphics_queued.clear();
  r.rebuilding_layout = false;
  r.rebuilding_graphics = false;
}

}  // namespace orv::host
