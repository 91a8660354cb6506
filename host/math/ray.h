#pragma once
// A half line: origin and a unit direction. A plain value type.

#include <ostream>

#include "host/math/vector3.h"

namespace orv::host {

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward();

  Ray() = default;
  // The direction is normalised.
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.normalized()) {}

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

inline std::ostream& operator<<(std::ostream& os, const Ray& r) {
  return os << "(origin: " << r.origin << ", dir: " << r.direction << ")";
}

}  // namespace orv::host
