// What the scripts see of a list's nested-drag arbiter (the facade's ScrollControl).
#include "engine/ui_lists/scroll_control.h"
#include "host/lua/binder.h"

namespace orv {

void BindScrollControl(host::lua::Binder& b) {
  using C = ScrollControl;
  b.Class<C>("ScrollControl")
      .Method<&C::Revert>("Revert")
      .Property<&C::ShouldEvent>("ShouldEvent")
      .Property<&C::IsTransmit>("IsTransmit");
}

}  // namespace orv
