#pragma once
// The toggle widget: the toolkit's toggle with one Lua callback and a toggle group of its own
// that child toggles can join. Every SetToggleCheckCallBack adds one more listener to the
// value-changed event; each calls the function stored last, so after n bindings one change calls
// it n times. The function is released when the toggle is destroyed. Main thread only.

#include <memory>
#include <vector>

#include "host/lua/ref.h"
#include "host/ui/toggle.h"

namespace orv {

class UGUIToggle : public host::Toggle {
 public:
  using LuaFunction = host::lua::FunctionRef;

  UGUIToggle() = default;
  // A copy has no children, group or callback yet.
  UGUIToggle(const UGUIToggle& other) : host::Toggle(other) {}

  // With a group and a toggle: the toggle joins the group and moves under this one (local values
  // kept); otherwise nothing.
  void AppendChildToggle(const std::shared_ptr<UGUIToggle>& toggle);
  void SetToggleCheckCallBack(const LuaFunction& _callBack);
  using host::Toggle::SetGroup;
  // true: adds a toggle group when there is none; false: destroys the group.
  void SetGroup(bool statu);

  const std::vector<std::weak_ptr<UGUIToggle>>& childToggles() const { return childToggles_; }
  std::shared_ptr<host::ToggleGroup> groups() const { return groups_.lock(); }

  void Awake() override;
  void OnDestroy() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUIToggle>(*this); }

 private:
  std::vector<std::weak_ptr<UGUIToggle>> childToggles_;
  std::weak_ptr<host::ToggleGroup> groups_;
  LuaFunction callBack;
};

}  // namespace orv
