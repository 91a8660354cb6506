/*
 * Builds, combines, inverts and applies 4x4 transforms. The factories start from the zero or
 * identity matrix and fill elements through operator()(row, col), which hides the column-major
 * storage from the rest of the code. Points and vectors are columns on the right, so in A * B the
 * matrix B acts first. Translation sits in column 3, and that column is what separates the point
 * functions from MultiplyVector.
 */
#include "host/math/matrix4x4.h"

#include <cmath>

namespace orv::host {

Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 r;
  r(0, 0) = r(1, 1) = r(2, 2) = r(3, 3) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
  Matrix4x4 r = identity();
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  // Expands a unit quaternion into its 3x3 rotation. The length is not corrected here, so a
  // quaternion that is not normalized yields a matrix that also distorts.
  const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 r = identity();
  r(0, 0) = 1 - (yy + zz);
  r(0, 1) = xy - wz;
  r(0, 2) = xz + wy;
  r(1, 0) = xy + wz;
  r(1, 1) = 1 - (xx + zz);
  r(1, 2) = yz - wx;
  r(2, 0) = xz - wy;
  r(2, 1) = yz + wx;
  r(2, 2) = 1 - (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  Matrix4x4 r = identity();
  r(0, 0) = s.x;
  r(1, 1) = s.y;
  r(2, 2) = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
  // Equals Translate * Rotate * Scale without two full products: scaling first means multiplying
  // column 0 by s.x, column 1 by s.y and column 2 by s.z, and the translation is then written in
  // unscaled.
  Matrix4x4 r = Rotate(q);
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= s.x;
    r(row, 1) *= s.y;
    r(row, 2) *= s.z;
  }
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fov_deg, float aspect, float z_near, float z_far) {
  Matrix4x4 r;
  // Half the vertical angle sets the scale: 90 degrees gives 1 / tan(45) = 1. Width is divided by
  // aspect so that shapes keep their proportions.
  const float f = 1.0f / std::tan(fov_deg * Mathf::Deg2Rad * 0.5f);
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // The camera looks along -z. Row 3 makes w = -z, so after the divide z = -z_near lands on -1 and
  // z = -z_far on 1. The two planes must differ, or this divides by zero.
  r(2, 2) = (z_far + z_near) / (z_near - z_far);
  r(2, 3) = 2.0f * z_far * z_near / (z_near - z_far);
  r(3, 2) = -1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float z_near,
                           float z_far) {
  Matrix4x4 r = identity();
  // Each axis is scaled to a length of 2 and then shifted to centre on 0. With left 0 and right 10
  // the scale is 0.2 and the offset -1, so x = 0 maps to -1 and x = 10 to 1. Opposite bounds must
  // not be equal.
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = -2.0f / (z_far - z_near);
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(z_far + z_near) / (z_far - z_near);
  return r;
}

Vector4 Matrix4x4::GetColumn(int c) const {
  return {(*this)(0, c), (*this)(1, c), (*this)(2, c), (*this)(3, c)};
}
Vector4 Matrix4x4::GetRow(int r) const {
  return {(*this)(r, 0), (*this)(r, 1), (*this)(r, 2), (*this)(r, 3)};
}
void Matrix4x4::SetColumn(int c, const Vector4& v) {
  for (int i = 0; i < 4; ++i) (*this)(i, c) = v[i];
}
void Matrix4x4::SetRow(int r, const Vector4& v) {
  for (int i = 0; i < 4; ++i) (*this)(r, i) = v[i];
}

float Matrix4x4::determinant() const {
  const Matrix4x4& a = *this;
  float det = 0.0f;
  for (int c = 0; c < 4; ++c) {
    // 3x3 minor without row 0 and column c.
    int cols[3], k = 0;
    // For c = 1 this collects columns 0, 2 and 3; the sign below alternates along row 0, so that
    // term is subtracted.
    for (int j = 0; j < 4; ++j)
      if (j != c) cols[k++] = j;
    const float minor =
        a(1, cols[0]) * (a(2, cols[1]) * a(3, cols[2]) - a(2, cols[2]) * a(3, cols[1])) -
        a(1, cols[1]) * (a(2, cols[0]) * a(3, cols[2]) - a(2, cols[2]) * a(3, cols[0])) +
        a(1, cols[2]) * (a(2, cols[0]) * a(3, cols[1]) - a(2, cols[1]) * a(3, cols[0]));
    det += (c % 2 == 0 ? 1.0f : -1.0f) * a(0, c) * minor;
  }
  return det;
}

Matrix4x4 Matrix4x4::inverse() const {
  // Gauss-Jordan elimination with partial pivoting, in double for stability.
  double a[4][8];
  // The left half starts as this matrix and the right half as identity. Every row operation runs
  // over all 8 columns, so once the left half is identity the right half holds the inverse.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = (*this)(r, c);
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  for (int col = 0; col < 4; ++col) {
    // Taking the largest entry left in the column avoids dividing by a zero or tiny diagonal,
    // which even an invertible matrix can have.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // The limit is absolute, so a matrix with extremely small elements also counts as singular.
    if (std::fabs(a[pivot][col]) < 1e-12) return zero();
    if (pivot != col)
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    const double inv = 1.0 / a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] *= inv;
    // Clears the column above the pivot as well as below, so no back substitution is needed.
    for (int r = 0; r < 4; ++r) {
      if (r == col || a[r][col] == 0.0) continue;
      // Copied out because the loop overwrites a[r][col] while later columns still need the
      // factor.
      const double k = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= k * a[col][c];
    }
  }
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out(r, c) = static_cast<float>(a[r][c + 4]);
  return out;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t(c, r) = (*this)(r, c);
  return t;
}

bool Matrix4x4::isIdentity() const { return *this == identity(); }

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const Vector4 r = *this * Vector4(p, 1.0f);
  // Affine matrices give w = 1 and are unchanged by this; when w is 0 the coordinates are returned
  // undivided.
  const float w = r.w != 0.0f ? 1.0f / r.w : 1.0f;
  return {r.x * w, r.y * w, r.z * w};
}

// Skips the bottom row and the divide, so it matches MultiplyPoint only when that row is 0, 0, 0,
// 1, as TRS leaves it.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
          a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
          a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out column 3, so directions are rotated and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, col);
      r(row, col) = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
  Vector4 r;
  for (int row = 0; row < 4; ++row)
    r[row] = (*this)(row, 0) * v.x + (*this)(row, 1) * v.y + (*this)(row, 2) * v.z +
             (*this)(row, 3) * v.w;
  return r;
}

bool Matrix4x4::operator==(const Matrix4x4& o) const {
  // The tolerance is absolute per element, and isIdentity inherits it: a diagonal of 1.000005
  // still passes.
  for (int i = 0; i < 16; ++i)
    if (std::fabs(m[i] - o.m[i]) > 1e-5f) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& a) {
  for (int r = 0; r < 4; ++r)
    os << (r ? "\n" : "") << a(r, 0) << "\t" << a(r, 1) << "\t" << a(r, 2) << "\t" << a(r, 3);
  return os;
}

}  // namespace orv::host
