#pragma once
// Instance: the wrapper of one scene object that caches what its callers keep asking for (the
// transform, the skinned renderer, the mesh renderers, the box collider, the clip animation and
// the bone list). It can be pointed at another object (Cast), let go of its object (UnCast) and
// swap its object for another that takes the old one's place in the hierarchy. The base of the
// live effect instance; every model holds one for its model object.
//
// A cached component is looked up again only while it holds nothing or a destroyed component.
// Own-component lookups go through GetComponent, which finds components of an inactive object too
// (it switches the object on for the lookup and off again).
//
// Ownership: the wrapper refers to its object; whoever made the object owns it (Cast with
// destroyOldObject destroys the old one; UnCast and ReplaceInstanceObject hand it back). Main
// thread only.
#include <memory>
#include <string>
#include <vector>

#include "host/anim/animation.h"
#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/physics/physics.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/scene_object.h"

namespace orv {

class Instance {
 public:
  using ObjectPtr = std::shared_ptr<host::SceneObject>;
  using TransformPtr = std::shared_ptr<host::Transform>;

  // The index GetBoneIDByName answers when no bone has the name.
  static constexpr int kNoBone = 255;

  Instance() = default;
  virtual ~Instance() = default;
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Holds the object (its transform too) and forgets every cached component; with
  // destroyOldObject a held object is uncast and destroyed first.
  virtual void Cast(const ObjectPtr& obj, bool destroyOldObject);
  // Forgets the object, its transform and every cached component; the old object goes back.
  virtual ObjectPtr UnCast();
  // The layer of the held object and its descendants; nothing without an object.
  virtual void SetLayer(int layer);
  // Forgets the collider, the bones, the object, the skinned renderer and the transform; the mesh
  // renderers and the animation stay cached until the next cast.
  virtual void Reset();
  virtual void Dispose() {}
  // Swaps the held object for `obj`, which takes the old one's parent, local position and scale,
  // and its local rotation unless `obj` has a rotation of its own. The old object goes back to
  // the caller, who owns it from then on.
  virtual ObjectPtr ReplaceInstanceObject(const ObjectPtr& obj);

  const ObjectPtr& InstanceObject() const { return mObject; }
  // Writing the object changes nothing else.
  void SetInstanceObject(const ObjectPtr& obj) { mObject = obj; }
  // No live object held.
  bool Empty() const { return !host::Alive(mObject); }
  const TransformPtr& GetTransform() const { return mTransform; }
  bool IsActive() const;
  void SetActive(bool active);
  int GetLayer() const;
  // The layer of an object and its descendants; a child that already has the layer ends the walk
  // down its branch.
  static void SetLayer(const ObjectPtr& obj, int layer);

  // The object's own component, found on an inactive object too; none without an object.
  template <typename T>
  std::shared_ptr<T> GetComponent() const {
    if (!host::Alive(mObject)) return nullptr;
    if (mObject->activeSelf()) return mObject->GetComponent<T>();
    mObject->SetActive(true);
    auto found = mObject->GetComponent<T>();
    mObject->SetActive(false);
    return found;
  }

  // The object's own skinned renderer, else the first in its active descendants.
  std::shared_ptr<host::SkinnedMeshRenderer> Renderer();
  // The object's own mesh renderer alone, else every mesh renderer of its descendants (inactive
  // ones included).
  const std::vector<std::shared_ptr<host::MeshRenderer>>& MeshRenders();
  std::shared_ptr<host::MeshFilter> MeshFilter() const;
  // Every active transform of the hierarchy, the object first.
  const std::vector<TransformPtr>& Bones();
  void SetBones(std::vector<TransformPtr> bones) {
    mBones = std::move(bones);
    mBonesCached = true;
  }
  // The own clip animation (enabled), else the first in the active descendants; set to always
  // animate.
  std::shared_ptr<host::Animation> ObjAnimation();
  std::shared_ptr<host::BoxCollider> Boxcollider();
  void SetBoxcollider(std::shared_ptr<host::BoxCollider> collider) {
    mBoxCollider = std::move(collider);
  }
  // True when no skinned renderer is cached or it is disabled; never looks one up.
  bool IsVisible() const;

  // Through the cached transform: zero values without one, setters ignored.
  host::Vector3 Pos() const;
  void SetPos(const host::Vector3& p);
  host::Vector3 LocalPos() const;
  void SetLocalPos(const host::Vector3& p);
  host::Vector3 Scale() const;
  void SetScale(const host::Vector3& s);
  // Uniform local scale ("scale").
  void SetUniformScale(float s);
  host::Quaternion Rotate() const;
  void SetRotate(const host::Quaternion& q);
  host::Quaternion LocalRotate() const;
  void SetLocalRotate(const host::Quaternion& q);

  // Parenting; nothing without a cached transform.
  void Parent(const Instance* other);
  // World placement kept by the assignment, then local position zero and rotation identity.
  void Parent(const TransformPtr& parent);
  void Parent(const TransformPtr& parent, bool keepWorld);
  void Parent(const TransformPtr& parent, const host::Vector3& offset);
  void ParentReserveRotation(const TransformPtr& parent, const host::Vector3& offset);
  void ParentFixedScale(const TransformPtr& parent, const host::Vector3& offset);
  void UnParent();

  // The first bone with the name (ordinal); kNoBone when none or no bone list.
  int GetBoneIDByName(const std::string& name);
  TransformPtr GetBoneByName(const std::string& name);
  TransformPtr GetBoneByID(int id);

 protected:
  void ForgetComponents();

  TransformPtr mTransform;
  ObjectPtr mObject;
  std::shared_ptr<host::SkinnedMeshRenderer> mRender;
  std::vector<std::shared_ptr<host::MeshRenderer>> mMeshRenders;
  bool mMeshRendersCached = false;
  std::shared_ptr<host::BoxCollider> mBoxCollider;
  std::shared_ptr<host::Animation> mAnimation;
  std::vector<TransformPtr> mBones;
  bool mBonesCached = false;
  host::Vector3 mTempPos;
};

}  // namespace orv
