/*
 * A four-channel colour with named constants, channel-wise arithmetic, interpolation and
 * conversion to and from Vector4. No operation except Lerp, which limits its t, clamps anything,
 * so results can leave the 0..1 range. Alpha takes part in the arithmetic and in equality like the
 * other channels, but not in the brightness helpers.
 */
#pragma once
// Linear RGBA colour with float channels (normally 0..1) of the host engine. A plain value type;
// == compares approximately.

#include <ostream>

#include "host/math/mathf.h"
#include "host/math/vector4.h"

namespace orv::host {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  // Leaves alpha at 0, so a default colour equals clear(), whereas the three-argument constructor
  // gives an opaque one.
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr explicit operator Vector4() const { return {r, g, b, a}; }

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.921568632f, 0.0156862754f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color grey() { return gray(); }

  // There is no range check: any index other than 0, 1 or 2 selects alpha.
  float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  // The weights add up to 1, so a grey with equal channels keeps its value.
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }

  // A t outside 0..1 extrapolates: from 0.2 to 0.6 with t = 2 gives 1.0.
  static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  static constexpr Color Lerp(const Color& x, const Color& y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }

  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Scales alpha too, so halving an opaque colour also makes it half transparent.
  constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
  constexpr Color operator/(float k) const { return {r / k, g / k, b / k, a / k}; }
  // Equal means a distance below 1e-5 over all four channels: a difference of 0.000005 in one
  // channel passes, 0.00002 does not. This is not transitive, so it does not suit hashing or
  // grouping by equality. A NaN channel makes a colour unequal even to itself.
  constexpr bool operator==(const Color& o) const {
    return Vector4(r - o.r, g - o.g, b - o.b, a - o.a).sqrMagnitude() < 1e-10f;
  }
  constexpr bool operator!=(const Color& o) const { return !(*this == o); }
};

constexpr Color operator*(float k, const Color& c) { return c * k; }

inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace orv::host
