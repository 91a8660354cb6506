/*
 * Ages, drops and lays trail points in LateUpdate(), in that order, so a new point starts at age 0
 * and old ones still expire while emission is off. The last laid position is held apart from the
 * points, so an object at rest lays nothing even after its whole trail has expired.
 */
#include "host/render/trail_renderer.h"

#include <algorithm>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index >= 0 && index < positionCount()) return points_[index].position;
  HostLog::LogError("TrailRenderer.GetPosition: index " + std::to_string(index) +
                    " out of bounds (" + std::to_string(positionCount()) + " positions)");
  return Vector3::zero();
}

void TrailRenderer::LateUpdate() {
  const float dt = Time::deltaTime();
  for (auto& p : points_) p.age += dt;
  const float lifetime = time_;
  points_.erase(std::remove_if(points_.begin(), points_.end(),
                               [lifetime](const Point& p) { return p.age >= lifetime; }),
                points_.end());
  // Written as a negation so that a NaN lifetime, like zero or a negative one, lays nothing.
  if (!emitting_ || !(time_ > 0)) return;
  auto t = transform();
  if (!t) return;
  const Vector3 at = t->position();
  if (last_laid_ && Vector3::Distance(*last_laid_, at) < min_vertex_distance_) return;
  points_.push_back({at, 0});
  last_laid_ = at;
}

// Forgetting the last position too makes the next emitting update lay a point however little the
// object moved.
void TrailRenderer::Clear() {
  points_.clear();
  last_laid_.reset();
}

bool TrailRenderer::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = TemplateAssets::ParseData(arg, "TrailRenderer");
  ReadRendererData(data);
  TemplateAssets::Read(data, "time", time_);
  TemplateAssets::Read(data, "startWidth", start_width_);
  TemplateAssets::Read(data, "endWidth", end_width_);
  TemplateAssets::Read(data, "startColor", start_color_);
  TemplateAssets::Read(data, "endColor", end_color_);
  TemplateAssets::Read(data, "minVertexDistance", min_vertex_distance_);
  TemplateAssets::Read(data, "emitting", emitting_);
  return true;
}

bool TrailRenderer::ConflictsWith(const Component& existing) const {
  return IsKind<Renderer>(existing);
}

// The copy constructor brings the points along; clearing them lets the copy lay its first point at
// its own position.
std::shared_ptr<Component> TrailRenderer::Clone() const {
  auto copy = std::make_shared<TrailRenderer>(*this);
  copy->Clear();
  return copy;
}

}  // namespace orv::host
