/*
 * Checks that equal seeds give equal random sequences and that ranged draws keep to their bounds,
 * then that a transform turns correctly about an axis or a point and that a smoothing step
 * converges. The random cases use separate generator objects first and the shared static generator
 * last, which is seeded through its own call. The transform case works on a live scene object, so
 * it resets the host before and after.
 */
#include <vector>

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/math/random.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

TEST(Random, OneSeedOneSequenceWithinTheRanges) {
  Random a(1234), b(1234), c(1235);
  std::vector<float> va, vb, vc;
  for (int i = 0; i < 64; ++i) {
    va.push_back(a.Value());
    vb.push_back(b.Value());
    vc.push_back(c.Value());
  }
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
  a.Seed(1234);
  EXPECT_EQ(a.Value(), va[0]);  // reseeding restarts the sequence

  Random r(7);
  bool saw_low = false, saw_high = false;
  // With three possible integers, 2000 draws missing either end is practically impossible, and the
  // fixed seed makes every run draw the same numbers.
  for (int i = 0; i < 2000; ++i) {
    const float f = r.Range(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 3.0f);
    const int n = r.Range(-1, 2);  // -1, 0 or 1
    ASSERT_GE(n, -1);
    ASSERT_LT(n, 2);
    saw_low |= n == -1;
    saw_high |= n == 1;
  }
  EXPECT_TRUE(saw_low && saw_high);
  // An empty or reversed integer range gives back its first argument: Range(5, 2) is 5.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  // The width of this range, 2^32 - 1, does not fit in a signed 32-bit integer.
  EXPECT_EQ(r.Range(INT32_MIN, INT32_MAX) < INT32_MAX, true);

  Random::InitState(99);
  const float first = Random::value();
  Random::InitState(99);
  EXPECT_EQ(Random::value(), first);
}

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(TransformRotate, AboutAnAxisInSelfOrWorldSpaceAndAboutAPoint) {
  Host::Reset();
  auto o = SceneObject::Create("o");
  auto t = o->transform();
  t->SetEulerAngles({0, 90, 0});                 // forward is now +x
  t->Rotate(Vector3::right(), 90, Space::Self);  // the object's right is world -z
  ExpectNear(t->forward(), Vector3::down());
  t->SetEulerAngles({0, 90, 0});
  t->Rotate(Vector3::right(), 90, Space::World);
  ExpectNear(t->forward(), Vector3::right());  // world x is the forward axis itself
  ExpectNear(t->up(), Vector3::forward());

  t->SetPositionAndRotation({2, 0, 0}, Quaternion::identity());
  // The offset from the point is (1, 0, 0); a quarter turn about y takes it to (0, 0, -1), and
  // adding the point back gives (1, 0, -1).
  t->RotateAround({1, 0, 0}, Vector3::up(), 90);
  ExpectNear(t->position(), {1, 0, -1});
  ExpectNear(t->forward(), Vector3::right());

  // The smoothing step: critically damped, the velocity carried between calls.
  Vector3 v;
  Vector3 p(0, 0, 0);
  for (int i = 0; i < 200; ++i) p = Vector3::SmoothDamp(p, {10, 0, 0}, v, 0.3f, 0.02f);
  ExpectNear(p, {10, 0, 0});
  Host::Reset();
}

}  // namespace
}  // namespace orv::host
