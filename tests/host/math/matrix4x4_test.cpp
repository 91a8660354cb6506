/*
 * Checks matrices, colours, rectangles and boxes on small values that can be worked out by hand.
 * The matrix tests compare against the quaternion and vector types, so both must agree on rotation
 * and on the order of scaling, rotating and moving. The others mostly fix edge rules: what is
 * rounded, clamped, included or left out.
 */
#include "host/math/matrix4x4.h"

#include <gtest/gtest.h>

#include "host/math/bounds.h"
#include "host/math/color32.h"
#include "host/math/rect.h"

namespace orv::host {
namespace {

TEST(Matrix4x4, TrsAgreesWithQuaternionAndInverts) {
  const Vector3 t(1, 2, 3), s(2, 3, 4);
  const Quaternion r = Quaternion::Euler(10, 20, 30);
  const Matrix4x4 m = Matrix4x4::TRS(t, r, s);
  const Vector3 p(0.5f, -1.0f, 2.0f);
  // Scale applies first, then rotation, then translation; another order would give a different
  // point with this uneven scale.
  EXPECT_EQ(m.MultiplyPoint3x4(p), t + r * Vector3::Scale(s, p));
  // A direction ignores the translation: forward is stretched to 4 along z and then rotated.
  EXPECT_EQ(m.MultiplyVector(Vector3::forward()), r * Vector3(0, 0, 4));
  EXPECT_TRUE((m * m.inverse()).isIdentity());
  EXPECT_EQ(m.inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
  // The determinant is the product of the scales, 2 * 3 * 4 = 24, because a rotation adds a factor
  // of 1.
  EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
  EXPECT_EQ(m.transpose().transpose(), m);
  EXPECT_EQ(Matrix4x4::Scale(Vector3::zero()).inverse(), Matrix4x4::zero());  // singular
}

TEST(Matrix4x4, PerspectiveMapsNearAndFarPlanes) {
  const Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
  // The view looks along negative z. After the division by w, the near plane lands on -1 and the
  // far plane on 1.
  EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, -0.3f)).z, -1.0f, 1e-4f);
  EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, -1000)).z, 1.0f, 1e-4f);
}

TEST(Color32, ConvertsWithRoundingAndClamping) {
  // 0.5 * 255 = 127.5 rounds up to 128, and values outside 0 to 1 are clamped before they could
  // wrap in a byte.
  EXPECT_EQ(Color32(Color(1.0f, 0.5f, -1.0f, 2.0f)), Color32(255, 128, 0, 255));
  EXPECT_EQ(Color(Color32(255, 0, 51, 255)), Color(1.0f, 0.0f, 0.2f, 1.0f));
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST(Rect, EdgesAndOverlap) {
  const Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({10, 2}));  // maximum edge exclusive
  EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching is not overlapping
  // With a negative width the left edge is 10 - 4 = 6, not the stored x.
  EXPECT_EQ(Rect(10, 0, -4, 2).xMin(), 6.0f);
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
}

TEST(Bounds, EncapsulateAndContain) {
  // The second argument is the full size, so the box reaches 1 each way. Adding (3, 0, 0) then
  // moves only the maximum x.
  Bounds b(Vector3::zero(), Vector3(2, 2, 2));
  b.Encapsulate(Vector3(3, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  EXPECT_TRUE(b.Contains(Vector3(3, 1, 1)));  // faces inclusive
  EXPECT_FALSE(b.Contains(Vector3(3.1f, 0, 0)));
  // This box spans 3 to 5 in x and shares only the face at 3, which counts here, unlike touching
  // rectangles.
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(4, 0, 0), Vector3(2, 2, 2))));
  EXPECT_EQ(b.ClosestPoint(Vector3(10, 0, 0)), Vector3(3, 0, 0));
}

}  // namespace
}  // namespace orv::host
