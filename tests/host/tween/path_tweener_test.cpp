/*
 * Runs path tweens that move a plain vector and checks where it goes, which waypoints are reported
 * and which way it faces. The tweens read and write the fixture's pos, and each waypoint change
 * adds its index to a list. The manager is stepped by hand with Update, so the tests choose the
 * time of every frame.
 */
#include "host/tween/path_tweener.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/tween/tween_manager.h"

namespace orv::host::tween {
namespace {

class PathTweenerTest : public ::testing::Test {
 protected:
  std::shared_ptr<PathTweener> Path(std::vector<Vector3> points, PathType type, float duration) {
    auto t = manager.Add(std::make_shared<PathTweener>([this] { return pos; },
                                                       [this](const Vector3& v) { pos = v; },
                                                       std::move(points), duration, type, 20));
    // Linear ease makes time stand for distance along the path, which the expected positions
    // depend on.
    t->SetEase(Ease::Linear);
    t->OnWaypointChange([this](int i) { reached.push_back(i); });
    return t;
  }

  TweenManager manager;
  Vector3 pos;
  std::vector<int> reached;
};

TEST_F(PathTweenerTest, ALinearPathPassesThroughItsWaypointsAtConstantSpeed) {
  // Three sides of a unit square: equal lengths, so each waypoint is a third of the way.
  Path({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, PathType::Linear, 3);
  // The path is 3 units long and takes 3 seconds, so each step of 0.5 covers half a side.
  const Vector3 expected[] = {{0.5f, 0, 0}, {1, 0, 0},    {1, 0.5f, 0},
                              {1, 1, 0},    {0.5f, 1, 0}, {0, 1, 0}};
  for (const Vector3& e : expected) {
    manager.Update(0.5f);
    EXPECT_NEAR(Vector3::Distance(pos, e), 0, 1e-4) << pos;
  }
  // Index 0 is the starting point, so three waypoints give 0 to 3.
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PathTweenerTest, ACatmullRomPathTouchesEveryWaypointAndAClosedOneComesBack) {
  const std::vector<Vector3> points = {{2, 1, 0}, {4, -1, 1}, {6, 0, 0}};
  auto t = Path(points, PathType::CatmullRom, 1);
  t->SetOptions(true);
  std::vector<float> nearest(points.size() + 1, 1e9f);
  // A step need not land right on a waypoint, so the closest approach is kept and 0.05 allowed.
  for (int i = 0; i < 400; ++i) {
    manager.Update(1.0f / 400);
    for (size_t k = 0; k < points.size(); ++k) {
      nearest[k] = std::min(nearest[k], Vector3::Distance(pos, points[k]));
    }
  }
  manager.Update(0.01f);  // past any rounding of the steps: complete
  for (size_t k = 0; k < points.size(); ++k) EXPECT_LT(nearest[k], 0.05f) << k;
  EXPECT_NEAR(Vector3::Distance(pos, Vector3{}), 0, 1e-4);  // closed: back at the start
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3, 0}));
}

TEST_F(PathTweenerTest, LockedAxesStillAndOrientationIsHandedOutFirst) {
  pos = {0, 5, 0};
  auto t = Path({{10, 9, 0}}, PathType::Linear, 1);
  t->SetOptions(false, kAxisY);
  Quaternion rotation;
  int notified = 0;
  const int id = AddPathOrientationHandler(
      [&](const PathOptions& o, PathTweener& tween, const Quaternion& q, const ObjectRef&) {
        EXPECT_EQ(&tween, t.get());
        EXPECT_EQ(o.lock_position_axis, kAxisY);
        ++notified;
      });
  t->SetOrientation([&](const Quaternion& q) { rotation = q; });
  manager.Update(0.5f);
  // The handler is registered outside the tween and captures locals of this test, so it has to go
  // before they do.
  RemovePathOrientationHandler(id);
  EXPECT_FLOAT_EQ(pos.y, 5);
  EXPECT_NEAR(pos.x, 5, 1e-4);
  EXPECT_EQ(notified, 1);
  // Looking along +x: the locked climb is not looked at.
  const Vector3 facing = rotation * Vector3::forward();
  // With the climb of 4 over 10 counted in, x would be about 0.93 and miss the bound.
  EXPECT_GT(facing.x, 0.99f);
}

}  // namespace
}  // namespace orv::host::tween
