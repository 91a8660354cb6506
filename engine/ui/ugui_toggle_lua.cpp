// What the scripts see of the toggle widget (after the host's Toggle).
#include "engine/ui/ugui_toggle.h"
#include "host/lua/binder.h"

namespace orv {

void BindUGUIToggle(host::lua::Binder& b) {
  using T = UGUIToggle;
  b.Class<T>("UGUIToggle")
      .Base<host::Toggle>()
      .Method<&T::AppendChildToggle>("AppendChildToggle")
      .Method<&T::SetToggleCheckCallBack>("SetToggleCheckCallBack")
      .Method<static_cast<void (T::*)(bool)>(&T::SetGroup)>("SetGroup");
}

}  // namespace orv
