#include "host/render/camera.h"

#include <cmath>

#include "host/math/mathf.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace orv::host {

std::shared_ptr<Camera> Camera::main() {
  for (const auto& o : SceneObject::FindGameObjectsWithTag("MainCamera")) {
    for (const auto& cam : o->GetComponents<Camera>())
      if (cam->isActiveAndEnabled()) return cam;
  }
  return nullptr;
}

bool Camera::ConflictsWith(const Component& existing) const { return IsKind<Camera>(existing); }

float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Rect Camera::pixelRect() const {
  const auto w = static_cast<float>(Screen::width());
  const auto h = static_cast<float>(Screen::height());
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }

int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

Vector3 Camera::HalfExtents() const {
  const float half_h =
      orthographic_ ? orthographic_size_ : std::tan(field_of_view_ * 0.5f * Mathf::Deg2Rad);
  return {half_h * aspect(), half_h, 1};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const auto t = transform();
  const Vector3 local = t ? Quaternion::Inverse(t->rotation()) * (world - t->position()) : world;
  const Vector3 half = HalfExtents();
  // Perspective divides by the distance; a point in the camera's plane has no image.
  const float scale = orthographic_ ? 1.0f : (local.z != 0 ? 1.0f / local.z : 0.0f);
  return {0.5f + 0.5f * local.x * scale / half.x, 0.5f + 0.5f * local.y * scale / half.y, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const Vector3 half = HalfExtents();
  const float scale = orthographic_ ? 1.0f : v.z;
  const Vector3 local((v.x * 2 - 1) * half.x * scale, (v.y * 2 - 1) * half.y * scale, v.z);
  const auto t = transform();
  return t ? t->position() + t->rotation() * local : local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  const Rect r = pixelRect();
  return {r.width != 0 ? (s.x - r.x) / r.width : 0, r.height != 0 ? (s.y - r.y) / r.height : 0,
          s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  const Vector3 origin = ViewportToWorldPoint({v.x, v.y, near_});
  if (orthographic_) return Ray(origin, transform() ? transform()->forward() : Vector3::forward());
  const auto t = transform();
  return Ray(origin, origin - (t ? t->position() : Vector3::zero()));
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace orv::host
