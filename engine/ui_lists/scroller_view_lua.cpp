// What the scripts see of the cell scroller: the view's operations, its configuration record
// and item (bound under the table "ScrollVeiw"), and the cell (under the table "Cell").
#include "engine/ui_lists/gallery_cell.h"
#include "engine/ui_lists/scroller_info.h"
#include "engine/ui_lists/scroller_view.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

// Index is declared in the cell base, so a member pointer to it would name that base; these
// accessors take the bound class itself.
int CellIndex(GalleryCell& c) { return c.Index; }
// The layout compares this value with the index it wants. If a visible cell shows item 3 and a
// script writes 4, the next pass that wants 3 there fills the cell again and runs the show
// callback.
void SetCellIndex(GalleryCell& c, int index) { c.Index = index; }

}  // namespace

void BindScrollerView(host::lua::Binder& b) {
  using V = ScrollerView;
  // The strings are the names scripts call, so their spelling has to stay in step with the
  // scripts. UpdateSelection, which has no range check, is not bound; scripts select through
  // SelectCell, which has one.
  b.Class<V>("ScrollerView")
      .Base<host::Component>()
      .Method<&V::FirstInit>("FirstInit")
      .Method<&V::RegisetCellShowLuaFunction>("RegisetCellShowLuaFunction")
      .Method<&V::RegisetCellHideLuaFunction>("RegisetCellHideLuaFunction")
      .Method<&V::RegisetCellStyleUpdateOverCallBack>("RegisetCellStyleUpdateOverCallBack")
      .Method<&V::RegisetCellMoveBeforeCallBack>("RegisetCellMoveBeforeCallBack")
      .Method<&V::RegisetOnSelectionChangedLuaFunction>("RegisetOnSelectionChangedLuaFunction")
      .Method<&V::OnSelectionChanged>("OnSelectionChanged")
      .Method<&V::CurrentSelectIndex>("CurrentSelectIndex")
      .Method<&V::UpdateData>("UpdateData")
      .Method<&V::SetTotalMaxCount>("SetTotalMaxCount")
      .Method<&V::SetJumpSpeedFactor>("SetJumpSpeedFactor")
      .Method<&V::SelectCell>("SelectCell")
      .Method<&V::SelectNextCell>("SelectNextCell")
      .Method<&V::SelectPrevCell>("SelectPrevCell")
      .Method<&V::SetDraggable>("SetDraggable");
}

// Bound under the table "ScrollVeiw".
void BindScrollerInfo(host::lua::Binder& b) {
  using I = ScrollerInfo;
  // The numbers are written out here rather than taken from the C++ enum, so a change of its
  // values must be repeated.
  b.Enum("ScrollDirection", {{"Vertical", 0}, {"Horizontal", 1}});
  // GetNewScrollerInfo is read as a property and yields the shared record, while the constructor
  // gives a script a record of its own. FirstInit copies the settings, so changing Loop, for
  // example, on the record afterwards does not reach a view already set up. Parent and TemplateGo
  // go through accessors because they are held weakly, and read as null once the object is
  // destroyed.
  b.Class<I>("ScrollerInfo")
      .Constructor<>()
      .StaticProperty<&I::GetNewScrollerInfo>("GetNewScrollerInfo")
      .Property<&I::MoveDirection>("MoveDirection")
      .Property<&I::Spacing>("Spacing")
      .Property<&I::CellInterval>("CellInterval")
      .Property<&I::ScrollerOffset>("ScrollerOffset")
      .Property<&I::TotalMaxCount>("TotalMaxCount")
      .Property<&I::ResueCellMarginCount>("ResueCellMarginCount")
      .Property<&I::PaddingTop>("PaddingTop")
      .Property<&I::PaddingBottom>("PaddingBottom")
      .Property<&I::Loop>("Loop")
      .Property<&I::SnapVelocityThreshold>("SnapVelocityThreshold")
      .Property<&I::SnapDuration>("SnapDuration")
      .Property<&I::Easing>("Easing")
      .Property<&I::ViewSize>("ViewSize")
      .Property<&I::Parent, &I::SetParent>("Parent")
      .Property<&I::TemplateGo, &I::SetTemplateGo>("TemplateGo")
      .Property<&I::CellShowLuaFunction>("CellShowLuaFunction")
      .Property<&I::CellHideLuaFunction>("CellHideLuaFunction")
      .Property<&I::OnSelectionChanged>("OnSelectionChanged")
      .Property<&I::CellStyleUpdateOverCallBack>("CellStyleUpdateOverCallBack")
      .Property<&I::CellMoveBeforeCallBackLua>("CellMoveBeforeCallBackLua");
}

// Bound under the table "ScrollVeiw", beside the record.
void BindItemData(host::lua::Binder& b) {
  // Scripts build lists of these for UpdateData, which replaces the generated "Cell 0", "Cell 1"
  // items.
  b.Class<ItemData>("ItemData").Constructor<std::string>().Property<&ItemData::Message>("Message");
}

// Bound under the table "Cell".
void BindGalleryCell(host::lua::Binder& b) {
  using C = GalleryCell;
  using UpdateContentFn = void (C::*)(const std::shared_ptr<ItemData>&);
  using PlaceFn = void (C::*)(float, float, int);
  // The casts pick one overload each: the layout calls UpdatePosition with a completion function
  // as its second argument, whereas scripts get the form taking two floats and an index.
  b.Class<C>("GalleryCell")
      .Base<host::Component>()
      .Property<&CellIndex, &SetCellIndex>("Index")
      .Method<static_cast<UpdateContentFn>(&C::UpdateContent)>("UpdateContent")
      .Method<static_cast<PlaceFn>(&C::UpdatePosition)>("UpdatePosition");
}

}  // namespace orv
