/*
 * Does the plain two-component arithmetic itself and hands the longer algorithms to Vector3:
 * MoveTowards, Angle, ClampMagnitude and SmoothDamp widen their arguments with z 0, call the 3D
 * version and, where a vector comes back, drop its z. Since z is 0 on every input it adds nothing
 * to lengths or angles, so the results are the 2D ones. SmoothDamp's velocity lives with the
 * caller, who passes it in again on the next step.
 */
#pragma once
// Two-component float vector of the host engine. A plain value type; == compares approximately
// (squared distance below 1e-10).

#include <cmath>
#include <ostream>

#include "host/math/mathf.h"
#include "host/math/vector3.h"

namespace orv::host {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  // Drops z.
  constexpr explicit Vector2(const Vector3& v) : x(v.x), y(v.y) {}
  // Implicit, which is what lets the wrappers below pass a Vector2 where a Vector3 is expected.
  // The way back loses z and has to be spelled out.
  constexpr operator Vector3() const { return {x, y, 0.0f}; }

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 down() { return {0, -1}; }
  static constexpr Vector2 left() { return {-1, 0}; }
  static constexpr Vector2 right() { return {1, 0}; }

  // Index 0 is x; every other value, 2 or -1 included, gives y.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }

  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // A length of 1e-5 or less gives zero rather than a division by a tiny number. (3, 4) has length
  // 5 and becomes (0.6, 0.8).
  Vector2 normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? Vector2(x / m, y / m) : zero();
  }
  void Normalize() { *this = normalized(); }
  void Set(float x_, float y_) { x = x_, y = y_; }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) {
    return {a.x * b.x, a.y * b.y};
  }
  static float Distance(const Vector2& a, const Vector2& b) {
    return Vector2(a.x - b.x, a.y - b.y).magnitude();
  }
  // t is not limited, so values outside 0 to 1 extrapolate: from 2 to 6 with t 1.5 gives 2 + 4 *
  // 1.5 = 8.
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float max_delta) {
    return Vector2(Vector3::MoveTowards(current, target, max_delta));
  }
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  static float Angle(const Vector2& from, const Vector2& to) { return Vector3::Angle(from, to); }
  static Vector2 ClampMagnitude(const Vector2& v, float max_length) {
    return Vector2(Vector3::ClampMagnitude(v, max_length));
  }
  static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                            float smooth_time, float max_speed, float delta_time) {
    // The 3D version updates velocity through a Vector3 reference, so a widened copy goes in and
    // is written back below. Without the write-back each step would start again from the old
    // velocity.
    Vector3 vel = velocity;
    const Vector2 out(
        Vector3::SmoothDamp(current, target, vel, smooth_time, max_speed, delta_time));
    velocity = Vector2(vel);
    return out;
  }
  static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                            float smooth_time, float delta_time) {
    return SmoothDamp(current, target, velocity, smooth_time, Mathf::Infinity, delta_time);
  }

  constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float k) const { return {x * k, y * k}; }
  constexpr Vector2 operator/(float k) const { return {x / k, y / k}; }
  Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
  Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
  Vector2& operator*=(float k) { return *this = *this * k; }
  Vector2& operator/=(float k) { return *this = *this / k; }
  // The limit applies to the squared distance, so points closer than about 1e-5 are equal. This is
  // not transitive: steps of 8e-6 give 6.4e-11 and pass, but two such steps in a row give 2.56e-10
  // and fail.
  constexpr bool operator==(const Vector2& o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }
};

constexpr Vector2 operator*(float k, const Vector2& v) { return v * k; }

inline std::ostream& operator<<(std::ostream& os, const Vector2& v) {
  return os << "(" << v.x << ", " << v.y << ")";
}

}  // namespace orv::host
