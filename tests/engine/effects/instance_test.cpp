/*
 * Tests Instance, which holds one scene object and keeps the components and bones it finds on it.
 * The cases put an object in with Cast, read or move it through the instance, and then swap it,
 * hand it back or reset, checking what becomes of the old object and of the kept parts. The scene
 * belongs to a global host that is reset around each fixture test, and a queued destruction shows
 * only after a frame has ended. The last test covers the cached main camera and resets the host
 * itself.
 */
#include "engine/effects/instance.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/image_effect_manager.h"
#include "host/loop/host.h"
#include "host/render/camera.h"

namespace orv {
namespace {

using Obj = std::shared_ptr<host::SceneObject>;

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { host::Host::Reset(); }
  void TearDown() override { host::Host::Reset(); }

  static Obj Child(const Obj& parent, const std::string& name) {
    auto child = host::SceneObject::Create(name);
    child->transform()->SetParent(parent->transform(), false);
    return child;
  }
  static void EndFrame() { host::Host::Frame(0.02f); }
};

TEST_F(InstanceTest, CastDestroysTheOldObjectOnlyWhenAsked) {
  Instance instance;
  auto first = host::SceneObject::Create("first");
  instance.Cast(first, true);
  EXPECT_EQ(instance.GetTransform(), first->transform());

  auto second = host::SceneObject::Create("second");
  // The flag is about the object being replaced, here first, and not the one coming in.
  instance.Cast(second, false);
  // A frame has to end before the check, or a destruction wrongly queued for first would go
  // unnoticed.
  EndFrame();
  EXPECT_TRUE(host::Alive(first));
  EXPECT_EQ(instance.InstanceObject(), second);

  instance.Cast(host::SceneObject::Create("third"), true);
  EndFrame();
  EXPECT_FALSE(host::Alive(second));

  // UnCast gives up the object and leaves it to the caller, so the instance is empty and has no
  // transform.
  auto given_back = instance.UnCast();
  EXPECT_EQ(given_back->name(), "third");
  EXPECT_TRUE(instance.Empty());
  EXPECT_EQ(instance.GetTransform(), nullptr);
  // Without a transform the getters answer zeros and the setters do nothing.
  EXPECT_EQ(instance.Pos(), host::Vector3::zero());
  const host::Quaternion none = instance.Rotate();
  // A zero w tells this answer from the identity rotation, whose w is 1.
  EXPECT_EQ(none.w, 0);
  instance.SetPos(host::Vector3(1, 2, 3));
  EXPECT_EQ(instance.GetLayer(), 0);
}

TEST_F(InstanceTest, ResetKeepsTheMeshRenderersAndAnimationUntilTheNextCast) {
  Instance instance;
  auto obj = host::SceneObject::Create("model");
  auto part = Child(obj, "part");
  auto renderer = part->AddComponent<host::MeshRenderer>();
  auto animation = Child(obj, "anim")->AddComponent<host::Animation>();
  obj->AddComponent<host::BoxCollider>();
  instance.Cast(obj, false);
  ASSERT_EQ(instance.MeshRenders().size(), 1u);
  ASSERT_EQ(instance.ObjAnimation(), animation);
  EXPECT_EQ(animation->cullingType(), host::AnimationCullingType::AlwaysAnimate);
  ASSERT_NE(instance.Boxcollider(), nullptr);

  // Reset lets go of the object only. Code that reads the renderers or the animation afterwards
  // still gets those of the last object, until the next Cast searches the new one.
  instance.Reset();
  EXPECT_EQ(instance.InstanceObject(), nullptr);
  EXPECT_EQ(instance.MeshRenders().front(), renderer);
  EXPECT_EQ(instance.ObjAnimation(), animation);

  instance.Cast(host::SceneObject::Create("other"), false);
  EXPECT_TRUE(instance.MeshRenders().empty());
  EXPECT_EQ(instance.ObjAnimation(), nullptr);
}

TEST_F(InstanceTest, ReplacementTakesTheOldRotationOnlyWithoutOneOfItsOwn) {
  struct Case {
    const char* name;
    host::Vector3 own_euler;
    float expected_y;
  };
  // The old object is turned 90 degrees about y. A replacement with no turn of its own takes those
  // 90, while one already at 30 keeps its 30. Position, scale and parent come from the old object
  // in both rows.
  const Case cases[] = {{"unrotated", {0, 0, 0}, 90}, {"rotated", {0, 30, 0}, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = host::SceneObject::Create("parent");
    auto old = Child(parent, "old");
    old->transform()->SetLocalPosition(host::Vector3(1, 2, 3));
    old->transform()->SetLocalEulerAngles(host::Vector3(0, 90, 0));
    old->transform()->SetLocalScale(host::Vector3(2, 2, 2));
    Instance instance;
    instance.Cast(old, false);

    auto replacement = host::SceneObject::Create("new");
    replacement->transform()->SetLocalEulerAngles(c.own_euler);
    auto given_back = instance.ReplaceInstanceObject(replacement);
    EXPECT_EQ(given_back, old);
    EXPECT_TRUE(host::Alive(old));
    const auto& t = replacement->transform();
    EXPECT_EQ(t->parent(), parent->transform());
    EXPECT_EQ(t->localPosition(), host::Vector3(1, 2, 3));
    EXPECT_EQ(t->localScale(), host::Vector3(2, 2, 2));
    EXPECT_NEAR(t->localEulerAngles().y, c.expected_y, 1e-3);
  }
}

TEST_F(InstanceTest, OwnComponentsAreFoundOnAnInactiveObjectThatStaysInactive) {
  auto obj = host::SceneObject::Create("hidden");
  auto collider = obj->AddComponent<host::BoxCollider>();
  auto skinned = obj->AddComponent<host::SkinnedMeshRenderer>();
  // Switched off before the Cast, so the searches have to include inactive objects and must not
  // leave the object switched on.
  obj->SetActive(false);
  Instance instance;
  instance.Cast(obj, false);
  EXPECT_EQ(instance.Boxcollider(), collider);
  EXPECT_EQ(instance.Renderer(), skinned);
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_FALSE(instance.IsActive());
}

TEST_F(InstanceTest, SetLayerStopsAtABranchThatAlreadyHasTheLayer) {
  auto root = host::SceneObject::Create("root");
  auto a = Child(root, "a");
  auto a_child = Child(a, "a_child");
  auto b = Child(root, "b");
  auto b_child = Child(b, "b_child");
  // Sets up the stop: b has layer 5 already, so the walk does not go below it and b_child stays at
  // 3, while a and a_child are both changed to 5.
  b->SetLayer(5);
  b_child->SetLayer(3);
  Instance instance;
  instance.Cast(root, false);
  instance.SetLayer(5);
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(a->layer(), 5);
  EXPECT_EQ(a_child->layer(), 5);
  EXPECT_EQ(b_child->layer(), 3);  // its parent had the layer already
}

TEST_F(InstanceTest, BoneLookupsByNameAndIndex) {
  auto root = host::SceneObject::Create("Bip");
  auto spine = Child(root, "Spine");
  Child(spine, "Head");
  Child(root, "Hidden")->SetActive(false);
  Instance instance;
  instance.Cast(root, false);
  EXPECT_EQ(instance.Bones().size(), 3u);  // inactive ones are no bones
  // Bip, Spine and Head are listed from the root down, so the root has index 0 and Spine index 1.
  EXPECT_EQ(instance.GetBoneIDByName("Spine"), 1);
  EXPECT_EQ(instance.GetBoneByName("Head")->sceneObject()->name(), "Head");
  EXPECT_EQ(instance.GetBoneIDByName("Hidden"), Instance::kNoBone);
  EXPECT_EQ(instance.GetBoneByName(""), nullptr);
  EXPECT_EQ(instance.GetBoneByID(7), nullptr);

  // With 256 bones the last one sits at index 255, which reads as "not found".
  std::vector<std::shared_ptr<host::Transform>> bones;
  std::vector<Obj> keep;
  for (int i = 0; i < 256; ++i) {
    keep.push_back(host::SceneObject::Create("b" + std::to_string(i)));
    bones.push_back(keep.back()->transform());
  }
  instance.SetBones(bones);
  EXPECT_EQ(instance.GetBoneIDByName("b254"), 254);
  EXPECT_EQ(instance.GetBoneIDByName("b255"), Instance::kNoBone);
}

TEST_F(InstanceTest, ParentingPlacesTheObjectUnderItsNewParent) {
  auto parent = host::SceneObject::Create("parent");
  // The parent stands away from the origin, so a local position of (0, 1, 0) cannot be mistaken
  // for a world one, which would be (10, 1, 0).
  parent->transform()->SetPosition(host::Vector3(10, 0, 0));
  auto obj = host::SceneObject::Create("obj");
  obj->transform()->SetLocalEulerAngles(host::Vector3(0, 45, 0));
  obj->transform()->SetLocalScale(host::Vector3(3, 3, 3));
  Instance instance;
  instance.Cast(obj, false);

  instance.ParentReserveRotation(parent->transform(), host::Vector3(0, 1, 0));
  EXPECT_EQ(obj->transform()->localPosition(), host::Vector3(0, 1, 0));
  EXPECT_NEAR(obj->transform()->localEulerAngles().y, 45, 1e-3);
  // The object came with a scale of 3 and a turn of 45 degrees; this call leaves it at scale one
  // with no turn.
  instance.ParentFixedScale(parent->transform(), host::Vector3(0, 2, 0));
  EXPECT_EQ(obj->transform()->localScale(), host::Vector3::one());
  EXPECT_NEAR(obj->transform()->localEulerAngles().y, 0, 1e-3);
  instance.UnParent();
  EXPECT_EQ(obj->transform()->parent(), nullptr);
  instance.Parent(parent->transform(), true);
  EXPECT_EQ(obj->transform()->localPosition(), host::Vector3::zero());
}

TEST(ImageEffectManager, CachesTheMainCameraUntilItIsDestroyed) {
  // This test has no fixture, and a camera left in the global host by another test would spoil the
  // null check.
  host::Host::Reset();
  EXPECT_EQ(ImageEffectManager::GetMainCamera(), nullptr);
  EXPECT_FALSE(ImageEffectManager::IsCameraMainValid());
  auto first = host::SceneObject::Create("cam1");
  first->SetTag("MainCamera");
  auto camera = first->AddComponent<host::Camera>();
  EXPECT_EQ(ImageEffectManager::GetMainCamera(), camera);
  EXPECT_EQ(ImageEffectManager::GetMainCameraScenode(), first);
  // Another main camera does not replace the cached one while it lives.
  first->SetTag("Untagged");
  // Only second carries the tag from here on, so a fresh search would find it; getting the first
  // camera again shows that the cached one was used.
  auto second = host::SceneObject::Create("cam2");
  second->SetTag("MainCamera");
  auto other = second->AddComponent<host::Camera>();
  EXPECT_EQ(ImageEffectManager::GetMainCamera(), camera);
  // Destroyed at once and not at the end of a frame, so the next call meets a dead cached camera
  // and searches again.
  host::Object::DestroyImmediate(first);
  EXPECT_EQ(ImageEffectManager::GetMainCamera(), other);
  EXPECT_TRUE(ImageEffectManager::IsCameraMainValid());
  host::Host::Reset();
}

}  // namespace
}  // namespace orv
