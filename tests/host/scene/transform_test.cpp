/*
 * Checks positions, rotations and scales through a parent chain, the order of children, and the
 * helpers that move or turn an object. The main rule is that world and local values describe the
 * same place, whichever of them was set and however the object was attached. Other tests cover
 * refused parents, the order of roots and the effect of an inactive parent. The fixture resets the
 * host and the log around each test and keeps expected messages off the console.
 */
#include "host/scene/transform.h"

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

// Positions pass through rotations in floating point, so they are compared with a small tolerance
// and not for equality.
void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::Reset();
    HostLog::SetConsoleEnabled(false);
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
};

TEST_F(TransformTest, WorldAndLocalAgreeAfterReparenting) {
  struct Case {
    const char* what;
    bool keep_world;
  } cases[] = {{"keeping the world position", true}, {"keeping the local position", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the objects of the previous case, so each option starts from an empty scene.
    Host::Reset();
    auto parent = SceneObject::Create("parent")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 90, 0));
    // The parent is moved, turned and scaled at once, so an error in any of the three, or in their
    // order, shows up below.
    parent->SetLocalScale({2, 2, 2});
    auto t = SceneObject::Create("t")->transform();
    t->SetPosition({1, 2, 3});
    t->SetRotation(Quaternion::Euler(0, 30, 0));
    const Vector3 world_before = t->position();
    const Quaternion rot_before = t->rotation();

    t->SetParent(parent, c.keep_world);
    if (c.keep_world) {
      ExpectNear(t->position(), world_before);
      EXPECT_EQ(t->rotation(), rot_before);
      ExpectNear(t->lossyScale(), Vector3::one());
      // To keep a world scale of 1 below a parent scaled by 2, the local scale must become 0.5.
      ExpectNear(t->localScale(), Vector3(0.5f, 0.5f, 0.5f));
    } else {
      // The object was a root, so its old world position was also its local one, and that is what
      // stays. Scaling gives (2, 4, 6), the turn about y maps x to -z and z to x, giving (6, 4,
      // -2), and the move adds 10 to x.
      ExpectNear(t->localPosition(), world_before);
      // Local (1,2,3) scaled by 2, turned 90 degrees about y, moved by (10,0,0).
      ExpectNear(t->position(), Vector3(10 + 6, 4, -2));
      // Both turns are about y, so they add up: 90 + 30 = 120 degrees.
      EXPECT_EQ(t->rotation(), Quaternion::Euler(0, 120, 0));
    }
    // Whatever the option, world and local describe the same place.
    ExpectNear(parent->TransformPoint(t->localPosition()), t->position());
    ExpectNear(parent->InverseTransformPoint(t->position()), t->localPosition());
    // The matrix maps the local origin to the object's own position.
    ExpectNear(t->localToWorldMatrix().MultiplyPoint3x4(Vector3::zero()), t->position());
    // Setting a world position through the parent chain lands there.
    t->SetPosition({-3, 5, 7});
    ExpectNear(t->position(), Vector3(-3, 5, 7));
    t->SetEulerAngles({0, 45, 0});
    ExpectNear(t->eulerAngles(), Vector3(0, 45, 0));
    // Back to the root, keeping the world position.
    t->SetParent(static_cast<Transform*>(nullptr));
    // Without a parent, local and world are the same, and SetParent keeps the world position when
    // the option is left out.
    ExpectNear(t->localPosition(), Vector3(-3, 5, 7));
  }
}

TEST_F(TransformTest, ChildrenOrderSiblingIndexAndCycles) {
  auto root = SceneObject::Create("root")->transform();
  auto a = SceneObject::Create("a")->transform();
  auto b = SceneObject::Create("b")->transform();
  auto c = SceneObject::Create("c")->transform();
  for (auto& t : {a, b, c}) t->SetParent(root);
  EXPECT_EQ(root->childCount(), 3);
  EXPECT_EQ(c->GetSiblingIndex(), 2);
  c->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), c);
  EXPECT_EQ(root->GetChild(1), a);
  // After c moved to the front the order is c, a, b; an index beyond the end puts a last, giving
  // c, b, a.
  a->SetSiblingIndex(99);  // clamped
  EXPECT_EQ(root->GetChild(2), a);
  // An index past the last child gives null.
  EXPECT_EQ(root->GetChild(3), nullptr);
  EXPECT_EQ(a->parent(), root);
  EXPECT_EQ(a->root(), root);
  EXPECT_TRUE(a->IsChildOf(root.get()));

  // A parent that is a descendant is refused and changes nothing.
  root->SetParent(a);
  EXPECT_EQ(root->parent(), nullptr);
  a->SetParent(a);
  EXPECT_EQ(a->parent(), root);

  // Roots have an order too.
  EXPECT_EQ(SceneManager::GetRootObjects().size(), 1u);
  root->DetachChildren();
  EXPECT_EQ(root->childCount(), 0);
  // The three detached children become roots beside the old one.
  EXPECT_EQ(SceneManager::GetRootObjects().size(), 4u);
  a->SetAsFirstSibling();
  EXPECT_EQ(SceneManager::GetRootObjects()[0]->transform(), a);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
  auto parent = SceneObject::Create("parent");
  parent->SetActive(false);
  auto child = SceneObject::Create("child");
  EXPECT_TRUE(child->activeInHierarchy());
  child->transform()->SetParent(parent->transform());
  // The child's own flag is untouched; only the state derived from its parents changes, so it
  // comes back when the parent is activated.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(TransformTest, MovementHelpers) {
  auto t = SceneObject::Create("t")->transform();
  t->SetRotation(Quaternion::Euler(0, 90, 0));
  // A turn of 90 degrees about y takes +z to +x.
  ExpectNear(t->forward(), Vector3::right());
  t->Translate(Vector3::forward());  // in its own space
  ExpectNear(t->position(), Vector3(1, 0, 0));
  t->Translate(Vector3::forward(), Space::World);
  // World space ignores the rotation, so this step goes along +z from (1, 0, 0).
  ExpectNear(t->position(), Vector3(1, 0, 1));
  t->Rotate({0, 90, 0});
  // The turn is added to the earlier one, 180 degrees in all, so forward now points along -z.
  ExpectNear(t->forward(), Vector3::back());
  t->LookAt({1, 0, 5});
  // LookAt takes a point, not a direction: from (1, 0, 1) to (1, 0, 5) is straight along +z. World
  // and local directions then agree.
  ExpectNear(t->forward(), Vector3::forward());
  ExpectNear(t->InverseTransformDirection(Vector3::forward()), Vector3::forward());
}

}  // namespace
}  // namespace orv::host
