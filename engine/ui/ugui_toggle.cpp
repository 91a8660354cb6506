/*
 * Ties a script callback and a toggle group to the toolkit's toggle. The group is picked up on
 * waking or added by SetGroup(true), and it has to exist before children are appended, because
 * AppendChildToggle otherwise returns silently. Group and children are held weakly.
 */
#include "engine/ui/ugui_toggle.h"

#include "host/lua/stack.h"
#include "host/scene/scene_object.h"

namespace orv {

void UGUIToggle::Awake() {
  host::Toggle::Awake();
  groups_ = GetComponent<host::ToggleGroup>();
}

void UGUIToggle::AppendChildToggle(const std::shared_ptr<UGUIToggle>& toggle) {
  auto group = groups_.lock();
  if (!host::Alive(toggle) || !host::Alive(group)) return;
  toggle->SetGroup(group);
  toggle->transform()->SetParent(transform(), false);
  childToggles_.push_back(toggle);
}

void UGUIToggle::SetToggleCheckCallBack(const LuaFunction& _callBack) {
  callBack = _callBack;
  // The listener is stored in this toggle's own event, so a strong pointer would form a cycle and
  // keep the toggle alive.
  std::weak_ptr<UGUIToggle> self = std::static_pointer_cast<UGUIToggle>(shared_from_this());
  onValueChanged().AddListener([self](bool on) {
    auto toggle = self.lock();
    if (toggle && toggle->callBack) toggle->callBack.Call(on);
  });
}

void UGUIToggle::SetGroup(bool statu) {
  auto group = groups_.lock();
  if (statu) {
    if (!host::Alive(group) && sceneObject())
      groups_ = gameObject()->AddComponent<host::ToggleGroup>();
  } else if (host::Alive(group)) {
    host::Object::Destroy(group);
    groups_.reset();
  }
}

void UGUIToggle::OnDestroy() {
  callBack.Release();
  host::Toggle::OnDestroy();
}

}  // namespace orv
