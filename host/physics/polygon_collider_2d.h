#pragma once
// A 2D polygon shape on a scene object: its points and an offset, in the object's space (the
// transform's position, rotation and scale place it in the world). OverlapPoint answers whether a
// world point, projected into the object's plane (its local z dropped), falls inside the polygon
// (even-odd rule; points on an edge count as inside). Data and that test only: no 2D physics.
//
// Main thread only.

#include <memory>
#include <vector>

#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace orv::host {

class PolygonCollider2D : public Component {
 public:
  // A default shape: the square of side 1 around the origin.
  PolygonCollider2D();

  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> points) { points_ = std::move(points); }
  const Vector2& offset() const { return offset_; }
  void SetOffset(const Vector2& o) { offset_ = o; }

  // False for a polygon of fewer than three points.
  bool OverlapPoint(const Vector3& world_point) const;

  // "OnDeserialize": {"points": [[x, y], ...], "offset": [x, y]}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<PolygonCollider2D>(*this);
  }

 private:
  std::vector<Vector2> points_;
  Vector2 offset_;
};

}  // namespace orv::host
