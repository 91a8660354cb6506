/*
 * Provides the vector arithmetic that Vector2 and Vector4 also draw on, as small functions that
 * mostly return new values. The functions that normalise, project, limit or measure angles work
 * from Dot and the squared length, and they test for a zero length before dividing. The / operator
 * has no such test. SmoothDamp is the one calculation that spans several calls: the caller keeps
 * velocity between steps, and the body stands after the struct.
 */
#pragma once
// Three-component float vector of the host engine (left-handed: x right, y up, z forward). A plain
// value type. == compares approximately (squared distance below 1e-10), as the host engine does.

#include <cmath>
#include <ostream>

#include "host/math/mathf.h"

namespace orv::host {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  // Index 0 is x and 1 is y; every other value gives z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Zero when the vector is (nearly) zero.
  Vector3 normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? Vector3(x / m, y / m, z / m) : zero();
  }
  void Normalize() { *this = normalized(); }
  void Set(float x_, float y_, float z_) { x = x_, y = y_, z = z_; }

  static constexpr float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  // Order matters: Cross(right, up) is (0, 0, 1), which is forward, and swapping the arguments
  // flips the sign.
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  static float Distance(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
  }
  static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  // Steps along the straight line and returns target itself once it is within reach, so repeated
  // calls end exactly there: from x 0 to x 10 with max_delta 4 the results are 4, 8, 10. A
  // negative max_delta moves away from target.
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float max_delta) {
    const Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
    const float m = d.magnitude();
    // The zero test covers a negative max_delta with coinciding points, where the first test fails
    // and the division below would be by zero.
    if (m <= max_delta || m == 0.0f) return target;
    const float k = max_delta / m;
    return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k};
  }
  static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  // Unsigned angle in degrees.
  static float Angle(const Vector3& from, const Vector3& to) {
    // A single square root of the product replaces one root for each length.
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient of parallel vectors slightly past 1, where acos returns NaN;
    // the clamp keeps it in the domain.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // Compares squares, so only vectors that need shortening pay for a root. (6, 8, 0) limited to 5
  // has 100 > 25, then k = 5 / 10 and the result is (3, 4, 0).
  static Vector3 ClampMagnitude(const Vector3& v, float max_length) {
    const float sq = v.sqrMagnitude();
    if (sq <= max_length * max_length) return v;
    const float k = max_length / std::sqrt(sq);
    return {v.x * k, v.y * k, v.z * k};
  }
  // on_normal may have any length, because dividing by its squared length cancels the scale: (3,
  // 4, 0) on (2, 0, 0) gives k = 6 / 4 = 1.5 and the result (3, 0, 0).
  static Vector3 Project(const Vector3& v, const Vector3& on_normal) {
    const float sq = on_normal.sqrMagnitude();
    if (sq < Mathf::Epsilon) return zero();
    const float k = Dot(v, on_normal) / sq;
    return {on_normal.x * k, on_normal.y * k, on_normal.z * k};
  }
  // Removes the part of v along the normal and keeps the rest. With a zero normal Project returns
  // zero, so v comes back unchanged.
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& plane_normal) {
    const Vector3 p = Project(v, plane_normal);
    return {v.x - p.x, v.y - p.y, v.z - p.z};
  }
  // normal must have unit length, since nothing here divides by it. With normal (0, 1, 0), dir (1,
  // -1, 0) gives k = 2 and the result (1, 1, 0).
  static constexpr Vector3 Reflect(const Vector3& dir, const Vector3& normal) {
    const float k = -2.0f * Dot(normal, dir);
    return {normal.x * k + dir.x, normal.y * k + dir.y, normal.z * k + dir.z};
  }
  // Per-component critically damped smoothing; velocity is carried by the caller.
  static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& velocity,
                            float smooth_time, float max_speed, float delta_time);
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smooth_time, float delta_time) {
    return SmoothDamp(current, target, velocity, smooth_time, Mathf::Infinity, delta_time);
  }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float k) const { return {x * k, y * k, z * k}; }
  constexpr Vector3 operator/(float k) const { return {x / k, y / k, z / k}; }
  Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
  Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
  Vector3& operator*=(float k) { return *this = *this * k; }
  Vector3& operator/=(float k) { return *this = *this / k; }
  constexpr bool operator==(const Vector3& o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }
};

constexpr Vector3 operator*(float k, const Vector3& v) { return v * k; }

inline Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& velocity,
                                   float smooth_time, float max_speed, float delta_time) {
  // The negated comparison catches NaN as well as zero and negative steps; velocity is then left
  // as it was.
  if (!(delta_time > 0.0f)) return current;
  // The floor keeps omega finite when smooth_time is zero or negative.
  smooth_time = Mathf::Max(0.0001f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float x = omega * delta_time;
  // A rational approximation of e^-x that stays between 0 and 1 for positive x, so long steps
  // decay instead of blowing up. x = 1 gives 1 / 2.715, about 0.368.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  // target is replaced below to match the limited change, but the overshoot test needs the goal
  // the caller asked for.
  const Vector3 original_to = target;
  // The speed limit bounds the length of the whole change, not each axis.
  const Vector3 change = ClampMagnitude(current - target, max_speed * smooth_time);
  target = current - change;
  const Vector3 temp = (velocity + change * omega) * delta_time;
  velocity = (velocity - temp * omega) * exp;
  Vector3 output = target + (change + temp) * exp;
  // The dot product is positive when output has passed the goal in the direction of travel.
  // Clearing velocity too stops the next step from carrying on past it.
  if (Dot(original_to - current, output - original_to) > 0.0f) {  // never overshoot
    output = original_to;
    velocity = zero();
  }
  return output;
}

inline std::ostream& operator<<(std::ostream& os, const Vector3& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace orv::host
