#include "host/math/quaternion.h"

#include <gtest/gtest.h>

namespace orv::host {
namespace {

void ExpectNear(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Quaternion, EulerRotatesInTheLeftHandedZThenXThenYOrder) {
  struct Case {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // positive x pitches forward down
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},
      {{0, 0, 90}, Vector3::right(), Vector3::up()},
      // Order: x before y turns forward down and y leaves it there; y first would give right.
      {{90, 90, 0}, Vector3::forward(), Vector3::down()},
      // z before y: up turns to left about z, then left turns to forward about y.
      {{0, 90, 90}, Vector3::up(), Vector3::forward()},
      // z before x: right turns to up about z, then up turns to forward about x.
      {{90, 0, 90}, Vector3::right(), Vector3::forward()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "euler " << c.euler << " on " << c.in);
    ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
  }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
  struct Case {
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {{30, 45, 60}, {30, 45, 60}},    {{-30, 0, 0}, {330, 0, 0}}, {{0, -90, 0}, {0, 270, 0}},
      {{10, 370, -20}, {10, 10, 340}}, {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "euler " << c.in);
    ExpectNear(Quaternion::Euler(c.in).eulerAngles(), c.out, 1e-2f);
  }
  // At gimbal lock the angles are not unique, but they must name the same rotation.
  const Quaternion locked = Quaternion::Euler(90, 30, 20);
  EXPECT_EQ(Quaternion::Euler(locked.eulerAngles()), locked);
}

TEST(Quaternion, Operations) {
  const Quaternion q = Quaternion::Euler(20, 40, 60);
  EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  EXPECT_EQ(Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f),
            Quaternion::Euler(0, 45, 0));
  ExpectNear(Quaternion::LookRotation(Vector3::right()) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::LookRotation(Vector3(0, 0, -1)) * Vector3::up(), Vector3::up());
  ExpectNear(Quaternion::FromToRotation(Vector3::up(), Vector3::down()) * Vector3::up(),
             Vector3::down());
  EXPECT_EQ(Quaternion::RotateTowards(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 30.0f),
            Quaternion::Euler(0, 30, 0));
  float angle;
  Vector3 axis;
  Quaternion::AngleAxis(70, Vector3(0, 2, 0)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 70.0f, 1e-3f);
  ExpectNear(axis, Vector3::up());
  // q and -q are the same rotation.
  EXPECT_EQ(Quaternion(-q.x, -q.y, -q.z, -q.w), q);
}

}  // namespace
}  // namespace orv::host
