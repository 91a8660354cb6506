// What the scripts see of a list's layout (the facade's GetScrollView): its common operations.
#include "engine/ui_lists/ugui_scroll_view_base.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

void BindUGUIScrollViewBase(host::lua::Binder& b) {
  using B = UGUIScrollViewBase;
  b.Class<B>("UGUIScrollViewBase")
      .Method<&B::Show>("Show")
      .Method<&B::OperaterInfo>("OperaterInfo")
      .Method<&B::SetSVInfo>("SetSVInfo")
      .Method<&B::SetScrollViewRootFunction>("SetScrollViewRootFunction")
      .Method<&B::SetPosisionOffset>("SetPosisionOffset");
}

}  // namespace orv
