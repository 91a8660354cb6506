/*
 * Resolves registry ids to live objects, then lays out or reparents them; an id that gives no
 * usable object leaves everything as it was.
 */
#include "engine/ui/static_objects_command.h"

#include "engine/foundation/mote_objects_manager.h"
#include "engine/ui/plugin_static_function.h"
#include "host/ui/rect_transform.h"

namespace orv {

bool StaticObjectsCommand::CheckObjectIsNull(const std::shared_ptr<host::Object>& check_obj) {
  return !host::Alive(check_obj);
}

void StaticObjectsCommand::Adaptive(int uobj) {
  auto go = MoteObjectsManager::GetPlinthScenode(uobj);
  if (!host::Alive(go)) return;
  // An object with a plain transform has no anchors to stretch, so it is left alone.
  auto rect = std::dynamic_pointer_cast<host::RectTransform>(go->transform());
  if (!rect) return;
  rect->SetLocalPosition(host::Vector3::zero());
  rect->SetAnchoredPosition3D(host::Vector3::zero());
  rect->SetSizeDelta(host::Vector2::zero());
  // With the anchors on the parent's corners, the size delta is the difference from the parent's
  // size: zero under an 800 by 600 parent gives 800 by 600.
  rect->SetAnchors({0, 0}, {1, 1});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetLocalRotation(host::Quaternion::identity());
  rect->SetLocalScale(host::Vector3::one());
}

void StaticObjectsCommand::SetParent(int uobj, int parent_obj) {
  auto child = MoteObjectsManager::Get(uobj);
  auto parent = MoteObjectsManager::Get(parent_obj);
  if (CheckObjectIsNull(child) || CheckObjectIsNull(parent)) return;
  auto child_go = std::dynamic_pointer_cast<host::SceneObject>(child);
  auto parent_go = std::dynamic_pointer_cast<host::SceneObject>(parent);
  if (!child_go || !parent_go) return;
  // The first false keeps local values rather than the world placement, the second skips the
  // transform reset.
  PluginStaticFunction::SetParent(child_go, parent_go->transform(), false, false);
}

}  // namespace orv
