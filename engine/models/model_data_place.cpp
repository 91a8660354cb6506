// The model instance's placement: the logical position (applied to the mount while riding), the
// circle shadow over the terrain and the head light, scale, turning toward a wanted yaw at a
// fixed speed a frame, direct rotations, bones, hiding, layer, bounds, collider and rigid body.
#include <cmath>
#include <string>

#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "host/loop/time.h"
#include "host/math/mathf.h"
#include "host/math/quaternion.h"
#include "host/physics/rigidbody.h"
#include "host/render/mesh.h"

namespace orv {
namespace {

// Keeps a model's logical position and yaw and applies them to its own transform or, while it
// rides, to the mount's. Smooth turning runs in steps: SmoothDir stores the wanted yaw in
// mWantOrg, ComputeAngle turns its distance from mOrg into the signed remainder mRoAngle, and each
// UpdateDir call uses up part of that remainder. ImmediateDir sets the yaw at once and drops the
// remainder. Other methods adjust scale, bones, visibility, collider and rigid body on the
// instance, and do nothing when the part they need is absent.
constexpr float kMinTurn = 0.001f;

// The yaw (0-360) of the rotation that looks along a flat direction.
float YawOf(const host::Vector3& dir) {
  return host::Quaternion::LookRotation(dir).eulerAngles().y;
}

}  // namespace

// While riding, turns go to the mount's transform. Both the bound flag and a mount model are
// needed; otherwise the model turns itself.
std::shared_ptr<host::Transform> ModelData::TurningTransform() const {
  if (mBindToMount && mMountModel) return mMountModel->GetInstance()->GetTransform();
  return mInstance->GetTransform();
}

// --- Position and scale ---

void ModelData::SetPosition(const host::Vector3& p) {
  // Stored in both cases, because the shadow and the head light are placed from mPosition and not
  // from the transform.
  mPosition = p;
  if (mBindToMount && mMountModel) {
    // The rider's own transform and circle shadow are left alone here.
    mMountModel->SetPosition(p);
  } else {
    mInstance->SetPos(p);
    if (mIsOpenCircleShadow) SetCircleShadowPosition();
  }
  if (host::Alive(mHeadLight)) {
    mHeadLight->transform()->SetPosition(
        CommonConst::Use2DHeadLight ? mPosition : mPosition + mHeadLightOffset);
  }
}

void ModelData::SetCircleShadowPosition() {
  if (!mCircleShadowTransform) return;
  // The terrain takes the world z first; -1 where there is none.
  const float height = GroundHeightFun ? GroundHeightFun(mPosition.z, mPosition.x) : -1.0f;
  float y = height + 0.1f;
  // Detects the missing terrain: -1 + 0.1 gives -0.9, so y + 0.9 is about zero and the model's own
  // height is used. The tolerance absorbs float rounding. A terrain height of 12 gives 12.1, just
  // above the ground.
  if (std::fabs(y + 0.9f) < 0.0001f) y = mPosition.y;
  mCircleShadowTransform->SetPosition(host::Vector3(mPosition.x, y, mPosition.z));
}

void ModelData::SetLocalPosition(float x, float y, float z) {
  if (!IsInstanceObjValid()) return;
  const auto& t = mInstance->GetTransform();
  // Without a parent a local position would be the world position, which belongs to SetPosition,
  // so the call is ignored.
  if (t && t->parent()) t->SetLocalPosition(host::Vector3(x, y, z));
}

float ModelData::GetUpdateDeltime() { return host::Time::deltaTime(); }

void ModelData::SetScale(float s) {
  // Zero is refused as well as negative values, and the previous scale stays in force.
  if (s <= 0) {
    QLog::LogWarning("SetScale:Scale can't be negative");
    return;
  }
  mDynScale = s;
  RefreshFinalScale();
}

void ModelData::SetOriginalScale(const host::Vector3& scale) {
  mOriginScale = scale;
  RefreshFinalScale();
}

void ModelData::RefreshFinalScale() {
  if (!IsInstanceObjValid()) return;
  // The two scales are stored apart and multiplied here, so setting one never loses the other: an
  // original (1, 2, 1) with a dynamic 1.5 gives (1.5, 3, 1.5). Both are stored even when there is
  // no live object to apply them to.
  mInstance->GetTransform()->SetLocalScale(mOriginScale * mDynScale);
}

void ModelData::SetCircleShadowOffsetPosition(const host::Vector3& offset) {
  mOffsetPosition = offset;
  SetCircleShadowPosition();
}

host::Vector3 ModelData::SmodPos(const host::Vector3& from, const host::Vector3& to, float t) {
  return host::Vector3::Lerp(from, to, t);
}

// --- Facing ---

void ModelData::SmoothDir(const host::Vector3& dir) {
  // Height is dropped so that looking up or down a slope does not affect the yaw.
  host::Vector3 flat(dir.x, 0, dir.z);
  mWantDir = flat.magnitude() > 0 ? flat.normalized() : host::Vector3::zero();
  // A zero direction has no yaw, so the wanted yaw and any turn in progress stay as they were.
  if (mWantDir.x == 0 && mWantDir.z == 0) return;
  mWantOrg = YawOf(mWantDir);
  ComputeAngle();
}

void ModelData::SmoothDir(float yaw) {
  mWantOrg = yaw;
  ComputeAngle();
}

// Picks the shorter way round. From 350 to 10 the difference -340 becomes +20; from 10 to 350 the
// difference 340 becomes -20. An exact half turn always comes out as -180. One correction is
// enough only while both yaws lie within 0-360.
void ModelData::ComputeAngle() {
  float d = mWantOrg - mOrg;
  if (d > 0 && d >= 180) {
    d -= 360;
  } else if (d < 0 && d < -180) {
    d += 360;
  }
  mRoAngle = d;
}

void ModelData::UpdateDir() {
  // A remainder of up to a thousandth of a degree counts as finished.
  if (std::fabs(mRoAngle) <= kMinTurn) return;
  // Degrees for each call, not scaled by the frame time, so the turning rate follows how often
  // this is called.
  const float s = mRoSpeed;
  const float remaining = mRoAngle;
  float step = 0;
  if (mRoAngle > 0) {
    mOrg += s;
    mRoAngle -= s;
    // Wraps the logical yaw so that ComputeAngle can rely on its range: 358 plus 5 becomes 3.
    if (mOrg > 360) mOrg -= 360;
    step = s;
  } else {
    mOrg -= s;
    mRoAngle += s;
    if (mOrg < 0) mOrg += 360;
    step = -s;
  }
  // The last step makes what was left and lands on the wanted yaw.
  if ((remaining > 0 && mRoAngle <= 0) || (remaining < 0 && mRoAngle >= 0)) {
    step = remaining;
    mOrg = mWantOrg;
    mRoAngle = 0;
  }
  // The transform is turned by the same step as mOrg, which keeps the two together.
  if (auto t = TurningTransform()) t->Rotate(host::Vector3::up(), step, host::Space::Self);
}

void ModelData::ImmediateDir(const host::Vector3& dir) {
  if (!IsInstanceObjValid()) return;
  // A quarter turn about the up axis: (z, 0, -x).
  const float sum = dir.x + dir.z;
  // Works out to dir.z, and the next line to -dir.x. For (1, 0, 0) the sum is 1, x is 1 + (0 - 1)
  // = 0 and z is 0 - 1 = -1.
  const float x = sum + (dir.z - sum);
  const float z = dir.z - sum;
  host::Vector3 turned(x, 0, z);
  mWantDir = turned.magnitude() > 0 ? turned.normalized() : host::Vector3::zero();
  if (mWantDir.x == 0 && mWantDir.z == 0) return;
  const float yaw = YawOf(mWantDir);
  mOrg = mWantOrg = yaw;
  if (auto t = TurningTransform()) {
    const host::Vector3 e = t->eulerAngles();
    t->Rotate(host::Vector3(e.x, yaw, e.z), host::Space::Self);
  }
  // Drops any smooth turn still under way, which would otherwise carry on from the new yaw.
  mRoAngle = 0;
}

// Adds the whole logical yaw as a relative turn, so it suits a transform that does not hold that
// yaw yet; a second call would add it again.
void ModelData::RefreshDir() {
  if (auto t = TurningTransform()) t->Rotate(host::Vector3::up(), mOrg, host::Space::Self);
}

host::Vector3 ModelData::GetWantedEulerAngle() {
  if (!IsInstanceObjValid()) return host::Vector3::zero();
  const auto& t = mInstance->GetTransform();
  if (std::fabs(mRoAngle) <= kMinTurn) return t->eulerAngles();
  // Read with the pending turn made, then undone: only the local rotation changes meanwhile.
  const host::Quaternion saved = t->localRotation();
  t->Rotate(host::Vector3::up(), mRoAngle, host::Space::Self);
  const host::Vector3 e = t->eulerAngles();
  t->SetLocalRotation(saved);
  return e;
}

host::Vector3 ModelData::GetWantedEulerAngleWithoutAdjustAngle() {
  if (!IsInstanceObjValid()) return host::Vector3::zero();
  const auto& t = mInstance->GetTransform();
  const host::Quaternion saved = t->localRotation();
  if (std::fabs(mRoAngle) > kMinTurn) t->Rotate(host::Vector3::up(), mRoAngle, host::Space::Self);
  // Takes the 2D tilt out about the world's right axis, while the pending yaw is made about the
  // model's own up axis. Both are trial turns: the saved local rotation is put back once the
  // angles are read.
  t->Rotate(host::Vector3::right(), -GetAdjustAngleFor2D(), host::Space::World);
  const host::Vector3 e = t->eulerAngles();
  t->SetLocalRotation(saved);
  return e;
}

host::Vector3 ModelData::GetForwardDir() const {
  if (!IsInstanceObjValid()) return host::Vector3::zero();
  return mInstance->GetTransform()->forward();
}

// Turns about the world's up axis. Like SetRotate and SetRotateByEuler it changes the transform
// only: mOrg and mRoAngle do not follow, so a later SmoothDir still measures from the old logical
// yaw.
void ModelData::SetRotateZ(float angle) {
  if (!IsInstanceObjValid()) return;
  if (auto t = TurningTransform()) t->Rotate(host::Vector3::up(), angle, host::Space::World);
}

void ModelData::SetRotate(const host::Vector3& axis, float angle, host::Space space) {
  if (!IsInstanceObjValid()) return;
  if (auto t = TurningTransform()) t->Rotate(axis, angle, space);
}

void ModelData::SetRotateByEuler(const host::Vector3& euler) {
  if (!IsInstanceObjValid()) return;
  if (auto t = TurningTransform()) t->SetEulerAngles(euler);
}

// Acts on the model's own transform even while riding, unlike the rotations that go through
// TurningTransform.
void ModelData::SetLocalRotate(const host::Vector3& euler) {
  if (!IsInstanceObjValid()) return;
  mInstance->GetTransform()->SetLocalEulerAngles(euler);
}

void ModelData::SetLocalRotatetion(const host::Vector3& euler) {
  if (!IsInstanceObjValid()) return;
  mInstance->GetTransform()->SetLocalRotation(host::Quaternion::Euler(euler));
}

// --- Bones, visibility, layer ---

std::shared_ptr<host::Transform> ModelData::GetBoneByName(const std::string& name) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("GetBoneByName: Invalid InstanceObj, sceneKey = {0}, boneName = {1}, {2}",
                     mSceneKey, name, GetVisualInfo());
    return nullptr;
  }
  return mInstance->GetBoneByName(name);
}

void ModelData::RemoveBindModel() {
  if (!IsInstanceObjValid()) return;
  for (const std::string& boneName : CommonConst::ModelBindBone) {
    auto bone = GetBoneByName(boneName);
    if (!bone) continue;
    // A copy of the list, because detaching a child changes the bone's children during the loop.
    const auto children = bone->children();
    for (const auto& child : children) {
      if (!host::Alive(child)) continue;
      // Only children that carry a skinned renderer, on themselves or below, are detached;
      // anything else hung on the bone stays. They are not destroyed here.
      if (child->GetComponentInChildren<host::SkinnedMeshRenderer>(true))
        child->transform()->SetParent(std::shared_ptr<host::Transform>(), true);
    }
  }
}

void ModelData::SetHideObject(bool hide) {
  if (mInstance->Empty()) {
    QLog::LogWarning("SetHideObject: Invalid InstanceObj, sceneKey = {0}, {1}", mSceneKey,
                     GetVisualInfo());
    return;
  }
  // Repeating the current state does nothing, so the attached effects are not switched twice.
  if (hide == mIsHided) return;
  // With a single renderer only drawing is switched off and the object stays active, so the
  // attached effects need their own call. With several mesh renderers, or none, the whole object
  // is deactivated instead.
  if (auto skinned = mInstance->Renderer()) {
    skinned->SetEnabled(!hide);
    HideAllAttachedFx(hide);
  } else if (const auto& meshes = mInstance->MeshRenders(); meshes.size() == 1 && meshes[0]) {
    meshes[0]->SetEnabled(!hide);
    HideAllAttachedFx(hide);
  } else {
    mInstance->SetActive(!hide);
  }
  mIsHided = hide;
}

void ModelData::SetLayer(int layer) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("SetLayer: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  mInstance->InstanceObject()->SetLayer(layer);
}

// --- Bounds, collider, rigid body ---

void ModelData::SetBoundsCenter(const host::Vector3& center) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("SetBoundsCenter: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  if (auto collider = mInstance->Boxcollider()) collider->SetCenter(center);
}

void ModelData::SetBoundsSize(const host::Vector3& size) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("SetBoundsSize: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  if (auto collider = mInstance->Boxcollider()) collider->SetSize(size);
}

host::Vector3 ModelData::GetBoundsSize() const {
  if (!IsInstanceObjValid()) return host::Vector3::zero();
  auto collider = mInstance->Boxcollider();
  return collider ? collider->size() : host::Vector3::zero();
}

void ModelData::CancelBounds() {
  if (mInstance->Empty()) return;
  if (auto collider = mInstance->Boxcollider()) {
    host::Object::Destroy(collider);
    // The instance must forget the destroyed collider, so that GetBoundsSize gives zero and
    // AddRigidBodyComponent refuses from now on.
    mInstance->SetBoxcollider(nullptr);
  }
}

float ModelData::GetModelHeight() {
  if (!IsInstanceObjValid()) return 0;
  // Extents are half sizes, so 0.9 gives a height of 1.8. These are local bounds and leave out the
  // transform's scale. Without a skinned renderer the collider's height serves, and 0 means no
  // height is known.
  if (auto skinned = mInstance->Renderer()) return 2 * skinned->localBounds().extents.y;
  if (auto collider = mInstance->Boxcollider()) return collider->size().y;
  return 0;
}

void ModelData::SetSkinMeshRenderBounds(const host::Vector3& center, const host::Vector3& size) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("SetSkinMeshRenderBounds: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  if (auto skinned = mInstance->Renderer()) skinned->SetLocalBounds(host::Bounds(center, size));
}

void ModelData::SetSkinMeshRenderAlwaysUpdate(bool always) {
  auto skinned = mInstance->Empty() ? nullptr : mInstance->Renderer();
  if (!skinned) {
    QLog::LogWarning("SetSkinMeshRenderAlwaysUpdate: skinmeshrender is null, sceneKey = {0}",
                     mSceneKey);
    return;
  }
  skinned->SetUpdateWhenOffscreen(always);
}

void ModelData::SetSkinMeshRenderQuality(int quality) {
  auto skinned = mInstance->Empty() ? nullptr : mInstance->Renderer();
  if (!skinned) {
    QLog::LogWarning("SetSkinMeshRenderQuality: skinmeshrender is null, sceneKey = {0}", mSceneKey);
    return;
  }
  skinned->SetQuality(static_cast<host::SkinQuality>(quality));
}

// Hands an existing rigid body over to the physics simulation; ChangeToNormalWorld reverses both
// settings. A model without a rigid body is unaffected.
void ModelData::ChangeToPhysicWorld() {
  if (mInstance->Empty()) return;
  if (auto body = mInstance->InstanceObject()->GetComponent<host::Rigidbody>()) {
    body->SetIsKinematic(false);
    body->SetUseGravity(true);
  }
}

void ModelData::ChangeToNormalWorld() {
  if (mInstance->Empty()) return;
  if (auto body = mInstance->InstanceObject()->GetComponent<host::Rigidbody>()) {
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
  }
}

void ModelData::AddRigidBodyComponent() {
  // A collider is required, and the check below keeps the object to one rigid body.
  if (mInstance->Empty() || !mInstance->Boxcollider()) return;
  const auto& obj = mInstance->InstanceObject();
  if (obj->GetComponent<host::Rigidbody>()) return;
  auto body = obj->AddComponent<host::Rigidbody>();
  if (!body) return;
  // Starts in the same state as ChangeToNormalWorld leaves, so physics does not move the model
  // yet.
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  // Once physics takes over, the body can only move vertically and turn about the vertical axis.
  body->SetConstraints(static_cast<host::RigidbodyConstraints>(
      static_cast<int>(host::RigidbodyConstraints::FreezePositionX) |
      static_cast<int>(host::RigidbodyConstraints::FreezePositionZ) |
      static_cast<int>(host::RigidbodyConstraints::FreezeRotationX) |
      static_cast<int>(host::RigidbodyConstraints::FreezeRotationZ)));
}

}  // namespace orv
