#pragma once
// A value record of four floats, convertible to and from the host's four-vector.

#include <string>

#include "host/math/vector4.h"

namespace orv {

struct Vector4x {
  float x = 0, y = 0, z = 0, w = 0;

  Vector4x() = default;
  Vector4x(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  explicit Vector4x(const host::Vector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}

  host::Vector4 toV4() const { return {x, y, z, w}; }
  // "(x,y,z,w)" with each component in its shortest round-trip text.
  std::string ToString() const;
};

}  // namespace orv
