#pragma once
// Rotation quaternion of the host engine. Euler angles are in degrees in the host engine's
// left-handed convention: a rotation of z degrees about the z axis, then x about the x axis, then
// y about the y axis (q = Y * X * Z). eulerAngles() answers each angle in [0, 360). A plain value
// type; == is true when the two rotations are (nearly) the same.

#include <ostream>

#include "host/math/vector3.h"

namespace orv::host {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  static Quaternion Euler(float x_deg, float y_deg, float z_deg);
  static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& deg) { *this = Euler(deg); }

  static Quaternion AngleAxis(float angle_deg, const Vector3& axis);
  void ToAngleAxis(float& angle_deg, Vector3& axis) const;
  // Rotation whose forward (z) looks along `forward` with y as close to `up` as possible; identity
  // for a zero forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  static Quaternion Inverse(const Quaternion& q);
  static Quaternion Normalize(const Quaternion& q);
  Quaternion normalized() const { return Normalize(*this); }
  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float max_deg);

  constexpr Quaternion operator*(const Quaternion& r) const {
    return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
            w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
  }
  Vector3 operator*(const Vector3& v) const;
  bool operator==(const Quaternion& o) const {
    const float d = Dot(*this, o);
    return (d < 0.0f ? -d : d) > 1.0f - 1e-6f;
  }
  bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace orv::host
