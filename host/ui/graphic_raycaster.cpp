#include "host/ui/graphic_raycaster.h"

#include <algorithm>
#include <cstdint>

#include "host/render/camera.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_group.h"
#include "host/ui/canvas_raycast_filter.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/graphic.h"
#include "host/ui/rect_transform.h"
#include "host/ui/pointer_table.h"
#include "host/ui/rect_transform_utility.h"
#include "host/ui/ui_cast.h"

namespace orv::host {

namespace {

// The filter verdicts of the objects of one ray cast (the point is the same for all): every
// enabled ray filter from the object up passes the point, and no canvas group (up to one that
// ignores its parents) has blocks-raycasts off. Graphics share their ancestors, so each object is
// judged once per cast.
class FilterMemo {
 public:
  FilterMemo(const Vector2& point, const Camera* camera) : point_(point), camera_(camera) {}

  bool Pass(SceneObject* o, bool groups) {
    if (!o) return true;
    Slot* slot = Memo().Insert(o, Slot{}).first;
    int8_t v = groups ? slot->full : slot->filters_only;
    if (v < 0) {
      v = Judge(o, groups) ? 1 : 0;
      // Judging the parents may have grown the table: find the slot again.
      slot = Memo().Insert(o, Slot{}).first;
      (groups ? slot->full : slot->filters_only) = v;
    }
    return v == 1;
  }

  // Starts a cast: the verdicts of the last one are dropped (the table keeps its room).
  static void Begin() { Memo().Clear(); }

 private:
  struct Slot {
    int8_t full = -1;
    int8_t filters_only = -1;
  };
  // One table for all casts (main thread), so a cast does not allocate for its verdicts.
  static PointerTable<Slot>& Memo() {
    static auto* memo = new PointerTable<Slot>();
    return *memo;
  }
  bool Judge(SceneObject* o, bool groups) {
    bool ignore_parents = false;
    for (const auto& c : o->components()) {
      if (c->destroyed() || !c->isActiveAndEnabled()) continue;
      if (auto* f = UiCast<const ICanvasRaycastFilter>(c.get())) {
        if (!f->IsRaycastLocationValid(point_, camera_)) return false;
      } else if (groups) {
        if (auto* group = UiCast<const CanvasGroup>(c.get())) {
          if (!group->blocksRaycasts()) return false;
          if (group->ignoreParentGroups()) ignore_parents = true;
        }
      }
    }
    Transform* parent = o->transform()->parentRaw();
    return Pass(parent ? parent->sceneObject() : nullptr, groups && !ignore_parents);
  }

  Vector2 point_;
  const Camera* camera_;
};

}  // namespace

std::vector<RequiredComponent> GraphicRaycaster::RequiredComponents() const {
  return {Requires<Canvas>()};
}

std::shared_ptr<Canvas> GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
  auto c = canvas();
  if (!c || c->renderMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
  return c->worldCamera().get();
}

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) {
  auto own = canvas();
  if (!own || !own->isActiveAndEnabled()) return;
  const Camera* camera = eventCamera();
  const Vector2 point = data.position;
  const Vector3 view = camera ? camera->transform()->forward() : Vector3::forward();

  // The canvas whose sorting values order its hits: its own with override sorting, else the root.
  std::shared_ptr<Canvas> sorting = own;
  if (!own->isRootCanvas() && !own->overrideSorting()) sorting = own->rootCanvas();

  struct Hit {
    Graphic* graphic;
    int depth;
  };
  std::vector<Hit> hits;
  FilterMemo::Begin();
  FilterMemo filters(point, camera);
  // Graphics mostly share their parent: the canvas above the last parent is kept.
  const Transform* last_parent = nullptr;
  Canvas* last_parent_canvas = nullptr;
  for (const auto& g : Graphic::liveGraphics()) {
    if (!g->raycastTarget() || g->depth() < 0) continue;
    if (const CanvasRenderer* r = g->canvasRendererPtr(); r && r->cull()) continue;
    Canvas* canvas = nullptr;
    const Transform* parent = g->transform()->parentRaw();
    auto here = g->GetComponent<Canvas>();
    if (here && here->isActiveAndEnabled()) {
      canvas = here.get();
    } else if (parent && parent == last_parent) {
      canvas = last_parent_canvas;
    } else {
      canvas = g->canvas().get();
      last_parent = parent;
      last_parent_canvas = canvas;
    }
    if (canvas != own.get()) continue;
    RectTransform* rt = g->rectTransform();
    if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(*rt, point, camera)) continue;
    if (!filters.Pass(g->sceneObject(), true)) continue;
    hits.push_back({g.get(), g->depth()});
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Hit& a, const Hit& b) { return a.depth > b.depth; });

  for (const Hit& h : hits) {
    Transform& t = *h.graphic->transform();
    if (ignore_reversed_ && Vector3::Dot(t.forward(), view) <= 0) continue;
    float distance = 0;
    if (camera) {
      const Vector3 origin = camera->transform()->position();
      const float facing = Vector3::Dot(t.forward(), view);
      if (facing != 0) distance = Vector3::Dot(t.forward(), t.position() - origin) / facing;
      if (distance < 0) continue;  // behind the camera
    }
    RaycastResult r;
    r.gameObject = h.graphic->gameObject();
    r.module = this;
    r.distance = distance;
    r.index = static_cast<int>(out.size());
    r.depth = h.depth;
    r.sortingLayer = sorting->sortingLayerID();
    r.sortingOrder = sorting->sortingOrder();
    r.screenPosition = point;
    r.worldPosition = t.position();
    out.push_back(std::move(r));
  }
}

}  // namespace orv::host
