#pragma once
// 4x4 float matrix of the host engine: column vectors (p' = M * p), elements named m<row><col>
// and stored column by column. A plain value type.

#include <ostream>

#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/math/vector4.h"

namespace orv::host {

struct Matrix4x4 {
  // Column-major: m[col * 4 + row].
  float m[16] = {0};

  static Matrix4x4 zero() { return {}; }
  static Matrix4x4 identity();
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& s);
  // Translation * rotation * scale.
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  // Perspective projection with a vertical field of view in degrees (depth to [-1, 1]).
  static Matrix4x4 Perspective(float fov_deg, float aspect, float z_near, float z_far);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float z_near,
                         float z_far);

  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }
  Vector4 GetColumn(int col) const;
  Vector4 GetRow(int row) const;
  void SetColumn(int col, const Vector4& v);
  void SetRow(int row, const Vector4& v);

  float determinant() const;
  // The zero matrix when singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  bool isIdentity() const;

  Vector3 MultiplyPoint(const Vector3& p) const;  // with the projective divide
  Vector3 MultiplyPoint3x4(const Vector3& p) const;
  Vector3 MultiplyVector(const Vector3& v) const;

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(const Vector4& v) const;
  bool operator==(const Matrix4x4& o) const;
  bool operator!=(const Matrix4x4& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

}  // namespace orv::host
