/*
 * Keeps a process-wide list of enabled cameras and does the projection arithmetic between world,
 * viewport and screen. HalfExtents gives the size of the view, on which the world conversions, the
 * rays and the frustum planes rest; it takes the aspect from pixelRect unless one is set.
 * Conversions between world and screen go through viewport coordinates. OnEnable and OnDisable
 * maintain the list that allCameras reads, whereas main searches by tag.
 */
#include "host/render/camera.h"

#include <algorithm>
#include <cmath>

#include "host/math/mathf.h"
#include "host/render/render_step.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace orv::host {
namespace {

// The enabled cameras, in enabling order; a camera leaves when it is disabled or destroyed.
std::vector<Camera*>& Enabled() {
  // Allocated once and never freed, so a camera disabled during static destruction still finds a
  // live list. The raw pointers do not keep cameras alive.
  static auto* cameras = new std::vector<Camera*>();
  return *cameras;
}

}  // namespace

// The result is a separate vector of owning pointers, so a caller may enable or disable cameras
// while walking it.
std::vector<std::shared_ptr<Camera>> Camera::allCameras() {
  std::vector<std::shared_ptr<Camera>> out;
  out.reserve(Enabled().size());
  for (Camera* c : Enabled())
    out.push_back(std::static_pointer_cast<Camera>(c->shared_from_this()));
  return out;
}

void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() { std::erase(Enabled(), this); }

void Camera::SetReplacementShader(std::shared_ptr<Shader> shader, std::string tag) {
  replacement_shader_ = std::move(shader);
  replacement_tag_ = std::move(tag);
}

void Camera::ResetReplacementShader() {
  replacement_shader_.reset();
  replacement_tag_.clear();
}

void Camera::CopyFrom(const Camera& other) {
  if (&other == this) return;
  clear_flags_ = other.clear_flags_;
  background_ = other.background_;
  culling_mask_ = other.culling_mask_;
  orthographic_ = other.orthographic_;
  orthographic_size_ = other.orthographic_size_;
  field_of_view_ = other.field_of_view_;
  // The stored value, not aspect(): a 0 is copied as 0, so an automatic aspect stays automatic.
  aspect_ = other.aspect_;
  near_ = other.near_;
  far_ = other.far_;
  depth_ = other.depth_;
  rendering_path_ = other.rendering_path_;
  allow_hdr_ = other.allow_hdr_;
  occlusion_culling_ = other.occlusion_culling_;
  allow_msaa_ = other.allow_msaa_;
  layer_cull_distances_ = other.layer_cull_distances_;
  rect_ = other.rect_;
  target_texture_ = other.target_texture_;
  replacement_shader_ = other.replacement_shader_;
  replacement_tag_ = other.replacement_tag_;
  const auto mine = transform();
  const auto theirs = other.transform();
  if (mine && theirs) {
    mine->SetPositionAndRotation(theirs->position(), theirs->rotation());
  }
}

void Camera::Render() { RenderStep::RenderCamera(*this); }

std::shared_ptr<Camera> Camera::main() {
  for (const auto& o : SceneObject::FindGameObjectsWithTag("MainCamera")) {
    // A tagged object without an enabled camera is passed over, and the search goes on to the next
    // one.
    for (const auto& cam : o->GetComponents<Camera>())
      if (cam->isActiveAndEnabled()) return cam;
  }
  return nullptr;
}

bool Camera::ConflictsWith(const Component& existing) const { return IsKind<Camera>(existing); }

// Zero or less means automatic. On a 1920 x 1080 screen with a rect half as wide, that is 960 /
// 1080, about 0.89. An empty height gives 1 instead of a division by zero.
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

// In perspective, 60 degrees gives tan(30), about 0.577, as the half height at distance 1; an
// aspect of 2 makes the half width about 1.155. The callers here do not read z.
Vector3 Camera::HalfExtents() const {
  const float half_h =
      orthographic_ ? orthographic_size_ : std::tan(field_of_view_ * 0.5f * Mathf::Deg2Rad);
  return {half_h * aspect(), half_h, 1};
}

// With half.y 0.577, a point 0.577 up at distance 1 gives y = 1, the top edge; at distance 2 it
// gives 0.75. The returned z is negative behind the camera, where perspective also mirrors x and
// y, so check its sign before using them.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const auto t = transform();
  const Vector3 local = t ? Quaternion::Inverse(t->rotation()) * (world - t->position()) : world;
  const Vector3 half = HalfExtents();
  // Perspective divides by the distance; a point in the camera's plane has no image.
  const float scale = orthographic_ ? 1.0f : (local.z != 0 ? 1.0f / local.z : 0.0f);
  return {0.5f + 0.5f * local.x * scale / half.x, 0.5f + 0.5f * local.y * scale / half.y, local.z};
}

// Reverses WorldToViewportPoint: a viewport x of 0.75 becomes 0.5 of the half width, in
// perspective multiplied by the distance v.z. A perspective point with z = 0 therefore lands on
// the camera's own position.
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
  // Orthographic rays are all parallel to the forward axis; only their origins differ.
  if (orthographic_) return Ray(origin, transform() ? transform()->forward() : Vector3::forward());
  const auto t = transform();
  // In perspective the direction runs from the eye to the point on the near plane.
  return Ray(origin, origin - (t ? t->position() : Vector3::zero()));
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

std::array<FrustumPlane, 6> Camera::FrustumPlanes() const {
  const Vector3 half = HalfExtents();
  // In the camera's own space (looking along +z): inside when dot(n, p) + d >= 0.
  std::array<FrustumPlane, 6> local;
  // With near at 0.3, a point at z = 0.3 gives 0.3 - 0.3 = 0, just on the plane, and a nearer one
  // turns negative.
  local[0] = {{0, 0, 1}, -near_};
  local[1] = {{0, 0, -1}, far_};
  if (orthographic_) {
    local[2] = {{1, 0, 0}, half.x};
    local[3] = {{-1, 0, 0}, half.x};
    local[4] = {{0, 1, 0}, half.y};
    local[5] = {{0, -1, 0}, half.y};
  } else {
    // x >= -z * half.x and so on: the side planes pass through the eye.
    local[2] = {Vector3(1, 0, half.x).normalized(), 0};
    local[3] = {Vector3(-1, 0, half.x).normalized(), 0};
    local[4] = {Vector3(0, 1, half.y).normalized(), 0};
    local[5] = {Vector3(0, -1, half.y).normalized(), 0};
  }
  const auto t = transform();
  if (!t) return local;
  // p_local = R^-1 (p - pos), so dot(n, p_local) + d = dot(R n, p) + d - dot(R n, pos).
  const Quaternion r = t->rotation();
  const Vector3 pos = t->position();
  std::array<FrustumPlane, 6> world;
  for (size_t i = 0; i < local.size(); ++i) {
    const Vector3 n = r * local[i].normal;
    // For an unrotated camera at z = 10 with near 0.3, the near plane's distance becomes -0.3 - 10
    // = -10.3, so it passes through z = 10.3.
    world[i] = {n, local[i].distance - Vector3::Dot(n, pos)};
  }
  return world;
}

bool Camera::SeesBounds(const Bounds& b) const {
  for (const FrustumPlane& p : FrustumPlanes()) {
    // The box's reach along the normal: its corner farthest to the inner side.
    const float reach = std::abs(p.normal.x) * b.extents.x + std::abs(p.normal.y) * b.extents.y +
                        std::abs(p.normal.z) * b.extents.z;
    // A centre 2 units outside with a reach of 3 gives 1, so the box is kept. It is refused once
    // even its innermost corner is outside one plane; a box that just touches gives 0 and passes.
    if (Vector3::Dot(p.normal, b.center) + p.distance + reach < 0) return false;
  }
  return true;
}

}  // namespace orv::host
