// What the scripts see of the list engine (reached through a list's ScrollViewFunction and an
// item root's ParentListView): its counts, jumps, refreshes, lookups, drags and snapping. The
// item factory, the drag actions and the snap hooks belong to the layouts and stay in C++.
#include <lua.hpp>

#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/binder.h"
#include "host/lua/object.h"
#include "host/math/math_lua.h"
#include "host/ui/event_system.h"

namespace orv {
namespace {

using F = UGUIScrollViewFunction;

// (pos) -> index, itemPos: two results, so written by hand. The error is raised after every C++
// object of the call is gone.
int GetPlusItemIndexAndPosAtGivenPos(lua_State* L) {
  // Both results are plain numbers declared outside the checks, so they can be pushed after the
  // engine pointer has gone out of scope.
  int index = 0;
  float item_pos = 0;
  // The flag carries the outcome out of the inner scope. luaL_error does not return and may leave
  // by longjmp, which would skip the destructors of anything still held inside the block.
  bool done = false;
  // lua_type tests the real type, so a numeric string such as "12" is refused although
  // lua_tonumber would convert it.
  if (lua_type(L, 2) == LUA_TNUMBER) {
    // In a colon call slot 1 is the list and slot 2 the position. An engine that cannot be
    // resolved leaves done false and ends in the error, not in a result of 0 and 0.
    if (auto self = host::lua::ToObject<F>(L, 1)) {
      self->GetPlusItemIndexAndPosAtGivenPos(static_cast<float>(lua_tonumber(L, 2)), index,
                                             item_pos);
      done = true;
    }
  }
  if (!done)
    return luaL_error(L,
                      "UGUIScrollViewFunction.GetPlusItemIndexAndPosAtGivenPos: a live list "
                      "engine and a number expected");
  // The push order is the order of the script's results, and the returned 2 must match the number
  // of pushes.
  lua_pushinteger(L, index);
  lua_pushnumber(L, item_pos);
  return 2;
}
// Only stores the direction. The flow sign is derived at initialisation, so the direction has to
// be chosen before that: snapping reads both the sign and this field, and they must agree.
void SetMoveAxis(F& f, MoveAxisDirection a) { f.SetMoveAxis(a); }
void SetItemSnapEnable(F& f, bool on) { f.SetItemSnapEnable(on); }
// Snapping uses only the component along the list's axis, for this pivot and the viewport's: y for
// a vertical list, x for a horizontal one.
void SetItemSnapPivot(F& f, const host::Vector2& v) { f.SetItemSnapPivot(v); }
void SetViewPortSnapPivot(F& f, const host::Vector2& v) { f.SetViewPortSnapPivot(v); }
void SetSupportScrollBar(F& f, bool on) { f.SetSupportScrollBar(on); }
void SetInitUseViewSize(F& f, bool on) { f.SetInitUseViewSize(on); }
void SetCurrentReadyMaxItemIndex(F& f, int v) { f.SetCurrentReadyMaxItemIndex(v); }
// Returns the vector by value, so a script holds a snapshot: later changes to the shown list do
// not alter it, and its shared pointers keep the item roots alive.
std::vector<std::shared_ptr<UGUISVItemRoot>> ItemLists(const F& f) { return f.ItemLists(); }

}  // namespace

void BindUGUIScrollViewFunction(host::lua::Binder& b) {
  // The strings are the names scripts use, so changing one breaks its callers. A Property given
  // one accessor gets no setter; the second argument is the write path. Reading VisibalFistIndex
  // is not a plain field read: its getter runs GetVisiFirstIndex first.
  b.Class<F>("UGUIScrollViewFunction")
      .Base<host::Component>()
      .Method<&F::SetListItemCount>("SetListItemCount")
      .Method<&F::MovePanelToItemIndex>("MovePanelToItemIndex")
      .Method<&F::RefreshAllShownItem>("RefreshAllShownItem")
      .Method<&F::RefreshAllShownItemWithFirstIndex>("RefreshAllShownItemWithFirstIndex")
      .Method<&F::NewListViewItem>("NewListViewItem")
      .Method<&F::GetShownItemByIndex>("GetShownItemByIndex")
      .Method<&F::GetShownItemByItemIndex>("GetShownItemByItemIndex")
      .Method<&F::CheckNewItemGenerate>("CheckNewItemGenerate")
      .Property<&F::ShownItemCount>("ShownItemCount")
      .Property<&ItemLists>("ItemLists")
      .Property<&F::ItemTotalCount>("ItemTotalCount")
      .Method<&F::GetVisiFirstIndex>("GetVisiFirstIndex")
      .Property<&F::VisibalFistIndex>("VisibalFistIndex")
      .Method<&F::GetItemCornerPosInViewPort>("GetItemCornerPosInViewPort")
      .Method<&F::GetItemPos>("GetItemPos")
      .Raw("GetPlusItemIndexAndPosAtGivenPos", &GetPlusItemIndexAndPosAtGivenPos)
      .Method<&F::SetItemSize>("SetItemSize")
      .Property<&F::ViewPortSize>("ViewPortSize")
      .Property<&F::ViewPortWidth>("ViewPortWidth")
      .Property<&F::ViewPortHeight>("ViewPortHeight")
      .Property<&F::IsVertList>("IsVertList")
      .Property<&F::Draging>("Draging")
      .Property<&F::MoveAxis, &SetMoveAxis>("MoveAxis")
      .Property<&F::SupportScrollBar, &SetSupportScrollBar>("SupportScrollBar")
      .Property<&F::InitUseViewSize, &SetInitUseViewSize>("InitUseViewSize")
      .Property<&F::CurrentReadyMaxItemIndex, &SetCurrentReadyMaxItemIndex>(
          "CurrentReadyMaxItemIndex")
      .Property<&F::ScrollRect>("ScrollRect")
      .Method<&F::EnableFrameOptimization>("EnableFrameOptimization")
      .Property<&F::FrameOptimization>("FrameOptimization")
      .Method<&F::SetFrameOptimizationCount>("SetFrameOptimizationCount")
      .Method<&F::SetFrameOverLuaFunction>("SetFrameOverLuaFunction")
      .Method<&F::OnBeginDrag>("OnBeginDrag")
      .Method<&F::OnDrag>("OnDrag")
      .Method<&F::OnEndDrag>("OnEndDrag")
      .Method<&F::SetRecycleDistance>("SetRecycleDistance")
      .Method<&F::UpdateEffNodeToContentPos>("UpdateEffNodeToContentPos")
      .Property<&F::ItemSnapEnable, &SetItemSnapEnable>("ItemSnapEnable")
      .Property<&F::HalfSmootView, &F::SetHalfSmootView>("HalfSmootView")
      .Property<&F::ItemSnapPivot, &SetItemSnapPivot>("ItemSnapPivot")
      .Property<&F::ViewPortSnapPivot, &SetViewPortSnapPivot>("ViewPortSnapPivot")
      .Method<&F::SetSnapTargetItemIndex>("SetSnapTargetItemIndex")
      .Method<&F::GetLastSnapTargetItemIndex>("GetLastSnapTargetItemIndex")
      .Property<&F::CurSnapNearestItemIndex>("CurSnapNearestItemIndex")
      .Method<&F::IsSnapMoving>("IsSnapMoving")
      .Method<&F::ForceSnapUpdateCheck>("ForceSnapUpdateCheck")
      .Method<&F::ClearSnapData>("ClearSnapData")
      .Property<&F::InitAnimState>("InitAnimState")
      .Method<&F::SetInitAnimState>("SetInitAnimState");
}

}  // namespace orv
