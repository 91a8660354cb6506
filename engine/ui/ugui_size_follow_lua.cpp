// What the scripts see of the parent size follow.
#include "engine/ui/ugui_size_follow.h"
#include "host/lua/binder.h"

namespace orv {

void BindUGUISizeFollow(host::lua::Binder& b) {
  using S = UGUISizeFollow;
  b.Class<S>("UGUISizeFollow")
      .Base<host::Component>()
      .Property<&S::OffsetX, &S::SetOffsetX>("OffsetX")
      .Property<&S::OffsetY, &S::SetOffsetY>("OffsetY")
      .Method<&S::SetLayoutHorizontal>("SetLayoutHorizontal")
      .Method<&S::SetLayoutVertical>("SetLayoutVertical");
}

}  // namespace orv
