/*
 * Wraps one scene object at a time and answers questions about its components, bones and placement
 * from caches. Cast and UnCast change the object and drop the caches together, and the replacement
 * of an object is built from those two. Lookups fill a cache on first request, while the placement
 * and parenting methods work on the transform taken at Cast, not on the object itself. The bone
 * searches by name and index all read the one list that Bones builds or SetBones supplies.
 */
#include "engine/effects/instance.h"

#include <cmath>
#include <utility>

namespace orv {
namespace {

// A local angle in [0, 360) that counts as no rotation.
bool NoAngle(float degrees) {
  const float a = std::fabs(degrees);
  // Rounding can put a zero angle on either side of the wrap, so 0.0005 and 359.9995 both count as
  // none.
  return a < 0.001f || std::fabs(a - 360.0f) < 0.001f;
}

void CollectActiveTransforms(const std::shared_ptr<host::Transform>& t,
                             std::vector<std::shared_ptr<host::Transform>>& out) {
  // Parents come before their children, which fixes the bone indices. The starting transform is
  // added even when its object is inactive; an inactive child drops out with its whole subtree.
  out.push_back(t);
  for (const auto& child : t->children()) {
    if (host::Alive(child) && child->activeSelf()) CollectActiveTransforms(child->transform(), out);
  }
}

}  // namespace

void Instance::ForgetComponents() {
  mRender.reset();
  mMeshRenders.clear();
  // The flag tells "searched and found nothing" from "not searched yet", so it must be cleared
  // along with the list or the next object would never be searched.
  mMeshRendersCached = false;
  mBoxCollider.reset();
  mAnimation.reset();
  mBones.clear();
  mBonesCached = false;
}

void Instance::Cast(const ObjectPtr& obj, bool destroyOldObject) {
  if (destroyOldObject && host::Alive(mObject)) {
    // UnCast runs first so the wrapper, and any override in a derived class, has let go before the
    // object is destroyed.
    ObjectPtr old = UnCast();
    host::Object::Destroy(old);
  }
  mObject = obj;
  mTransform = host::Alive(obj) ? obj->transform() : nullptr;
  // Still needed after the branch above: without destroyOldObject, the caches of the previous
  // object are intact here.
  ForgetComponents();
}

Instance::ObjectPtr Instance::UnCast() {
  ObjectPtr old = std::move(mObject);
  mObject.reset();
  mTransform.reset();
  ForgetComponents();
  return old;
}

void Instance::Reset() {
  mBoxCollider.reset();
  mBones.clear();
  mBonesCached = false;
  mObject.reset();
  mRender.reset();
  mTransform.reset();
}

Instance::ObjectPtr Instance::ReplaceInstanceObject(const ObjectPtr& obj) {
  // With no live object there is no placement to pass on, so `obj` keeps its own; the old pointer,
  // perhaps empty, still goes back.
  if (!host::Alive(mObject) || !mTransform) {
    ObjectPtr old = mObject;
    Cast(obj, false);
    return old;
  }
  // The placement is read before UnCast, which clears mTransform.
  const TransformPtr parent = mTransform->parent();
  const host::Vector3 pos = mTransform->localPosition();
  const host::Quaternion rot = mTransform->localRotation();
  const host::Vector3 scale = mTransform->localScale();
  ObjectPtr old = UnCast();
  Cast(obj, false);
  if (host::Alive(obj)) {
    const auto& t = obj->transform();
    t->SetParent(parent, false);
    t->SetLocalPosition(pos);
    const host::Vector3 own = t->localEulerAngles();
    // An `obj` turned by 90 degrees about one axis keeps its rotation; one with no angle on all
    // three takes the old one. The scale below is replaced in either case.
    if (NoAngle(own.z) && NoAngle(own.x) && NoAngle(own.y)) t->SetLocalRotation(rot);
    t->SetLocalScale(scale);
  }
  return old;
}

bool Instance::IsActive() const { return host::Alive(mObject) && mObject->activeSelf(); }

void Instance::SetActive(bool active) {
  if (host::Alive(mObject)) mObject->SetActive(active);
}

int Instance::GetLayer() const { return host::Alive(mObject) ? mObject->layer() : 0; }

void Instance::SetLayer(int layer) {
  if (host::Alive(mObject)) SetLayer(mObject, layer);
}

void Instance::SetLayer(const ObjectPtr& obj, int layer) {
  if (!host::Alive(obj) || obj->layer() == layer) return;
  obj->SetLayer(layer);
  for (const auto& child : obj->transform()->children()) SetLayer(child, layer);
}

std::shared_ptr<host::SkinnedMeshRenderer> Instance::Renderer() {
  // A live cached renderer is answered even when the object is gone; the search below needs a live
  // object.
  if (host::Alive(mRender) || !host::Alive(mObject))
    return host::Alive(mRender) ? mRender : nullptr;
  mRender = GetComponent<host::SkinnedMeshRenderer>();
  if (!mRender) mRender = mObject->GetComponentInChildren<host::SkinnedMeshRenderer>(false);
  return mRender;
}

const std::vector<std::shared_ptr<host::MeshRenderer>>& Instance::MeshRenders() {
  bool stale = !mMeshRendersCached;
  // One destroyed renderer makes the whole list stale. A searched but empty list is not, so an
  // object without mesh renderers is searched once.
  for (const auto& r : mMeshRenders) stale = stale || !host::Alive(r);
  if (stale && host::Alive(mObject)) {
    mMeshRenders.clear();
    if (auto own = GetComponent<host::MeshRenderer>()) {
      mMeshRenders.push_back(std::move(own));
    } else {
      mMeshRenders = mObject->GetComponentsInChildren<host::MeshRenderer>(true);
    }
    mMeshRendersCached = true;
  }
  return mMeshRenders;
}

std::shared_ptr<host::MeshFilter> Instance::MeshFilter() const {
  return GetComponent<host::MeshFilter>();
}

const std::vector<Instance::TransformPtr>& Instance::Bones() {
  // The list is a snapshot: children added or switched on later do not appear until Cast, UnCast
  // or Reset clears it, or SetBones replaces it.
  if (!mBonesCached && mTransform) {
    mBones.clear();
    CollectActiveTransforms(mTransform, mBones);
    mBonesCached = true;
  }
  return mBones;
}

std::shared_ptr<host::Animation> Instance::ObjAnimation() {
  if (host::Alive(mAnimation)) return mAnimation;
  mAnimation.reset();
  if (!host::Alive(mObject)) return nullptr;
  std::shared_ptr<host::Animation> found = GetComponent<host::Animation>();
  if (found) {
    // Only the object's own animation is switched on; one found in a descendant keeps its enabled
    // state.
    found->SetEnabled(true);
  } else {
    found = mObject->GetComponentInChildren<host::Animation>(false);
  }
  if (found) {
    found->SetCullingType(host::AnimationCullingType::AlwaysAnimate);
    mAnimation = found;
  }
  return mAnimation;
}

std::shared_ptr<host::BoxCollider> Instance::Boxcollider() {
  // A failed lookup stores none, so a destroyed collider is not handed out and the next call
  // searches again.
  if (!host::Alive(mBoxCollider)) mBoxCollider = GetComponent<host::BoxCollider>();
  return mBoxCollider;
}

bool Instance::IsVisible() const {
  // Renderer() must have filled the cache for a real answer; until then the object counts as
  // visible.
  if (!host::Alive(mRender) || !mRender->enabled()) return true;
  return mRender->isVisible();
}

host::Vector3 Instance::Pos() const {
  return mTransform ? mTransform->position() : host::Vector3();
}
void Instance::SetPos(const host::Vector3& p) {
  if (mTransform) mTransform->SetPosition(p);
}
host::Vector3 Instance::LocalPos() const {
  return mTransform ? mTransform->localPosition() : host::Vector3();
}
void Instance::SetLocalPos(const host::Vector3& p) {
  if (mTransform) mTransform->SetLocalPosition(p);
}
host::Vector3 Instance::Scale() const {
  return mTransform ? mTransform->localScale() : host::Vector3();
}
void Instance::SetScale(const host::Vector3& s) {
  if (mTransform) mTransform->SetLocalScale(s);
}
void Instance::SetUniformScale(float s) {
  if (!mTransform) return;
  mTempPos = host::Vector3(s, s, s);
  mTransform->SetLocalScale(mTempPos);
}
host::Quaternion Instance::Rotate() const {
  // All zeros is not the identity, whose w is 1, so a missing transform can be told from an
  // unrotated one.
  return mTransform ? mTransform->rotation() : host::Quaternion(0, 0, 0, 0);
}
void Instance::SetRotate(const host::Quaternion& q) {
  if (mTransform) mTransform->SetRotation(q);
}
host::Quaternion Instance::LocalRotate() const {
  return mTransform ? mTransform->localRotation() : host::Quaternion(0, 0, 0, 0);
}
void Instance::SetLocalRotate(const host::Quaternion& q) {
  if (mTransform) mTransform->SetLocalRotation(q);
}

void Instance::Parent(const Instance* other) {
  if (!mTransform || !other) return;
  // A null `other` changes nothing, but one without a live object passes a null parent, which
  // detaches this object.
  Parent(host::Alive(other->mObject) ? other->mObject->transform() : nullptr);
}

void Instance::Parent(const TransformPtr& parent) {
  if (!mTransform) return;
  mTransform->SetParent(parent);
  // The local values are written after SetParent, which recomputes them to keep the world
  // placement. The local scale stays as recomputed.
  mTransform->SetLocalPosition(host::Vector3::zero());
  mTransform->SetLocalRotation(host::Quaternion::identity());
}

void Instance::Parent(const TransformPtr& parent, bool keepWorld) {
  // Unlike the overload without the flag, a null parent is ignored. Position and rotation are
  // overwritten below, so keepWorld matters only for the scale.
  if (!mTransform || !parent) return;
  mTransform->SetParent(parent, keepWorld);
  mTransform->SetLocalPosition(host::Vector3::zero());
  mTransform->SetLocalRotation(host::Quaternion::identity());
}

void Instance::Parent(const TransformPtr& parent, const host::Vector3& offset) {
  if (!mTransform) return;
  mTransform->SetParent(parent);
  mTransform->SetLocalPosition(offset);
  mTransform->SetLocalRotation(host::Quaternion::identity());
}

void Instance::ParentReserveRotation(const TransformPtr& parent, const host::Vector3& offset) {
  if (!mTransform) return;
  mTransform->SetParent(parent);
  mTransform->SetLocalPosition(offset);
}

void Instance::ParentFixedScale(const TransformPtr& parent, const host::Vector3& offset) {
  if (!mTransform) return;
  mTransform->SetParent(parent);
  mTransform->SetLocalPosition(offset);
  mTransform->SetLocalRotation(host::Quaternion::identity());
  // Under a parent of scale 2, an object of world scale 1 would be left with a local scale of 0.5;
  // this sets it to 1, so it grows with the parent.
  mTransform->SetLocalScale(host::Vector3::one());
}

void Instance::UnParent() {
  if (mTransform) mTransform->SetParent(TransformPtr());
}

int Instance::GetBoneIDByName(const std::string& name) {
  const auto& bones = Bones();
  // Index 255 itself cannot answer "found".
  const size_t n = std::min<size_t>(bones.size(), kNoBone);
  for (size_t i = 0; i < n; ++i) {
    // The null checks matter because SetBones accepts any list, including one with empty entries.
    if (bones[i] && bones[i]->sceneObject() && bones[i]->sceneObject()->name() == name)
      return static_cast<int>(i);
  }
  return kNoBone;
}

Instance::TransformPtr Instance::GetBoneByName(const std::string& name) {
  if (name.empty()) return nullptr;
  const int id = GetBoneIDByName(name);
  // 255 must be tested before the lookup, because GetBoneByID takes it as an ordinary index: with
  // 300 bones, an unknown name would otherwise answer bone 255.
  return id == kNoBone ? nullptr : GetBoneByID(id);
}

Instance::TransformPtr Instance::GetBoneByID(int id) {
  const auto& bones = Bones();
  if (id < 0 || id >= static_cast<int>(bones.size())) return nullptr;
  return bones[id];
}

}  // namespace orv
