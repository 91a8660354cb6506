/*
 * Tests points against a polygon and loads its shape from template data. OverlapPoint brings the
 * world point into local space, subtracts the offset and walks the edges once, checking each for
 * contact before counting crossings.
 */
#include "host/physics/polygon_collider_2d.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "host/scene/transform.h"

namespace orv::host {

namespace {

// The cross product rejects points off the line, the range check those beyond its ends.
bool OnSegment(const Vector2& a, const Vector2& b, const Vector2& p) {
  const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  if (cross > 1e-5f || cross < -1e-5f) return false;
  return p.x >= std::min(a.x, b.x) - 1e-5f && p.x <= std::max(a.x, b.x) + 1e-5f &&
         p.y >= std::min(a.y, b.y) - 1e-5f && p.y <= std::max(a.y, b.y) + 1e-5f;
}

Vector2 Point(const nlohmann::json& v, Vector2 fallback) {
  if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return fallback;
  return {v[0].get<float>(), v[1].get<float>()};
}

}  // namespace

PolygonCollider2D::PolygonCollider2D()
    : points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

bool PolygonCollider2D::OverlapPoint(const Vector3& world_point) const {
  if (points_.size() < 3) return false;
  auto t = transform();
  const Vector3 local3 = t ? t->InverseTransformPoint(world_point) : world_point;
  const Vector2 p(local3.x - offset_.x, local3.y - offset_.y);
  bool inside = false;
  for (size_t i = 0, j = points_.size() - 1; i < points_.size(); j = i++) {
    const Vector2& a = points_[i];
    const Vector2& b = points_[j];
    if (OnSegment(a, b, p)) return true;
    // Exactly one end must lie above p.y, so a shared vertex is not counted twice and the division
    // never meets a horizontal edge.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

bool PolygonCollider2D::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto j = nlohmann::json::parse(arg, nullptr, false);
  // Unreadable data still counts as handled and changes nothing.
  if (!j.is_object()) return true;
  if (auto it = j.find("points"); it != j.end() && it->is_array()) {
    std::vector<Vector2> pts;
    // A malformed entry becomes a default point, not a gap.
    for (const auto& v : *it) pts.push_back(Point(v, {}));
    points_ = std::move(pts);
  }
  if (auto it = j.find("offset"); it != j.end()) offset_ = Point(*it, offset_);
  return true;
}

}  // namespace orv::host
