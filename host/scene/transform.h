#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and the hierarchy:
// the parent and the ordered children. Every scene object has exactly one, made with it; it
// cannot be removed or destroyed on its own. World values are computed from the parent chain on
// each call (nothing cached), so they always agree with the local values.
//
// Ownership: a transform owns its children's scene objects; the parent link is a plain pointer
// that is cleared when the parent goes. Main thread only.

#include <memory>
#include <string_view>
#include <vector>

#include "host/math/matrix4x4.h"
#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace orv::host {

enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform();
  ~Transform() override;

  const Vector3& localPosition() const { return local_position_; }
  // Virtual: a kind of transform whose local position follows other state (a rect transform)
  // turns the write into that state.
  virtual void SetLocalPosition(const Vector3& p) { local_position_ = p; }
  const Quaternion& localRotation() const { return local_rotation_; }
  void SetLocalRotation(const Quaternion& q) { local_rotation_ = q.normalized(); }
  const Vector3& localScale() const { return local_scale_; }
  void SetLocalScale(const Vector3& s) { local_scale_ = s; }
  Vector3 localEulerAngles() const { return local_rotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { local_rotation_ = Quaternion::Euler(e); }

  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  // The product of the scales up the chain (exact without rotated non-uniform scales).
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  void Translate(const Vector3& v, Space relative_to = Space::Self);
  void Rotate(const Vector3& euler, Space relative_to = Space::Self);
  // By `angle` degrees about `axis`, an axis of the object (Self) or of the world.
  void Rotate(const Vector3& axis, float angle, Space relative_to);
  // Turns position and rotation by `angle` degrees about a world axis through `point`.
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& target, const Vector3& up = Vector3::up());

  // Null for a root.
  std::shared_ptr<Transform> parent() const;
  Transform* parentRaw() const { return parent_; }
  std::shared_ptr<Transform> root() const;
  // With world_position_stays the world position, rotation and scale are kept and the local
  // values change; otherwise the local values are kept. A parent that is this transform or one
  // of its descendants is refused with an error. The transform becomes the parent's last child.
  void SetParent(const std::shared_ptr<Transform>& parent, bool world_position_stays = true);
  void SetParent(Transform* parent, bool world_position_stays = true);

  int childCount() const { return static_cast<int>(children_.size()); }
  // Null when out of range.
  std::shared_ptr<Transform> GetChild(int index) const;
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  // A descendant by a path of child names "a/b/c" relative to this transform (inactive
  // children included); null when a step is missing.
  std::shared_ptr<Transform> Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself, as the host engine does

  // Position among the parent's children, or among the scene's roots for a root.
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped to the valid range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Moves every child to the root, keeping world values.
  void DetachChildren();

 protected:
  // Hooks of the kinds of transform: after the parent link changed (SetParent, Instantiate),
  // and after this transform took the place of its object's plain one (local values, parent and
  // children already carried over).
  virtual void ParentLinkChanged() {}
  virtual void TookPlaceOfPlain() {}

  Vector3 local_position_;

 private:
  friend struct internal::SceneOps;
  Quaternion local_rotation_;
  Vector3 local_scale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
};

}  // namespace orv::host
