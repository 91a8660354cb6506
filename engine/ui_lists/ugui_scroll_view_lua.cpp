// What the scripts see of the list widget: the facade's properties and operations (the layout
// and the engine are reached through it).
#include <functional>
#include <optional>

#include "engine/ui_lists/scroll_view_effect_identify.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/ui/event_system.h"

namespace orv {
namespace {

using V = UGUIScrollView;

// Lua may leave out the reset flag or pass nil: the optional is then empty and true is used, so
// SetItemCount(50) reaches the facade as (50, true), and a script that wants false has to say so.
// The count goes on as given, with no range test here.
void SetItemCount(V& v, int count, std::optional<bool> reset_pos) {
  v.SetItemCount(count, reset_pos.value_or(true));
}
// From here to SetWidth the wrappers pass one value through unchanged, with no clamp. The leading
// V& stands for the object the script calls on, which lets a free function be registered beside
// member functions. A range rule added here would cover scripts but not C++ callers of the facade.
void SetVertical(V& v, bool on) { v.SetVertical(on); }
void SetHorizontal(V& v, bool on) { v.SetHorizontal(on); }
float Height(V& v) { return v.Height(); }
void SetHeight(V& v, float h) { v.SetHeight(h); }
float Width(V& v) { return v.Width(); }
void SetWidth(V& v, float w) { v.SetWidth(w); }
// A callback left out by the script becomes a default-constructed FunctionRef, so the facade
// receives one parameter type whether or not a function was given.
void SetItemExpand(V& v, int tree, bool expand, std::optional<host::lua::FunctionRef> fn) {
  v.SetItemExpand(tree, expand, fn.value_or(host::lua::FunctionRef()));
}
void OnInitializePotentialDrag(V& v, host::PointerEventData& data) {
  v.OnInitializePotentialDrag(data);
}
// A nil action does nothing.
void IteratorChildScroll(V& v, std::optional<std::function<void(const V::Ptr&)>> action) {
  // There are two kinds of nothing to rule out: the optional is empty when no action came, and the
  // std::function inside it can itself be empty, which would throw std::bad_function_call when
  // called. The optional has to be tested first, because *action may not be read while it is
  // empty.
  if (action && *action) v.IteratorChildScroll(*action);
}

}  // namespace

// Scripts find these entries by string at run time, so spellings such as onLataUpdate and
// GetVisibalFistIndex are part of the contract. Renaming a C++ member without its pointer here
// stops the build, while changing a string still compiles and breaks the scripts that use the old
// name.
void BindUGUIScrollView(host::lua::Binder& b) {
  // The whole table is one chained statement, so a new entry goes before its closing semicolon. A
  // two-pointer Property takes the getter, then the setter; Info is given a getter alone, so no
  // setter is registered for it. Where the script form differs from the member, as with the
  // optional flag of SetItemCount, the wrapper is registered instead.
  b.Class<V>("UGUIScrollView")
      .Base<host::Component>()
      .Method<&V::Show>("Show")
      .Method<&V::GetScrollView>("GetScrollView")
      .Property<&V::eff_node, &V::SetEffNode>("eff_node")
      .Property<&V::onLataUpdate, &V::SetOnLataUpdate>("onLataUpdate")
      .Property<&V::Info>("Info")
      .Property<&Height, &SetHeight>("Height")
      .Property<&Width, &SetWidth>("Width")
      .Property<&V::Vertical, &SetVertical>("Vertical")
      .Property<&V::Horizontal, &SetHorizontal>("Horizontal")
      .Property<&V::ItemSnapEnabel, &V::SetItemSnapEnabel>("ItemSnapEnabel")
      .Property<&V::ViewRectransform>("ViewRectransform")
      .Property<&V::NotlogoutEvent, &V::SetNotlogoutEvent>("NotlogoutEvent")
      .Property<&V::ScrollViewFunction>("ScrollViewFunction")
      .Property<&V::GetScrollControl>("ScrollControl")
      .Method<&V::SetNestingParent>("SetNestingParent")
      .Method<&V::AttacedEffectByEfNode>("AttacedEffectByEfNode")
      .Method<&V::CutScrollViewPage>("CutScrollViewPage")
      .Method<&SetItemExpand>("SetItemExpand")
      .Method<&V::SetTreeSVEnalbeExpandClick>("SetTreeSVEnalbeExpandClick")
      .Method<&V::IsTreeItemExpand>("IsTreeItemExpand")
      .Method<&V::SetItemChildCount>("SetItemChildCount")
      .Method<&V::AddNewTree>("AddNewTree")
      .Method<&V::TryRemoveTree>("TryRemoveTree")
      .Method<&V::SetItemAllExpand>("SetItemAllExpand")
      .Method<&V::SetAutoEngineOperater>("SetAutoEngineOperater")
      .Method<&V::SetGallertStyleUpdateFunction>("SetGallertStyleUpdateFunction")
      .Method<&V::GetNestingRootIndex>("GetNestingRootIndex")
      .Method<&V::SetNestingRootNode>("SetNestingRootNode")
      .Method<&V::GetNestingRootNode>("GetNestingRootNode")
      .Method<&V::SetViewPortRayCast>("SetViewPortRayCast")
      .Method<&V::AttachedChildScrollView>("AttachedChildScrollView")
      .Method<&SetItemCount>("SetItemCount")
      .Method<&V::RefreshAllShownItem>("RefreshAllShownItem")
      .Method<&V::RefreshShownItemByIndex>("RefreshShownItemByIndex")
      .Method<&V::JumpAssignItemIndex>("JumpAssignItemIndex")
      .Method<&V::MoveToItemIndex>("MoveToItemIndex")
      .Method<&V::RefreshAssiginWithIndexCanJump>("RefreshAssiginWithIndexCanJump")
      .Method<&V::GetPageScrollViewCurPage>("GetPageScrollViewCurPage")
      .Method<&V::GetSnapIndex>("GetSnapIndex")
      .Method<&V::GetVisibalFistIndex>("GetVisibalFistIndex")
      .Method<&V::GetVisibalLastIndex>("GetVisibalLastIndex")
      .Method<&V::SetSnapEnable>("SetSnapEnable")
      .Method<&V::SetConentPosition>("SetConentPosition")
      .Method<&V::GetConentPosition>("GetConentPosition")
      .Method<&V::SetItemPositionOffset>("SetItemPositionOffset")
      .Method<&V::SetItemSnapPivot>("SetItemSnapPivot")
      .Method<&V::SetViewPortSnapPivot>("SetViewPortSnapPivot")
      .Method<&V::SetJumpSnapIndex>("SetJumpSnapIndex")
      .Method<&V::SetInitAnimState>("SetInitAnimState")
      .Method<&V::SetScrollAnimControlState>("SetScrollAnimControlState")
      .Method<&V::SetMovementTypeClamped>("SetMovementTypeClamped")
      .Method<&V::RefreshUpdateCellShowFunction>("RefreshUpdateCellShowFunction")
      .Method<&V::RefreshUpdateCellHideFunction>("RefreshUpdateCellHideFunction")
      .Method<&V::GetKitonsTempList>("GetKitonsTempList")
      .Method<&V::ValueChangeCallBack>("ValueChangeCallBack")
      .Method<&V::SetColor>("SetColor")
      .Method<&V::SetRaycastTarget>("SetRaycastTarget")
      .Method<&V::OnBeginDrag>("OnBeginDrag")
      .Method<&V::OnDrag>("OnDrag")
      .Method<&V::OnEndDrag>("OnEndDrag")
      .Method<&OnInitializePotentialDrag>("OnInitializePotentialDrag")
      .Method<&V::ExecuteOnBeginDrag>("ExecuteOnBeginDrag")
      .Method<&V::ExecuteOnDrag>("ExecuteOnDrag")
      .Method<&V::ExecuteOnEndDrag>("ExecuteOnEndDrag")
      .Method<&IteratorChildScroll>("IteratorChildScroll")
      .Method<&V::OnDragPointerEventDataTransfer>("OnDragPointerEventDataTransfer")
      .Method<&V::OnDragBeginPointerEventDataTransfer>("OnDragBeginPointerEventDataTransfer")
      .Method<&V::OnDragEndPointerEventDataTransfer>("OnDragEndPointerEventDataTransfer");
}

}  // namespace orv
