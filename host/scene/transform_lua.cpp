/*
 * Makes the scene's Transform usable from Lua as a class that derives from Component. Small free
 * functions give a plain signature to members that are called with a varying number of arguments
 * or that take an enum or a pointer, and BindTransform lists them beside the members bound
 * directly. Calls from a script thus go through the binder to a wrapper or member and end in the
 * Transform itself, with no state kept here.
 */
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// Serves both as the one-argument SetParent method and as the setter of the parent property, so
// assigning parent and calling SetParent(parent) take the same path.
void SetParent(Transform& t, const std::shared_ptr<Transform>& parent) { t.SetParent(parent); }
void SetParentKeep(Transform& t, const std::shared_ptr<Transform>& parent, bool stays) {
  t.SetParent(parent, stays);
}
void Translate(Transform& t, const Vector3& v) { t.Translate(v); }
// The space comes in as an int because BindTransform registers the Space values as ints; the cast
// turns the number back into the enum.
void TranslateIn(Transform& t, const Vector3& v, int space) {
  t.Translate(v, static_cast<Space>(space));
}
void Rotate(Transform& t, const Vector3& e) { t.Rotate(e); }
void RotateIn(Transform& t, const Vector3& e, int space) { t.Rotate(e, static_cast<Space>(space)); }
void LookAt(Transform& t, const Vector3& target) { t.LookAt(target); }
// The member takes a pointer while the bound function takes a reference, so the address is formed
// here.
bool IsChildOf(const Transform& t, const Transform& ancestor) { return t.IsChildOf(&ancestor); }
std::shared_ptr<Transform> Parent(const Transform& t) { return t.parent(); }
// Returned by value: the binder gets a copy of the vector, and a new position takes effect through
// SetPosition.
Vector3 Position(const Transform& t) { return t.position(); }
Vector3 LocalPosition(const Transform& t) { return t.localPosition(); }
Quaternion LocalRotation(const Transform& t) { return t.localRotation(); }
Vector3 LocalScale(const Transform& t) { return t.localScale(); }

}  // namespace

// SetParent, Translate and Rotate are each registered twice under one name, with one argument and
// with two, so both entries of a pair must stay. The Space numbers are cast from the C++ enum and
// follow it if its values change.
void BindTransform(lua::Binder& b) {
  b.Class<Transform>("Transform")
      .Base<Component>()
      .Property<&Position, &Transform::SetPosition>("position")
      .Property<&LocalPosition, &Transform::SetLocalPosition>("localPosition")
      .Property<&Transform::rotation, &Transform::SetRotation>("rotation")
      .Property<&LocalRotation, &Transform::SetLocalRotation>("localRotation")
      .Property<&LocalScale, &Transform::SetLocalScale>("localScale")
      .Property<&Transform::eulerAngles, &Transform::SetEulerAngles>("eulerAngles")
      .Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles")
      .Property<&Transform::lossyScale>("lossyScale")
      .Property<&Transform::forward>("forward")
      .Property<&Transform::right>("right")
      .Property<&Transform::up>("up")
      .Property<&Parent, &SetParent>("parent")
      .Property<&Transform::root>("root")
      .Property<&Transform::childCount>("childCount")
      .Method<&SetParent>("SetParent")
      .Method<&SetParentKeep>("SetParent")
      .Method<&Transform::GetChild>("GetChild")
      .Method<&Transform::Find>("Find")
      .Method<&IsChildOf>("IsChildOf")
      .Method<&Translate>("Translate")
      .Method<&TranslateIn>("Translate")
      .Method<&Rotate>("Rotate")
      .Method<&RotateIn>("Rotate")
      .Method<&LookAt>("LookAt")
      .Method<&Transform::TransformPoint>("TransformPoint")
      .Method<&Transform::InverseTransformPoint>("InverseTransformPoint")
      .Method<&Transform::TransformDirection>("TransformDirection")
      .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
      .Method<&Transform::SetSiblingIndex>("SetSiblingIndex")
      .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
      .Method<&Transform::SetAsLastSibling>("SetAsLastSibling")
      .Method<&Transform::DetachChildren>("DetachChildren")
      .Enum("Space",
            {{"World", static_cast<int>(Space::World)}, {"Self", static_cast<int>(Space::Self)}});
}

}  // namespace orv::host
