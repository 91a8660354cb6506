// What the scripts see of an effect that follows a list's cell.
#include "engine/ui_lists/scroll_view_effect_identify.h"
#include "host/lua/binder.h"

namespace orv {

void BindScrollViewEffectIdentify(host::lua::Binder& b) {
  using E = ScrollViewEffectIdentify;
  b.Class<E>("ScrollViewEffectIdentify")
      .Base<host::Component>()
      .Method<&E::SetTransformTarget>("SetTransformTarget")
      .Method<&E::EnableFollowTargetByOnePosition>("EnableFollowTargetByOnePosition")
      .Method<&E::EnableFollowTarget>("EnableFollowTarget");
}

}  // namespace orv
