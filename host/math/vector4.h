/*
 * Four-way arithmetic in which w is treated just like the other components: it counts in Dot, the
 * length, normalisation and equality. A Vector3 converts in implicitly with w 0 and comes back
 * only through an explicit cast that drops w. Interpolation and Distance are composed from the
 * operators further down.
 */
#pragma once
// Four-component float vector of the host engine (shader values, tangents). A plain value type;
// == compares approximately.

#include <cmath>
#include <ostream>

#include "host/math/mathf.h"
#include "host/math/vector3.h"

namespace orv::host {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // The default w of 0 also applies to implicit conversions, so a caller that needs another value,
  // such as 1 for a position, must pass it.
  constexpr Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
  constexpr explicit operator Vector3() const { return {x, y, z}; }

  static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
  static constexpr Vector4 one() { return {1, 1, 1, 1}; }

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // The length includes w: (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8). Lengths of 1e-5
  // or less give zero.
  Vector4 normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
  }

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  // At t 1 the result is a + (b - a), which rounding can leave slightly off b.
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return a + (b - a) * t;
  }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }

  constexpr Vector4 operator+(const Vector4& o) const {
    return {x + o.x, y + o.y, z + o.z, w + o.w};
  }
  constexpr Vector4 operator-(const Vector4& o) const {
    return {x - o.x, y - o.y, z - o.z, w - o.w};
  }
  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4 operator*(float k) const { return {x * k, y * k, z * k, w * k}; }
  constexpr Vector4 operator/(float k) const { return {x / k, y / k, z / k, w / k}; }
  // Sums the squared differences of the four components, so a difference in w alone can make two
  // vectors unequal.
  constexpr bool operator==(const Vector4& o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  constexpr bool operator!=(const Vector4& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const Vector4& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

}  // namespace orv::host
