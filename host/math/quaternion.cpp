/*
 * Creates, converts, blends and applies rotations held as quaternions. Most results depend on unit
 * length, so the code normalizes inputs or outputs where drift matters and falls back to identity
 * when there is no direction to work with. A quaternion and its negation mean the same rotation,
 * which is why the blending and measuring functions look at the sign of a dot product first. Slerp
 * and RotateTowards both end in SlerpUnclamped and differ in how they choose t.
 */
#include "host/math/quaternion.h"

#include <cmath>

namespace orv::host {
namespace {

float WrapDegrees(float deg) {
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below.
  deg = std::fmod(deg, 360.0f);
  if (deg < 0.0f) deg += 360.0f;
  if (deg >= 360.0f) deg -= 360.0f;  // fmod of a tiny negative rounds up to 360
  return deg;
}

}  // namespace

Quaternion Quaternion::Euler(float x_deg, float y_deg, float z_deg) {
  // The rightmost factor acts first, so the order is z, then x, then y; eulerAngles relies on this
  // same order.
  return AngleAxis(y_deg, Vector3::up()) * AngleAxis(x_deg, Vector3::right()) *
         AngleAxis(z_deg, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
  // Rows of the rotation matrix R = Ry * Rx * Rz that the extraction needs.
  const Quaternion q = normalized();
  const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
  const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
  const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
  // In this order -m12 is the sine of the x angle. Rounding can push it just past 1, where asin
  // would return NaN.
  const float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex, ey, ez;
  ex = std::asin(sx);
  // Beyond this limit x is within about a quarter degree of 90 or -90. The elements used here all
  // carry a factor cos(x), so atan2 would be fed little but rounding noise.
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: z and y turn about the same axis; put it all in y.
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg),
          WrapDegrees(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle_deg, const Vector3& axis) {
  const Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f) return identity();
  // Quaternions store half the angle: 90 degrees about y gives (0, 0.707, 0, 0.707).
  const float half = angle_deg * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angle_deg, Vector3& axis) const {
  // Flipping to w >= 0 keeps the angle within 0 to 180. A turn of 270 about y comes back as 90
  // about -y.
  const Quaternion q = w < 0.0f ? Quaternion(-x, -y, -z, -w).normalized() : normalized();
  angle_deg = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
  // Near zero rotation the axis is undefined and the division unstable, so right stands in.
  axis = s > 1e-4f ? Vector3(q.x / s, q.y / s, q.z / s) : Vector3::right();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  if (r.sqrMagnitude() == 0.0f) {
    // up parallel to forward: any perpendicular right will do.
    return FromToRotation(Vector3::forward(), f);
  }
  const Vector3 u = Vector3::Cross(f, r);
  // Columns of the matrix are r, u, f.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times one component of the result, and the tests pick one that is
  // well away from zero. Looking along -z with y up gives diagonal -1, 1, -1 and trace -1, so the
  // y branch runs with s = 4 and yields (0, 1, 0, 0), a half turn about y.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  const float d = Vector3::Dot(a, b);
  // For opposite directions the cross product and 1 + d both vanish, so a half turn about some
  // perpendicular axis is used. Crossing with right fails when a lies along x, hence the second
  // try with up.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), which stand in the same
  // ratio as the sine and cosine of half the angle. Normalizing is all that remains, with no
  // trigonometry.
  return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  // Dividing by the squared length makes this a true inverse for other lengths too: (0, 0, 0, 2)
  // gives w = 2 / 4 = 0.5.
  const float n = Dot(q, q);
  if (n == 0.0f) return identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  const float m = std::sqrt(Dot(q, q));
  if (m < Mathf::Epsilon) return identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  const float d = std::fabs(Dot(a.normalized(), b.normalized()));
  // Angles under roughly 0.16 degrees are reported as exactly 0, which lets RotateTowards finish
  // on its target.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(Mathf::Min(d, 1.0f)) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b_in, float t) {
  Quaternion b = b_in;
  float cos_half = Dot(a, b);
  if (cos_half < 0.0f) {  // take the short way round
    b = {-b.x, -b.y, -b.z, -b.w};
    cos_half = -cos_half;
  }
  // Almost equal rotations would divide by a sine close to zero, so they are blended linearly and
  // renormalized.
  if (cos_half > 0.9995f) {
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t});
  }
  const float half = std::acos(cos_half);
  const float sin_half = std::sin(half);
  // For rotations 90 degrees apart half is 45, and t = 0.5 makes both weights 0.383 / 0.707 =
  // 0.541.
  const float ka = std::sin((1.0f - t) * half) / sin_half;
  const float kb = std::sin(t * half) / sin_half;
  return Normalize(
      {a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b_in, float t) {
  t = Mathf::Clamp01(t);
  const float sign = Dot(a, b_in) < 0.0f ? -1.0f : 1.0f;
  const Quaternion b(b_in.x * sign, b_in.y * sign, b_in.z * sign, b_in.w * sign);
  return Normalize(
      {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float max_deg) {
  const float angle = Angle(from, to);
  // Also guards the division below. With 90 degrees to go and max_deg 30, t is 1/3; a negative
  // max_deg turns away from the target.
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, max_deg / angle));
}

Vector3 Quaternion::operator*(const Vector3& v) const {
  // Applies the same 3x3 matrix that Matrix4x4::Rotate builds, so it too expects unit length.
  const float x2 = x * 2.0f, y2 = y * 2.0f, z2 = z * 2.0f;
  const float xx = x * x2, yy = y * y2, zz = z * z2;
  const float xy = x * y2, xz = x * z2, yz = y * z2;
  const float wx = w * x2, wy = w * y2, wz = w * z2;
  return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
          (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
          (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
}

}  // namespace orv::host
