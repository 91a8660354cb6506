/*
 * Computes world values by walking the parent chain and edits the tree that the chain runs
 * through. World setters convert into the parent's space and store only local values, so moving a
 * parent carries its children along. SetParent is the central tree edit: it moves ownership
 * between a parent's child list and the scene's roots, then has SceneOps bring the scene
 * membership and active state up to date. The sibling methods reorder whichever of those two lists
 * holds the object.
 */
#include "host/scene/transform.h"

#include <algorithm>

#include "host/log/host_log.h"
#include "host/scene/scene_object.h"
#include "host/scene/scene_ops.h"

namespace orv::host {

using internal::Scene;
using internal::SceneOps;

namespace {

// An axis scaled to 0 has no inverse; answering 0 there keeps infinities and NaN out of the stored
// local values.
Vector3 DivideSafe(const Vector3& v, const Vector3& s) {
  return {s.x != 0 ? v.x / s.x : 0.0f, s.y != 0 ? v.y / s.y : 0.0f, s.z != 0 ? v.z / s.z : 0.0f};
}

}  // namespace

Transform::Transform() { is_transform_ = true; }
Transform::~Transform() = default;

Vector3 Transform::TransformPoint(const Vector3& p) const {
  // Scale, then rotation, then offset; InverseTransformPoint undoes them in the opposite order.
  // With position (1, 0, 0), scale 2 and no rotation, (1, 0, 0) maps to (3, 0, 0), and back by (3
  // - 1) / 2.
  const Vector3 in_parent = local_position_ + local_rotation_ * Vector3::Scale(local_scale_, p);
  return parent_ ? parent_->TransformPoint(in_parent) : in_parent;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  const Vector3 in_parent = parent_ ? parent_->InverseTransformPoint(p) : p;
  return DivideSafe(Quaternion::Inverse(local_rotation_) * (in_parent - local_position_),
                    local_scale_);
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return Quaternion::Inverse(rotation()) * d;
}

// Applies scale and rotation but no position, for offsets between points; TransformDirection
// leaves the scale out as well.
Vector3 Transform::TransformVector(const Vector3& v) const {
  const Vector3 in_parent = local_rotation_ * Vector3::Scale(local_scale_, v);
  return parent_ ? parent_->TransformVector(in_parent) : in_parent;
}

Vector3 Transform::position() const {
  // The parent maps the local position directly, since this object's own rotation and scale do not
  // move its origin.
  return parent_ ? parent_->TransformPoint(local_position_) : local_position_;
}

void Transform::SetPosition(const Vector3& p) {
  // Goes through the virtual setter, so a kind of transform that derives its position from other
  // state gets the write.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, hence local is inverse(parent) * world. Normalizing keeps
  // rounding errors from building up over repeated turns.
  local_rotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), local_scale_) : local_scale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  const Matrix4x4 local = Matrix4x4::TRS(local_position_, local_rotation_, local_scale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

void Transform::Translate(const Vector3& v, Space relative_to) {
  SetPosition(position() + (relative_to == Space::Self ? TransformDirection(v) : v));
}

void Transform::Rotate(const Vector3& euler, Space relative_to) {
  const Quaternion r = Quaternion::Euler(euler);
  if (relative_to == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world case multiplies the
    // world rotation on the left.
    SetLocalRotation(local_rotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relative_to) {
  if (relative_to == Space::Self) {
    SetLocalRotation(local_rotation_ * Quaternion::AngleAxis(angle, axis));
  } else {
    SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  const Quaternion q = Quaternion::AngleAxis(angle, axis);
  // Turns the offset from `point` and adds it back: about the origin, 180 degrees around y takes
  // (1, 0, 0) to (-1, 0, 0). Both arguments are computed before either is stored.
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
  const Vector3 dir = target - position();
  // A target at the object's own position gives no direction to face, so the rotation stays.
  if (dir.sqrMagnitude() > 0.0f) SetRotation(Quaternion::LookRotation(dir, up));
}

std::shared_ptr<Transform> Transform::parent() const {
  return parent_ ? std::static_pointer_cast<Transform>(parent_->shared_from_this()) : nullptr;
}

std::shared_ptr<Transform> Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return std::static_pointer_cast<Transform>(const_cast<Transform*>(t)->shared_from_this());
}

void Transform::SetParent(const std::shared_ptr<Transform>& parent, bool world_position_stays) {
  SetParent(parent.get(), world_position_stays);
}

void Transform::SetParent(Transform* parent, bool world_position_stays) {
  SceneObject* self = sceneObject();
  if (!self || destroyed() || (parent && parent->destroyed())) {
    HostLog::LogError("SetParent on a destroyed transform, or to a destroyed parent, is refused");
    return;
  }
  // Setting the same parent again changes nothing, not even the sibling order.
  if (parent == parent_) return;
  // IsChildOf is true for the transform itself, so this refuses both self-parenting and cycles, on
  // which the walks up the parent chain would never end.
  if (parent && parent->IsChildOf(this)) {
    HostLog::LogError("Cannot make '" + parent->name() + "' the parent of '" + name() +
                      "': it is the transform itself or one of its descendants");
    return;
  }
  // World values have to be taken while parent_ still points to the old parent.
  const Vector3 world_pos = position();
  const Quaternion world_rot = rotation();
  const Vector3 world_scale = lossyScale();
  // The list that the object is about to leave may hold its last owning reference; this one keeps
  // it, and this transform, alive until the end of the call.
  auto keep = std::static_pointer_cast<SceneObject>(self->shared_from_this());
  SceneOps::DetachFromParentOrRoots(*self);
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(keep);
    SceneObject* parent_owner = SceneOps::OwnerOf(parent);
    SceneOps::SetInScene(*self, parent_owner && !parent_owner->isTemplate());
  } else if (!self->isTemplate()) {
    Scene().roots.push_back(keep);
  }
  // The setters read parent_, so they must run after the new link is in place. The scale is
  // divided out per axis: world scale 2 under a parent of scale 4 becomes local 0.5.
  if (world_position_stays) {
    SetPosition(world_pos);
    SetRotation(world_rot);
    local_scale_ = parent ? DivideSafe(world_scale, parent->lossyScale()) : world_scale;
  }
  ParentLinkChanged();
  // Comes last because it can run wake and enable steps, which should see the final parent and
  // local values.
  SceneOps::RefreshActive(*self);
}

std::shared_ptr<Transform> Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)]->transform();
}

// Takes the first live child with a matching name at each step and does not go back to try a later
// one of the same name. Empty parts are skipped, so "a//b" and "a/b/" both find what "a/b" finds.
std::shared_ptr<Transform> Transform::Find(std::string_view path) const {
  const Transform* t = this;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty()) {
      const Transform* next = nullptr;
      for (const auto& child : t->children_) {
        if (!child->destroyed() && child->name() == part) {
          next = child->transform().get();
          break;
        }
      }
      if (!next) return nullptr;
      t = next;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (t == this) return nullptr;  // an empty path names no child
  return std::static_pointer_cast<Transform>(const_cast<Transform*>(t)->shared_from_this());
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

namespace {

// Returns the list that orders the object, open to changes, or null for a template root, which has
// no siblings.
std::vector<std::shared_ptr<SceneObject>>* SiblingsOf(Transform* parent, const SceneObject* self) {
  if (parent) return const_cast<std::vector<std::shared_ptr<SceneObject>>*>(&parent->children());
  if (self && !self->isTemplate()) return &Scene().roots;
  return nullptr;
}

}  // namespace

int Transform::GetSiblingIndex() const {
  auto* siblings = SiblingsOf(parent_, sceneObject());
  if (!siblings) return 0;
  for (size_t i = 0; i < siblings->size(); ++i)
    if ((*siblings)[i].get() == sceneObject()) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto* siblings = SiblingsOf(parent_, sceneObject());
  // The empty test also protects the clamp below, whose upper bound would otherwise be -1, under
  // its lower one.
  if (!siblings || siblings->empty()) return;
  const int from = GetSiblingIndex();
  const int to = std::clamp(index, 0, static_cast<int>(siblings->size()) - 1);
  if (from == to) return;
  auto self = (*siblings)[static_cast<size_t>(from)];
  siblings->erase(siblings->begin() + from);
  // `to` is the final index, so it needs no correction after the erase: moving A to 2 in A B C D
  // leaves B C D, then gives B C A D.
  siblings->insert(siblings->begin() + to, std::move(self));
}

void Transform::DetachChildren() {
  // Iterates over a copy because SetParent removes each child from children_ as it goes.
  const auto children = children_;
  // The cast selects the raw pointer overload; a bare nullptr would fit both versions of
  // SetParent.
  for (const auto& child : children)
    child->transform()->SetParent(static_cast<Transform*>(nullptr), true);
}

}  // namespace orv::host
