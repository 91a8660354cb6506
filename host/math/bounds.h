/*
 * An axis-aligned box stored as centre and half-size, with corners and full size computed on
 * demand. Growing it by a point or another box goes through the min/max form and back, while the
 * queries compare corners axis by axis.
 */
#pragma once
// Axis-aligned 3D box given by its centre and half-size (extents). A plain value type.

#include <ostream>

#include "host/math/vector3.h"

namespace orv::host {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // Takes the full size, not the extents: a size of 4 on an axis is stored as 2.
  constexpr Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void SetSize(const Vector3& s) { extents = s * 0.5f; }
  // Corners 2 and 6 on an axis give extents 2 and centre 4. The order is not checked; swapped
  // corners give negative extents, and Contains is then false for every point.
  void SetMinMax(const Vector3& mn, const Vector3& mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }
  void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  // Adding the two opposite corners is enough to cover the whole axis-aligned box.
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
  // The amount is added to the full size, so Expand(2) moves each face outward by 1.
  void Expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }
  void Expand(const Vector3& amount) { extents += amount * 0.5f; }
  // Faces inclusive.
  constexpr bool Contains(const Vector3& p) const {
    const Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  // Boxes overlap only if their ranges meet on all three axes; touching faces count.
  constexpr bool Intersects(const Bounds& o) const {
    const Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  // Clamps each axis separately. A point inside the box comes back unchanged, so its SqrDistance
  // is 0.
  Vector3 ClosestPoint(const Vector3& p) const {
    return Vector3::Max(min(), Vector3::Min(max(), p));
  }
  float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }

  constexpr bool operator==(const Bounds& o) const {
    return center == o.center && extents == o.extents;
  }
  constexpr bool operator!=(const Bounds& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const Bounds& b) {
  return os << "Center: " << b.center << ", Extents: " << b.extents;
}

}  // namespace orv::host
