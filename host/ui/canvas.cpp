/*
 * Keeps a list of enabled canvases and fits root canvases to the screen or to a camera's view.
 * OnEnable and the setters for mode, camera, distance and scale end in Place, which sets the
 * rect's size, position, rotation and scale together. Place leaves world-space, inactive and
 * nested canvases as they are. PlaceRootCanvases repeats the work for the whole list.
 */
#include "host/ui/canvas.h"

#include <cmath>
#include <vector>

#include "host/log/host_log.h"
#include "host/math/mathf.h"
#include "host/render/camera.h"
#include "host/render/sorting_layer.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas_update_registry.h"
#include "host/ui/rect_transform.h"

namespace orv::host {
namespace {

// The enabled canvases on active objects, in enable order.
std::vector<std::weak_ptr<Canvas>>& LiveCanvases() {
  // Allocated once and not deleted, so the list still exists if a canvas is disabled while static
  // objects are being destroyed at exit.
  static auto* list = new std::vector<std::weak_ptr<Canvas>>();
  return *list;
}

}  // namespace

std::vector<RequiredComponent> Canvas::RequiredComponents() const {
  return {Requires<RectTransform>()};
}

bool Canvas::ConflictsWith(const Component& existing) const { return IsKind<Canvas>(existing); }

void Canvas::OnEnable() {
  LiveCanvases().push_back(std::static_pointer_cast<Canvas>(shared_from_this()));
  Place();
}

void Canvas::OnDisable() {
  // Also sweeps out entries whose canvas has already expired, not just this one.
  std::erase_if(LiveCanvases(), [&](const std::weak_ptr<Canvas>& w) {
    auto c = w.lock();
    return !c || c.get() == this;
  });
}

void Canvas::SetRenderMode(RenderMode mode) {
  render_mode_ = mode;
  Place();
}

void Canvas::SetWorldCamera(const std::shared_ptr<Camera>& camera) {
  camera_ = camera;
  Place();
}

void Canvas::SetPlaneDistance(float distance) {
  plane_distance_ = distance;
  Place();
}

void Canvas::SetSortingLayerID(int id) {
  if (!SortingLayer::IsValid(id)) {
    HostLog::LogError("Canvas '" + name() + "': no sorting layer has the id " + std::to_string(id));
    return;
  }
  sorting_layer_id_ = id;
}

std::string Canvas::sortingLayerName() const { return SortingLayer::IDToName(sorting_layer_id_); }

void Canvas::SetSortingLayerName(const std::string& layer) {
  const int id = SortingLayer::NameToID(layer);
  if (id < 0) {
    HostLog::LogError("Canvas '" + name() + "': no sorting layer is named '" + layer + "'");
    return;
  }
  sorting_layer_id_ = id;
}

bool Canvas::isRootCanvas() const {
  const SceneObject* owner = sceneObject();
  if (!owner) return true;
  // Only enabled canvases on active ancestors count, so disabling a parent canvas can turn a
  // nested one into a root.
  for (Transform* p = owner->transform()->parentRaw(); p; p = p->parentRaw()) {
    for (const auto& c : p->sceneObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) return false;
  }
  return true;
}

std::shared_ptr<Canvas> Canvas::rootCanvas() const {
  auto root = std::static_pointer_cast<Canvas>(const_cast<Canvas*>(this)->shared_from_this());
  const SceneObject* owner = sceneObject();
  if (!owner) return root;
  // The climb does not stop at the first match: each canvas found higher up replaces the last, so
  // the topmost enabled one is returned.
  for (Transform* p = owner->transform()->parentRaw(); p; p = p->parentRaw()) {
    for (const auto& c : p->sceneObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) root = c;
  }
  return root;
}

void Canvas::SetScaleFactor(float factor) {
  if (factor == scale_factor_) return;
  scale_factor_ = factor;
  Place();
}

void Canvas::Place() {
  if (!isActiveAndEnabled() || render_mode_ == RenderMode::WorldSpace || !isRootCanvas()) return;
  auto rect = std::dynamic_pointer_cast<RectTransform>(transform());
  if (!rect) return;
  const auto sw = static_cast<float>(Screen::width());
  const auto sh = static_cast<float>(Screen::height());
  const float factor = scale_factor_ > 0 ? scale_factor_ : 1.0f;
  // The size shrinks by the factor and the scale grows by it, so the canvas still covers the
  // screen: 1920 x 1080 at factor 2 gives a rect of 960 x 540 scaled by 2. A factor of zero or
  // less counts as 1.
  const Vector2 size(sw / factor, sh / factor);
  rect->SetAnchors(Vector2::zero(), Vector2::zero());
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta(size);

  Vector3 position(sw * 0.5f, sh * 0.5f, 0);
  Quaternion rotation = Quaternion::identity();
  float scale = factor;
  const auto camera = render_mode_ == RenderMode::ScreenSpaceCamera ? camera_.lock() : nullptr;
  if (Alive(camera) && camera->transform()) {
    const auto view = camera->transform();
    position = view->position() + view->forward() * plane_distance_;
    rotation = view->rotation();
    // The height the camera sees at the plane: an orthographic size of 5 gives 10, and a 60 degree
    // field of view at distance 100 gives about 115.5. Dividing by the rect's height makes the
    // canvas fill the view from top to bottom.
    const float view_height =
        camera->orthographic()
            ? 2.0f * camera->orthographicSize()
            : 2.0f * plane_distance_ * std::tan(camera->fieldOfView() * 0.5f * Mathf::Deg2Rad);
    scale = view_height / size.y;
  }
  rect->SetPosition(position);
  rect->SetRotation(rotation);
  const Transform* parent = rect->parentRaw();
  const Vector3 parent_scale = parent ? parent->lossyScale() : Vector3::one();
  // Divides out the parent's scale, since the local scale is multiplied by it again: a wanted
  // scale of 2 under a parent scaled by 4 becomes 0.5. An axis where the parent's scale is 0 gets
  // 0 instead of a division by zero.
  rect->SetLocalScale({parent_scale.x != 0 ? scale / parent_scale.x : 0,
                       parent_scale.y != 0 ? scale / parent_scale.y : 0,
                       parent_scale.z != 0 ? scale / parent_scale.z : 0});
}

void Canvas::ForceUpdateCanvases() { CanvasUpdateRegistry::PerformUpdate(); }

void Canvas::PlaceRootCanvases() {
  // Works on a copy, so a canvas enabled or disabled during placing cannot invalidate the loop.
  const auto canvases = LiveCanvases();
  for (const auto& weak : canvases)
    if (auto c = weak.lock()) c->Place();
}

std::vector<std::shared_ptr<Canvas>> Canvas::liveRootCanvases() {
  std::vector<std::shared_ptr<Canvas>> out;
  for (const auto& weak : LiveCanvases())
    if (auto c = weak.lock(); c && c->isActiveAndEnabled() && c->isRootCanvas())
      out.push_back(std::move(c));
  return out;
}

}  // namespace orv::host
