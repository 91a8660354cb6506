#pragma once
// The list widget's facade: the toolkit's scroll rect, beside the list engine on one object. When
// created it builds its viewport hierarchy ("viewport" with a mask, "Content", "eff_node") and
// adds the engine when the object has none. Initlize turns the configuration's templates into
// row templates for the engine; Show builds the layout that the configuration's view type names
// and starts it. Every later Lua call goes through here to the engine or the layout.
//
// Drags go to the engine first, then to the scroll rect itself unless `notlogoutEvent` is off;
// the end of a drag also reaches every registered inner list. A list inside another list's row
// shares its drags with that list through its arbiter (SetNestingParent). The layout's late step
// runs once per frame after the scroll rect's own.
//
// Ownership: the configuration (SVInfo) is made by Lua and shared with the layout, which the
// facade owns; the facade releases the configuration's Lua references when destroyed. The engine
// and the inner lists are held weakly. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/i_owning_list.h"
#include "engine/ui/i_ui_extend.h"
#include "engine/ui_lists/scroll_control.h"
#include "engine/ui_lists/sv_info.h"
#include "engine/ui_lists/ugui_scroll_view_base.h"
#include "host/lua/ref.h"
#include "host/math/color.h"
#include "host/ui/rect_transform.h"
#include "host/ui/scroll_rect.h"

namespace orv {

class ScrollViewEffectIdentify;
class UGUIItemRoot;
class UGUIScrollPageView;
class UGUIScrollViewFunction;
class UGUISprite;
class UGUITreeView;

class UGUIScrollView : public host::ScrollRect, public IUIExtend, public IOwningList {
 public:
  using Ptr = std::shared_ptr<UGUIScrollView>;

  UGUIScrollView() = default;
  UGUIScrollView(const UGUIScrollView& other);

  // Builds the viewport, content and effect node once.
  void FristInit();
  bool isFirstInit() const { return m_isFirstInit; }
  void Initlize(const std::shared_ptr<SVInfo>& info);
  void Show();
  std::shared_ptr<UGUIScrollViewBase> GetScrollView() const { return scrollBaseView; }

  std::shared_ptr<SVInfo> Info() const { return m_info; }
  void SetInfo(const std::shared_ptr<SVInfo>& info) { m_info = info; }
  std::shared_ptr<UGUIScrollViewFunction> ScrollViewFunction() const;
  std::shared_ptr<host::RectTransform> eff_node() const { return eff_node_.lock(); }
  void SetEffNode(const std::shared_ptr<host::RectTransform>& node) { eff_node_ = node; }
  bool NotlogoutEvent() const { return notlogoutEvent; }
  void SetNotlogoutEvent(bool on) { notlogoutEvent = on; }
  host::lua::FunctionRef onLataUpdate() const { return onLataUpdate_; }
  void SetOnLataUpdate(const host::lua::FunctionRef& fn) { onLataUpdate_ = fn; }

  // IUIExtend: the size delta of the own rect; colour and ray target are accepted and ignored.
  float Height() override;
  void SetHeight(float value) override;
  float Width() override;
  void SetWidth(float value) override;
  void SetColor(const host::Color&) override {}
  void SetRaycastTarget(bool) override {}
  virtual void ValueChangeCallBack(const host::Vector2& pos);

  bool Vertical() const { return vertical(); }
  bool Horizontal() const { return horizontal(); }
  bool ItemSnapEnabel() const;
  void SetItemSnapEnabel(bool on);
  std::shared_ptr<host::RectTransform> ViewRectransform() const { return viewport(); }

  int GetNestingRootIndex() const;
  void SetNestingRootNode(const std::shared_ptr<UGUIItemRoot>& row) { m_NestingRootNode = row; }
  std::shared_ptr<UGUIItemRoot> GetNestingRootNode() const { return m_NestingRootNode.lock(); }
  void SetViewPortRayCast(bool on);
  void AttachedChildScrollView(const Ptr& child);
  void IteratorChildScroll(const std::function<void(const Ptr&)>& action) const;
  // Makes this list's drag arbiter (once) between this list and the list it sits in.
  void SetNestingParent(const Ptr& outer);
  std::shared_ptr<orv::ScrollControl> GetScrollControl() const { return m_ScrollControl; }
  // Puts the effect under the effect node, following `parent` (null: its current parent); null
  // with a warning when there is no effect node.
  std::shared_ptr<ScrollViewEffectIdentify> AttacedEffectByEfNode(
      const std::shared_ptr<host::SceneObject>& effect,
      const std::shared_ptr<host::SceneObject>& parent, bool followByOne, bool followForever);

  void SetItemCount(int count) { SetItemCount(count, true); }
  void SetItemCount(int count, bool resetPos);
  void RefreshAllShownItem();
  void RefreshShownItemByIndex(int firstIndex);
  void JumpAssignItemIndex(int itemIndex);
  void MoveToItemIndex(int index);
  void CutScrollViewPage(int page);
  void RefreshAssiginWithIndexCanJump(int itemIndex, bool jump);
  int GetPageScrollViewCurPage() const { return GetSnapIndex(); }
  int GetSnapIndex() const;
  int GetVisibalFistIndex();
  int GetVisibalLastIndex() const;
  void SetSnapEnable(bool on) { SetItemSnapEnabel(on); }
  void SetConentPosition(const host::Vector2& pos);
  host::Vector2 GetConentPosition() const;
  void SetItemPositionOffset(const host::Vector2& offset);
  void SetItemSnapPivot(const host::Vector2& pivot);
  void SetViewPortSnapPivot(const host::Vector2& pivot);
  void SetJumpSnapIndex(int index);
  void SetInitAnimState(bool on);
  void SetScrollAnimControlState(bool on);
  void SetMovementTypeClamped() { SetMovementType(host::ScrollRect::MovementType::Clamped); }
  void RefreshUpdateCellShowFunction(const host::lua::FunctionRef& fn);
  void RefreshUpdateCellHideFunction(const host::lua::FunctionRef& fn);
  // Calls fn once with every row template of the engine, then releases it.
  void GetKitonsTempList(host::lua::FunctionRef fn);

  // Forwarded to the tree view (nothing, or false, for another layout).
  void SetItemExpand(int treeIndex, bool isExpand, const host::lua::FunctionRef& fn);
  void SetTreeSVEnalbeExpandClick();
  bool IsTreeItemExpand(int treeIndex) const;
  void SetItemChildCount(int treeIndex, int count);
  void AddNewTree(int newCount, bool refresh);
  void TryRemoveTree(int rmIndex, bool force, bool refresh, bool refreshPos);
  void SetItemAllExpand(bool isExpand);
  // Forwarded to the gallery.
  void SetAutoEngineOperater(bool on);
  void SetGallertStyleUpdateFunction(const host::lua::FunctionRef& fn);

  // The scroll rect's drag entry points, which are also the owning list's (IOwningList).
  void OnBeginDrag(host::PointerEventData& data) override;
  void OnDrag(host::PointerEventData& data) override;
  void OnEndDrag(host::PointerEventData& data) override;
  // The drag without arbitration.
  void ExecuteOnBeginDrag(host::PointerEventData& data);
  void ExecuteOnDrag(host::PointerEventData& data);
  void ExecuteOnEndDrag(host::PointerEventData& data);
  void OnDragPointerEventDataTransfer(host::PointerEventData&) {}
  void OnDragBeginPointerEventDataTransfer(host::PointerEventData&) {}
  void OnDragEndPointerEventDataTransfer(host::PointerEventData&) {}
  // Whether a drag on this list is in progress (the engine's state).
  bool Draging() const override;
  bool ListAlive() const override { return !destroyed(); }

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<UGUIScrollView>(*this);
  }

  bool notlogoutEvent = true;
  bool cur_SanpMoving = false;

 private:
  // The own rect transform, or null.
  host::RectTransform* OwnRect() const;
  void RefreshCellFunction(host::lua::FunctionRef SVInfo::*slot, const host::lua::FunctionRef& fn);
  // The layout when it is exactly a page view, or a tree view (or derived from one).
  UGUIScrollPageView* PageView() const;
  UGUITreeView* TreeView() const;

  bool m_isFirstInit = false;
  std::shared_ptr<SVInfo> m_info;
  std::weak_ptr<host::RectTransform> m_rootRectTransform;
  std::weak_ptr<UGUIScrollViewFunction> m_scrollViewFunction;
  std::shared_ptr<UGUIScrollViewBase> scrollBaseView;
  std::weak_ptr<host::RectTransform> eff_node_;
  std::weak_ptr<UGUISprite> viewport_sprite_;
  std::shared_ptr<orv::ScrollControl> m_ScrollControl;
  std::weak_ptr<UGUIItemRoot> m_NestingRootNode;
  host::lua::FunctionRef onLataUpdate_;
  std::vector<std::weak_ptr<UGUIScrollView>> m_ChildScrollViewList;
};

}  // namespace orv
