// What the scripts see of the list views' part of the toolkit: UGUIListTool's statics, added to
// the class UGUITool (bound before this).
#include "engine/ui_lists/scroller_info.h"
#include "engine/ui_lists/scroller_view.h"
#include "engine/ui_lists/sv_info.h"
#include "engine/ui_lists/ugui_list_tool.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "host/lua/binder.h"

namespace orv {

void BindUGUIListTool(host::lua::Binder& b) {
  using T = UGUIListTool;
  b.Class<UGUITool>("UGUITool")
      .Static<&T::RegisterClickEventListenerScrollRect>("RegisterClickEventListenerScrollRect")
      .Static<&T::RegisterDragBeginEventListener>("RegisterDragBeginEventListener")
      .Static<&T::RegisterDragEventListenerScrollRect>("RegisterDragEventListenerScrollRect")
      .Static<&T::RegisterDragEndEventListenerScrollRect>("RegisterDragEndEventListenerScrollRect")
      .Static<&T::CreateSVComponent>("CreateSVComponent")
      .Static<&T::CreateScrollViewExtend>("CreateScrollViewExtend");
}

}  // namespace orv
