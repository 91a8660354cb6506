// What the scripts see of a list item's root: its record and its measures along the axis.
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "engine/ui_lists/ugui_sv_item_root.h"
#include "host/lua/binder.h"

namespace orv {

// Each property forwards to a member of R, so most rules live in the class and not in this table.
// StartPosOffset and m_StartPosOffset reach one and the same field, the first through its
// accessors and the second directly, so logic added to the accessors would not apply to the second
// name.
void BindUGUISVItemRoot(host::lua::Binder& b) {
  using R = UGUISVItemRoot;
  // The edges and sizes are given with a getter alone: they are measured when read, so a script
  // that changes Padding sees the new value in its next ItemSizeWithPadding.
  b.Class<R>("UGUISVItemRoot")
      .Base<host::Component>()
      .Property<&R::Padding, &R::SetPadding>("Padding")
      .Property<&R::StartPosOffset, &R::SetStartPosOffset>("StartPosOffset")
      .Property<&R::m_StartPosOffset>("m_StartPosOffset")
      .Property<&R::DistanceWithViewPortSnapCenter, &R::SetDistanceWithViewPortSnapCenter>(
          "DistanceWithViewPortSnapCenter")
      .Property<&R::CachedRectTransform>("CachedRectTransform")
      .Property<&R::ParentListView, &R::SetParentListView>("ParentListView")
      .Property<&R::ItemKitonName, &R::SetItemKitonName>("ItemKitonName")
      .Property<&R::ItemIndex, &R::SetItemIndex>("ItemIndex")
      .Property<&R::ItemCreatedCheckFrameCount, &R::SetItemCreatedCheckFrameCount>(
          "ItemCreatedCheckFrameCount")
      .Property<&R::ItemID, &R::SetItemID>("ItemID")
      .Property<&R::IsInitHandlerCalled, &R::SetIsInitHandlerCalled>("IsInitHandlerCalled")
      .Property<&R::LastPosition, &R::SetLastPosition>("LastPosition")
      .Property<&R::TopY>("TopY")
      .Property<&R::BottomY>("BottomY")
      .Property<&R::LeftX>("LeftX")
      .Property<&R::RightX>("RightX")
      .Property<&R::ItemSize>("ItemSize")
      .Property<&R::ItemSizeWithPadding>("ItemSizeWithPadding");
}

}  // namespace orv
