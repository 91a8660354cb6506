// What the scripts see of a list row and its cells (the hide and show callbacks receive them).
#include "engine/ui_lists/ugui_item_child.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "host/lua/binder.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas_group.h"

namespace orv {

void BindUGUIItemChild(host::lua::Binder& b) {
  using C = UGUIItemChild;
  b.Class<C>("UGUIItemChild")
      .Base<host::Component>()
      .Method<&C::Init>("Init")
      .Method<&C::SetAlphaValue>("SetAlphaValue")
      .Property<&C::index>("index")
      .Property<&C::CanvasGroupScript>("CanvasGroupScript");
}

void BindUGUIItemRoot(host::lua::Binder& b) {
  using R = UGUIItemRoot;
  b.Class<R>("UGUIItemRoot")
      .Base<host::Component>()
      .Method<&R::Init>("Init")
      .Method<&R::SetAlphaValue>("SetAlphaValue")
      .Property<&R::ItemGo>("ItemGo")
      .Property<&R::itemList>("itemList")
      .Property<&R::index>("index")
      .Property<&R::childIndex>("childIndex")
      .Property<&R::mIsExpand>("mIsExpand")
      .Property<&R::CanvasGroupScript>("CanvasGroupScript");
}

}  // namespace orv
