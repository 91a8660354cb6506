// Riding a mount, binding onto another model's bone and holding objects on the bones: the bone
// each form uses, the logical position moving the mount, the way back to the old parent, the
// layers, and the refusals with their warnings.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/models/model_data.h"
#include "tests/engine/models/models_env.h"

namespace orv {
namespace {

using host::Vector3;

// Works on bare ModelData objects built by hand, so the tests load no bundle and need no frame to
// run. The stage is the rider's or weapon's parent before a bind, and the tests look for its name
// again after an unbind or a refusal.
class ModelMountTest : public test::ModelsEnv {
 protected:
  void SetUp() override {
    // The base goes first: it resets the managers and installs the log observer that Logged counts
    // from.
    ModelsEnv::SetUp();
    stage_ = host::SceneObject::Create("stage");
  }
  // A model whose object has the named bones as direct children at the given local positions.
  static std::shared_ptr<ModelData> Model(
      const std::string& name, int layer,
      const std::vector<std::pair<std::string, Vector3>>& bones = {}) {
    auto m = std::make_shared<ModelData>();
    auto obj = host::SceneObject::Create(name);
    obj->SetLayer(layer);
    for (const auto& [bone, at] : bones) {
      auto b = host::SceneObject::Create(bone);
      // Parented without keeping the world position, and placed afterwards, so the given position
      // is local to the model's object.
      b->transform()->SetParent(obj->transform(), false);
      b->transform()->SetLocalPosition(at);
    }
    m->InstallObject(obj);
    return m;
  }
  // The stage stands at the origin, so the rider's local and world positions are both (5, 0, 5).
  // Its layer 5 differs from the mount's default 9, which makes a change of layer visible.
  std::shared_ptr<ModelData> Rider() {
    auto rider = Model("rider", 5);
    rider->GetTransform()->SetParent(stage_->transform(), false);
    rider->SetPosition(Vector3(5, 0, 5));
    return rider;
  }
  // The two bones differ in name and height, so a test can tell which one was used. The mount has
  // no parent and starts at the origin.
  std::shared_ptr<ModelData> Mount(int layer = 9) {
    return Model("mount", layer, {{"Ride", Vector3(0, 1, 0)}, {"Saddle", Vector3(0, 2, 0)}});
  }
  // Gives an empty string for a model at the root, so a lost parent shows up as a failed
  // comparison and not as a null dereference.
  static std::string ParentName(const std::shared_ptr<ModelData>& m) {
    auto p = m->GetTransform()->parent();
    return p ? p->sceneObject()->name() : "";
  }
  // Compares component by component without wrapping angles: 359.9999 against 0 fails, so expected
  // angles must be written in the range that eulerAngles returns.
  static void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
  }

  std::shared_ptr<host::SceneObject> stage_;
};

TEST_F(ModelMountTest, EachFormOfBindMountFindsItsBone) {
  const Vector3 off;
  struct Case {
    const char* name;
    std::function<bool(ModelData&, const std::shared_ptr<ModelData>&)> bind;
    const char* bone;  // "" = refused
    int speed;
  };
  // An empty name is refused in the form without a speed, but falls back to Ride in the form with
  // one. A speed of 3 is what a rider has when none was given, when 0 was given and when the bind
  // was refused.
  const Case cases[] = {
      {"two arguments", [&](ModelData& r, auto m) { return r.BindMount(m, off); }, "Ride", 3},
      {"named", [&](ModelData& r, auto m) { return r.BindMount(m, off, "Saddle"); }, "Saddle", 3},
      {"empty name", [&](ModelData& r, auto m) { return r.BindMount(m, off, ""); }, "", 3},
      {"empty name, speed", [&](ModelData& r, auto m) { return r.BindMount(m, off, "", 5); },
       "Ride", 5},
      {"speed 0 not kept", [&](ModelData& r, auto m) { return r.BindMount(m, off, "Saddle", 0); },
       "Saddle", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rider = Rider();
    // A new rider and mount for each case, so no speed or parent carries over. The mount is a
    // temporary: no variable of the test holds it while the parent is read below.
    const bool bound = c.bind(*rider, Mount());
    EXPECT_EQ(bound, std::string(c.bone) != "");
    EXPECT_EQ(rider->IsBindToMount(), bound);
    EXPECT_EQ(ParentName(rider), bound ? c.bone : "stage");
    EXPECT_EQ(rider->GetMountOffsetSpeed(), c.speed);
  }
  // Counted over the whole table: one case logs the empty bone name, and the empty name with a
  // speed must not add a second line.
  EXPECT_EQ(Logged("BindMount : Can't Find bone socket, boneName = , VisualInfo is Null"), 1);
}

TEST_F(ModelMountTest, TheRiderHangsOnTheBoneAndItsPositionMovesTheMount) {
  auto rider = Rider();
  rider->SetRotateByEuler(Vector3(0, 30, 0));
  auto mount = Mount();
  ASSERT_TRUE(rider->BindMount(mount, Vector3(0, 0.5f, 0)));
  // The mount faces as the rider did.
  ExpectNear(mount->GetTransform()->eulerAngles(), Vector3(0, 30, 0));
  const auto& t = rider->GetTransform();
  // The offset becomes the local position on the bone. The rider's own yaw of 30 has gone to the
  // mount, and its local rotation is now a fixed 90 about x.
  EXPECT_EQ(t->localPosition(), Vector3(0, 0.5f, 0));
  ExpectNear(t->localEulerAngles(), Vector3(90, 0, 0));
  // The logical position was applied to the mount; the mount took the rider's layer.
  EXPECT_EQ(mount->GetPosition(), Vector3(5, 0, 5));
  EXPECT_EQ(mount->GetInstanceObj()->layer(), 5);
  // While riding, the root object is the mount's and not the rider's own.
  EXPECT_EQ(rider->GetRootObj(), mount->GetInstanceObj());

  rider->SetPosition(Vector3(7, 0, 1));
  EXPECT_EQ(rider->GetPosition(), Vector3(7, 0, 1));
  EXPECT_EQ(mount->GetTransform()->position(), Vector3(7, 0, 1));
  // Ride is 1 above the mount and the offset adds 0.5, giving 1.5. Both lie on the mount's
  // vertical axis, so its yaw of 30 does not shift x or z.
  ExpectNear(t->position(), Vector3(7, 1.5f, 1));
}

TEST_F(ModelMountTest, UnbindingStandsTheRiderUprightAtItsPositionWithItsYawOnTheMount) {
  auto rider = Rider();
  rider->SetRotateByEuler(Vector3(0, 30, 0));
  auto mount = Mount();
  ASSERT_TRUE(rider->BindMount(mount, Vector3(0, 0.5f, 0)));
  rider->SetPosition(Vector3(2, 0, 3));
  // Turned on the saddle: 30 of the mount and 15 of its own.
  rider->SetLocalRotatetion(Vector3(10, 15, 0));
  // Read before the unbind, because the rider must keep this world yaw while the pitch of 10 is
  // dropped.
  const float yaw = rider->GetTransform()->eulerAngles().y;
  ASSERT_NEAR(yaw, 45, 1e-3);
  rider->UnBindMount();
  EXPECT_FALSE(rider->IsBindToMount());
  EXPECT_FALSE(rider->GetMountModel());
  EXPECT_EQ(ParentName(rider), "stage");
  // The height is that of the logical position, 0, and not the 1.5 at which the rider sat on the
  // bone.
  ExpectNear(rider->GetTransform()->position(), Vector3(2, 0, 3));
  ExpectNear(rider->GetTransform()->eulerAngles(), Vector3(0, yaw, 0));
  // The mount stays where it was carried; the rider's position is its own again.
  rider->SetPosition(Vector3(9, 0, 9));
  EXPECT_EQ(mount->GetPosition(), Vector3(2, 0, 3));
}

TEST_F(ModelMountTest, ASecondMountFirstReturnsTheRiderToItsOldParent) {
  auto rider = Rider();
  auto first = Mount();
  auto second = Mount();
  ASSERT_TRUE(rider->BindMount(first, Vector3()));
  // Refused on the second mount's missing bone, but the first ride is over already.
  EXPECT_FALSE(rider->BindMount(second, Vector3(), "Wing"));
  EXPECT_FALSE(rider->IsBindToMount());
  EXPECT_EQ(ParentName(rider), "stage");
  ASSERT_TRUE(rider->BindMount(first, Vector3()));
  // Bound straight from one mount to the other. The parent remembered for the way back must still
  // be the stage, not the first mount's bone.
  ASSERT_TRUE(rider->BindMount(second, Vector3()));
  // Both mounts have a bone called Ride, so the transforms are compared; the name could not tell
  // them apart.
  EXPECT_EQ(rider->GetTransform()->parent(), second->GetBoneByName("Ride"));
  EXPECT_EQ(rider->GetMountModel(), second);
  rider->UnBindMount();
  EXPECT_EQ(ParentName(rider), "stage");
}

TEST_F(ModelMountTest, RefusesAnInvalidRiderAMissingMountAndAMountRidingTheRider) {
  auto rider = Rider();
  // This model had no object installed, so it is refused before the mount matters, and its scene
  // key is still 0.
  EXPECT_FALSE(std::make_shared<ModelData>()->BindMount(Mount(), Vector3()));
  EXPECT_EQ(Logged("BindMount failed: Invalid InstanceObj, sceneKey = 0"), 1);
  EXPECT_FALSE(rider->BindMount(nullptr, Vector3()));
  EXPECT_EQ(Logged("BindMount failed: mount is null"), 1);
  // A mount without its object has no bone.
  EXPECT_FALSE(rider->BindMount(std::make_shared<ModelData>(), Vector3()));
  EXPECT_EQ(Logged("GetBoneByName: Invalid InstanceObj"), 1);
  EXPECT_EQ(Logged("BindMount : Can't Find bone socket, boneName = Ride"), 1);
  // Riding itself, directly or through its mount, would move it for ever.
  auto a = Model("a", 5, {{"Ride", Vector3()}});
  auto b = Model("b", 9, {{"Ride", Vector3()}});
  // With a riding b, putting b on a would close a circle of parents. The check therefore has to
  // look at what the mount itself rides.
  ASSERT_TRUE(a->BindMount(b, Vector3()));
  EXPECT_FALSE(b->BindMount(a, Vector3()));
  auto self = Model("self", 5, {{"Ride", Vector3()}});
  EXPECT_FALSE(self->BindMount(self, Vector3()));
  // One warning from b onto a and one from the model onto itself.
  EXPECT_EQ(Logged("BindMount failed: the mount rides this model"), 2);
  EXPECT_FALSE(rider->IsBindToMount());
}

TEST_F(ModelMountTest, BindModelKeepsTheWorldRotationAndTakesTheTargetsLayer) {
  auto hero = Model("hero", 8, {{"hand", Vector3(1, 1, 0)}});
  // The hero's yaw of 90 differs from the weapon's 40, so a weapon that kept its local rotation
  // would face 130 and fail the check below.
  hero->SetRotateByEuler(Vector3(0, 90, 0));
  auto weapon = Model("weapon", 3);
  weapon->GetTransform()->SetParent(stage_->transform(), false);
  weapon->SetPosition(Vector3(4, 0, 0));
  weapon->SetRotateByEuler(Vector3(0, 40, 0));
  auto stick = std::make_shared<FxStickMode>();
  stick->Set(TStickMode::UserBone, "hand", Vector3(0, 0.2f, 0));
  ASSERT_TRUE(weapon->BindModel(stick, hero));
  EXPECT_EQ(ParentName(weapon), "hand");
  EXPECT_EQ(weapon->GetTransform()->localPosition(), Vector3(0, 0.2f, 0));
  ExpectNear(weapon->GetTransform()->eulerAngles(), Vector3(0, 40, 0));
  EXPECT_EQ(weapon->GetInstanceObj()->layer(), 8);

  weapon->UnBindModel();
  EXPECT_EQ(ParentName(weapon), "stage");
  // Unbinding brings back the place it had before the bind, (4, 0, 0), although the hand had moved
  // it elsewhere.
  ExpectNear(weapon->GetTransform()->position(), Vector3(4, 0, 0));
  ExpectNear(weapon->GetTransform()->eulerAngles(), Vector3(0, 40, 0));

  // The same stick is changed in place, so the bone name is the one difference from the bind that
  // worked.
  stick->BoneName = "foot";
  EXPECT_FALSE(weapon->BindModel(stick, hero));
  EXPECT_EQ(Logged("BindModel : Can't Find bone socket, boneName = foot, VisualInfo is Null"), 1);
  EXPECT_FALSE(weapon->BindModel(nullptr, hero));
  EXPECT_FALSE(weapon->BindModel(stick, nullptr));
}

TEST_F(ModelMountTest, AttachObjectPutsTheObjectOnTheBoneAtTheStickOffset) {
  auto hero = Model("hero", 8, {{"hand", Vector3(1, 1, 0)}});
  hero->SetPosition(Vector3(0, 0, 10));
  auto thing = host::SceneObject::Create("thing");
  auto stick = std::make_shared<FxStickMode>();
  stick->Set(TStickMode::UserBone, "hand", Vector3(0, 0, 1));
  ASSERT_TRUE(hero->AttachObject(stick, thing));
  EXPECT_EQ(thing->transform()->parent(), hero->GetBoneByName("hand"));
  // Sum of the hero at (0, 0, 10), the hand at (1, 1, 0) and the stick's offset (0, 0, 1). The
  // hero is not rotated, so the parts add up directly.
  EXPECT_EQ(thing->transform()->position(), Vector3(1, 1, 11));
  stick->BoneName = "foot";
  EXPECT_FALSE(hero->AttachObject(stick, host::SceneObject::Create("other")));
  EXPECT_EQ(Logged("AttachObject : Can't Find bone socket, boneName = foot, VisualInfo is Null"),
            1);
  EXPECT_FALSE(hero->AttachObject(nullptr, thing));
  EXPECT_FALSE(hero->AttachObject(stick, nullptr));
}

}  // namespace
}  // namespace orv
