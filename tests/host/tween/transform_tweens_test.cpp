/*
 * Checks the ready-made rotate, move and scale tweens on a scene object's transform. A
 * TweenManager stepped by hand supplies the time, and results are read back from the transform
 * itself. Rotations are compared by the absolute dot product, because q and -q are the same
 * rotation and 1 means equal.
 */
#include "host/tween/transform_tweens.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace orv::host::tween {
namespace {

class TransformTweensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    object = SceneObject::Create("spinner");
    transform = object->transform();
  }
  void TearDown() override {
    manager.Clear();
    Host::Reset();
  }

  TweenManager manager;
  std::shared_ptr<SceneObject> object;
  TransformPtr transform;
};

TEST_F(TransformTweensTest, BeyondThreeSixtySpinsAFullTurnForEver) {
  auto t = DoRotate(manager, transform, {0, 0, -360}, 1.5f, RotateMode::FastBeyond360, true);
  t->SetEase(Ease::Linear).SetLoops(-1);
  for (int frame = 1; frame <= 12; ++frame) {
    manager.Update(0.25f);
    // The angle starts over every 1.5 s: frame 7 is at 1.75 s, 0.25 s into the second turn, so -60
    // degrees.
    const float angle = -360.0f * std::fmod(frame * 0.25f, 1.5f) / 1.5f;
    const Quaternion want = Quaternion::Euler(0, 0, angle);
    EXPECT_NEAR(std::abs(Quaternion::Dot(transform->localRotation(), want)), 1, 1e-4)
        << "frame " << frame;
  }
  EXPECT_TRUE(t->IsActive());
}

TEST_F(TransformTweensTest, FastRotateTakesTheShortWay) {
  auto t = DoRotate(manager, transform, {0, 0, -360}, 1, RotateMode::Fast, true);
  manager.Update(0.5f);
  // Halfway through a real full turn the object would stand at -180 and the dot product would be
  // 0.
  EXPECT_NEAR(std::abs(Quaternion::Dot(transform->localRotation(), Quaternion::identity())), 1,
              1e-5);  // -360 is where it already is
}

TEST_F(TransformTweensTest, MovesScalesAndBlendsOnTheTransform) {
  transform->SetLocalPosition({1, 2, 3});
  DoMoveAxis(manager, transform, kAxisX, 5, 1, false, true)->SetEase(Ease::Linear);
  DoScale(manager, transform, {2, 2, 2}, 1)->SetEase(Ease::Linear);
  DoBlendableMoveBy(manager, transform, {0, 10, 0}, 1, false, true)->SetEase(Ease::Linear);
  DoBlendableMoveBy(manager, transform, {0, 0, 4}, 1, false, true)->SetEase(Ease::Linear);
  // Halfway, x stands at 3 between 1 and 5, y is 2 plus half of 10, and z is 3 plus half of 4.
  manager.Update(0.5f);
  // The axis move sets x only; the blendable moves add to y and z around it.
  EXPECT_EQ(transform->localPosition(), (Vector3{3, 7, 5}));
  EXPECT_EQ(transform->localScale(), (Vector3{1.5f, 1.5f, 1.5f}));
}

TEST_F(TransformTweensTest, ADestroyedTransformEndsItsTweensQuietly) {
  auto t = DoLocalMove(manager, transform, {5, 0, 0}, 1);
  int killed = 0;
  t->OnKill([&] { ++killed; });
  manager.Update(0.1f);
  EXPECT_EQ(manager.Kill(Selector::ByTarget(transform.get()), false), 1);
  auto u = DoLocalMove(manager, transform, {5, 0, 0}, 1);
  u->OnKill([&] { ++killed; });
  // With its target gone, u ends on the next update without its OnKill callback, so the count
  // stays at 1 from the kill of t.
  Object::DestroyImmediate(object);
  manager.Update(0.1f);
  EXPECT_FALSE(u->IsActive());
  EXPECT_EQ(killed, 1);  // the explicit kill only
}

}  // namespace
}  // namespace orv::host::tween
