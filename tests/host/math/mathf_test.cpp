/*
 * Checks the float helpers and vector types against values worked out by hand. Scalar helpers go
 * through one table of cases, while the smoothing functions are stepped frame by frame, because
 * their result depends on a velocity the caller keeps between calls. Exact comparison is used
 * where the result must be untouched, and tolerances where rounding or convergence plays a part.
 */
#include "host/math/mathf.h"

#include <gtest/gtest.h>

#include "host/math/vector2.h"
#include "host/math/vector3.h"

namespace orv::host {
namespace {

TEST(Mathf, ScalarHelpers) {
  // Some rows by hand: 12.5 lies a quarter of the way from 10 to 20; an empty range gives 0 where
  // plain division would be 0 / 0. From 350 to 10 degrees is -340, which wraps to 20. Ping pong of
  // 4 over 3 climbs to 3 and comes back 1, giving 2. Rounding 2.5 goes to the even neighbour 2.
  struct Case {
    const char* what;
    float got;
    float want;
  } cases[] = {
      {"clamp below", Mathf::Clamp(-2.0f, -1.0f, 1.0f), -1.0f},
      {"clamp above", Mathf::Clamp(5.0f, -1.0f, 1.0f), 1.0f},
      {"clamp01 inside", Mathf::Clamp01(0.25f), 0.25f},
      {"lerp clamps t", Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f},
      {"lerp unclamped", Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f},
      {"inverse lerp", Mathf::InverseLerp(10.0f, 20.0f, 12.5f), 0.25f},
      {"inverse lerp clamps", Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f},
      {"inverse lerp of an empty range", Mathf::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f},
      {"move towards stops at target", Mathf::MoveTowards(1.0f, 1.5f, 2.0f), 1.5f},
      {"move towards a step down", Mathf::MoveTowards(1.0f, -5.0f, 2.0f), -1.0f},
      {"delta angle wraps", Mathf::DeltaAngle(350.0f, 10.0f), 20.0f},
      {"delta angle negative", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
      {"repeat", Mathf::Repeat(-1.0f, 3.0f), 2.0f},
      {"ping pong", Mathf::PingPong(4.0f, 3.0f), 2.0f},
      {"round half to even", Mathf::Round(2.5f), 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(c.got, c.want);
  }
}

// The allowed gap grows with the values: 0.5 is accepted at a million, yet 0.0001 is refused at 1.
// Near zero the tolerance stays so small that 1e-6 still counts as different.
TEST(Mathf, ApproximatelyIsRelative) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndCarriesVelocity) {
  float value = 0.0f;
  float velocity = 0.0f;
  float previous = value;
  for (int frame = 0; frame < 120; ++frame) {
    // velocity is read and updated by each call, so the same variable must be passed every frame.
    // 120 steps of 1/30 make 4 seconds, many times the smoothing time of 0.3.
    value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, 1.0f / 30.0f);
    ASSERT_LE(value, 10.0f) << "overshoot at frame " << frame;
    ASSERT_GE(value, previous) << "went backwards at frame " << frame;
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);
  EXPECT_NEAR(velocity, 0.0f, 1e-2f);

  // The carried velocity matters: the same step from rest moves less than one with speed.
  float rest = 0.0f, moving = 5.0f;
  const float from_rest = Mathf::SmoothDamp(0.0f, 10.0f, rest, 0.3f, 1.0f / 30.0f);
  const float from_moving = Mathf::SmoothDamp(0.0f, 10.0f, moving, 0.3f, 1.0f / 30.0f);
  EXPECT_GT(from_moving, from_rest);

  // The speed limit holds, and a zero time step changes nothing.
  float v = 0.0f;
  // The limit works on the distance covered, at most maximum speed times smoothing time: 2 * 0.1 =
  // 0.2, even though the step lasts a whole second.
  EXPECT_LE(Mathf::SmoothDamp(0.0f, 100.0f, v, 0.1f, 2.0f, 1.0f), 2.0f * 0.1f + 1e-4f);
  float still = 3.0f;
  // Compared exactly: with no time passed, neither the value nor the carried velocity may drift.
  EXPECT_EQ(Mathf::SmoothDamp(1.0f, 5.0f, still, 0.3f, 0.0f), 1.0f);
  EXPECT_EQ(still, 3.0f);
}

TEST(Mathf, VectorSmoothDampReachesTheTarget) {
  Vector3 pos(0, 0, 0), vel;
  const Vector3 target(3, -4, 12);
  // One velocity vector serves the whole loop. 200 steps of 1/60 are about 3.3 seconds, enough to
  // cover the distance of 13 to the target.
  for (int i = 0; i < 200; ++i) pos = Vector3::SmoothDamp(pos, target, vel, 0.2f, 1.0f / 60.0f);
  EXPECT_LT(Vector3::Distance(pos, target), 1e-3f);
  Vector2 p2, v2;
  for (int i = 0; i < 200; ++i) p2 = Vector2::SmoothDamp(p2, Vector2(1, 1), v2, 0.2f, 1.0f / 60.0f);
  EXPECT_LT(Vector2::Distance(p2, Vector2(1, 1)), 1e-3f);
}

TEST(Vector3, Operations) {
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
  // A zero vector has no direction, so it stays zero and avoids a division by its length.
  EXPECT_EQ(Vector3(0, 0, 0).normalized(), Vector3::zero());
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::forward()), 90.0f);
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 3.0f), Vector3(3, 0, 0));
  // The factor 2 is clamped to 1, so the result stops at the end point and does not reach (4, 4,
  // 4).
  EXPECT_EQ(Vector3::Lerp(Vector3::zero(), Vector3(2, 2, 2), 2.0f), Vector3(2, 2, 2));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 10, 0), 2.0f), Vector3(0, 2, 0));
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1, 1, 0), Vector3::up()), Vector3(1, 0, 0));
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
  // == is approximate, as engine code relies on.
  EXPECT_EQ(Vector3(1, 2, 3), Vector3(1, 2, 3.000001f));
  EXPECT_NE(Vector3(1, 2, 3), Vector3(1, 2, 3.001f));
}

}  // namespace
}  // namespace orv::host
