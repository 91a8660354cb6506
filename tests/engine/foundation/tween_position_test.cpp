/*
 * Checks where TweenPosition puts its target when Refresh builds the tween and while frames
 * advance it. The mover sits under a parent at x = 100, so local and world positions differ and a
 * move in the wrong space shows at once. Each test sets the component's fields first, since
 * Refresh builds the tween from them.
 */
#include "engine/foundation/tween_position.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween_manager.h"
#include "log_capture.h"

namespace orv {
namespace {

using host::Vector3;

class TweenPositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::tween::TweenManager::Default().Clear();
    host::Host::Reset();
    parent = host::SceneObject::Create("parent");
    parent->transform()->SetPosition({100, 0, 0});
    go = host::SceneObject::Create("mover");
    go->transform()->SetParent(parent->transform(), false);
    comp = go->AddComponent<TweenPosition>();
    comp->target = go->transform();
    comp->from = {1, 2, 3};
    comp->to = {5, 2, 3};
    comp->duration = 1;
    comp->delay = 1;
    comp->autoPlay = true;
    // The expected midpoints rely on this ease being linear: halfway through the second, x is 1 +
    // 0.5 * 4 = 3.
    comp->ease = 1;
  }
  void TearDown() override {
    host::tween::TweenManager::Default().Clear();
    host::Host::Reset();
  }
  std::shared_ptr<host::SceneObject> parent, go;
  std::shared_ptr<TweenPosition> comp;
};

TEST_F(TweenPositionTest, BothModesPlaceTheTargetAtFromBeforeTheDelay) {
  comp->Refresh();
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
  host::Host::Frame(1.5);  // delay, then half the move
  EXPECT_EQ(go->transform()->localPosition(), Vector3(3, 2, 3));
  // The local tween has half a second left and would go on moving the same transform during the
  // world case.
  comp->Kill();

  comp->tweenAminType = TweenAminType::MoveWorld;
  comp->Refresh();
  // The parent stands at 100, so this world position means a local x of -99.
  EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
  host::Host::Frame(1.5);
  EXPECT_EQ(go->transform()->position(), Vector3(3, 2, 3));
}

TEST_F(TweenPositionTest, SnappingRoundsThePosition) {
  comp->snapping = true;
  comp->delay = 0;
  comp->to = {2, 2, 3};
  comp->Refresh();
  host::Host::Frame(0.3);  // 1.3 rounds to 1
  EXPECT_EQ(go->transform()->localPosition().x, 1);
}

// Fault: a null target (the default) was dereferenced. Now it warns and builds nothing.
TEST_F(TweenPositionTest, ANullTargetWarnsAndReturnsNull) {
  test::LogCapture log;
  comp->target = nullptr;
  EXPECT_EQ(comp->Refresh(), nullptr);
  EXPECT_TRUE(log.Contains("tween is nill, please check param!"));
  EXPECT_EQ(host::tween::TweenManager::Default().Count(), 0);
}

}  // namespace
}  // namespace orv
