/*
 * Shows an expandable tree through a list engine that knows nothing but a flat run of rows.
 * SetSVInfo rebuilds the data records and the count table, and Show then gives the engine the row
 * count and a callback, through which OnGetItemByIndex turns a flat index into a tree and child
 * and fills an item from the matching template. Show returns early unless the configuration was
 * accepted before it. The data manager and the count table hold one record per tree in the same
 * order, so trees must be added to and removed from both together.
 */
#include "engine/ui_lists/ugui_tree_view.h"

#include <string>

#include "engine/ui/ugui_event_listener.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/stack.h"

namespace orv {

namespace {

// Any callback of the configuration (they all live in the scripts' state), or none.
host::lua::FunctionRef AnyCallback(const SVInfo& info) {
  // The first callback that is set will do, since Show needs it just to reach the scripts' state.
  for (const auto* fn :
       {&info.OnUpdateFunctionShow, &info.OnClickTreeIndexCallBack,
        &info.OnLuaAnimConfigLuaFunction, &info.OnFrameOverCallBack, &info.OnValueChangeCallBack})
    if (*fn) return *fn;
  return {};
}

}  // namespace

// Closures given to the engine and the click listeners hold this weak handle, so they do not keep
// the layout alive. The layout must already be owned by a shared_ptr when this is called.
std::weak_ptr<UGUITreeView> UGUITreeView::Self() {
  return std::static_pointer_cast<UGUITreeView>(shared_from_this());
}

void UGUITreeView::SetSVInfo(const std::shared_ptr<SVInfo>& info) {
  mInfo = info;
  OperaterInfo();
}

// With fewer than two configurations the earlier config1 and config2 stay as they were.
bool UGUITreeView::InitConfig() {
  if (!mInfo || mInfo->SVItemConfigs.size() < 2) return false;
  config1 = mInfo->ItemConfig(0);
  config2 = mInfo->ItemConfig(1);
  return config1 && config2;
}

// When the configuration is refused, the trees built before stay and their count is returned. A
// configuration of 3 trees with 4 children each gives 3, because new trees start collapsed.
int UGUITreeView::OperaterInfo() {
  isScuceed = InitConfig();
  if (isScuceed) {
    dataSourceMgr.mTreeViewItemCount = mInfo->treeCount;
    dataSourceMgr.mTreeViewChildItemCount = mInfo->itemCountPerRow;
    dataSourceMgr.DoRefreshDataSource();
    treeViewItemCount.Clear();
    for (const auto& tree : dataSourceMgr.mItemDataList)
      treeViewItemCount.AddTreeItem(tree.ChildCount(), false);
  }
  return FlatCount();
}

void UGUITreeView::Show() {
  auto engine = Engine();
  if (!isScuceed || !engine) return;
  // The frame settings go in before InitScrollView, so they already hold for rows the engine
  // requests from then on.
  engine->SetFrameOptimizationCount(mInfo->frameOptimizationCount);
  engine->EnableFrameOptimization(mInfo->isFrameOptimization);
  engine->SetFrameOverLuaFunction(mInfo->OnFrameOverCallBack);
  engine->InitScrollView(
      FlatCount(),
      [self = Self()](UGUIScrollViewFunction* e, int f) -> std::shared_ptr<UGUISVItemRoot> {
        auto layout = self.lock();
        return layout ? layout->OnGetItemByIndex(e, f) : nullptr;
      },
      nullptr);
  // The late step as the scripts see it in the facade's slot: a function doing nothing (it must
  // not call the slot that holds it).
  auto facade = Facade();
  // Without any callback there may be no script state to make the function in; the facade's slot
  // is then left alone.
  auto late_step = host::lua::FunctionRef::DoNothingIn(AnyCallback(*mInfo));
  if (facade && late_step) facade->SetOnLataUpdate(late_step);
}

bool UGUITreeView::Dragging() const {
  auto facade = Facade();
  return draging || (facade && facade->Draging());
}

// The index is the child's for a child row and the tree's for a head row. The script's
// configuration function is installed before the cell callback is fetched and run.
void UGUITreeView::Animate(UGUIScrollViewFunction& engine, const std::shared_ptr<UGUIItemRoot>& row,
                           int index) {
  auto* control = engine.GetScrollAnimationControl();
  if (!control || !engine.InitAnimState()) return;
  control->SetConfigLuaFunction(mInfo->OnLuaAnimConfigLuaFunction);
  if (const auto& cb = control->ScrollCellCallback()) cb(row->gameObject(), index);
}

// With two trees of 3 children and the first expanded, flat 0 is head 0, flat 1 to 3 are its
// children and flat 4 is head 1. Flat 2 thus gives t = 0 and c = 1, and the item's name ends in
// "_0_1".
std::shared_ptr<UGUISVItemRoot> UGUITreeView::OnGetItemByIndex(UGUIScrollViewFunction* engine,
                                                               int f) {
  if (f < 0 || !engine || !mInfo || !isScuceed) return nullptr;
  auto* record = treeViewItemCount.QueryTreeItemByTotalIndex(f);
  if (!record) return nullptr;
  const int t = record->mTreeItemIndex;
  auto* tree = dataSourceMgr.GetItemDataByIndex(t);
  // Needed for child rows too, as their names are built from the head template's name.
  auto head_template = config1->Template();
  if (!head_template) return nullptr;
  const std::string head_name = head_template->name();
  if (record->IsChild(f)) {
    const int c = record->GetChildIndex(f);
    auto child_template = config2->Template();
    // Checked before NewListViewItem, so no item is requested for a child that lacks a data record
    // or a template.
    if (!tree || !tree->GetChild(c) || !child_template) return nullptr;
    auto item = engine->NewListViewItem(child_template->name());
    if (!item) return nullptr;
    item->gameObject()->SetName(head_name + "_" + std::to_string(t) + "_" + std::to_string(c));
    auto row = InitRow(*item);
    if (!row) return item;
    Animate(*engine, row, c);
    if (auto fn = mInfo->OnUpdateFunctionShow) {
      row->transform()->SetLocalScale({1, 1, 1});
      fn.Call(row, t, f, c, false);
    }
    row->SetItemData(t, c);
    return item;
  }
  auto item = engine->NewListViewItem(head_name);
  if (!item) return nullptr;
  item->gameObject()->SetName(head_name + "_" + std::to_string(t));
  auto row = InitRow(*item);
  if (!row) return item;
  if (auto listener = UGUIEventListener::Get(row->gameObject(), Facade())) {
    // The handler keeps the tree index by value, as record pointers do not survive changes to the
    // table. After trees are renumbered, a row must be made again to carry its new index.
    listener->SetClickEventHandler(
        [self = Self(), t](const UGUIEventListener::EventData&, const UGUIEventListener::GoPtr&) {
          if (auto layout = self.lock()) layout->OnExpandClicked(t);
        },
        1);
  }
  Animate(*engine, row, t);
  row->SetItemData(t, record->mIsExpand);
  if (auto fn = mInfo->OnUpdateFunctionShow) {
    row->transform()->SetLocalScale({1, 1, 1});
    fn.Call(row, t, f, t, true);
  }
  return item;
}

// The refresh of shown rows is needed even where the flat indices on screen stay the same, because
// a toggle can make the same index stand for another tree or child.
void UGUITreeView::Refresh(bool resetPos) {
  auto engine = Engine();
  if (!engine) return;
  engine->SetListItemCount(FlatCount(), resetPos, false);
  engine->RefreshAllShownItem();
}

// The toggle comes before the script callback, so the script already reads the new state through
// IsTreeItemExpand, while the engine gets the new count afterwards.
void UGUITreeView::OnExpandClicked(int treeIndex) {
  if (Dragging() || !enableClick || !treeViewItemCount.GetTreeItem(treeIndex)) return;
  treeViewItemCount.ToggleItemExpand(treeIndex);
  if (mInfo && mInfo->OnClickTreeIndexCallBack) {
    auto fn = mInfo->OnClickTreeIndexCallBack;
    fn.Call(treeIndex);
  }
  Refresh(false);
}

void UGUITreeView::SetItemExpand(int treeIndex, bool isExpand, host::lua::FunctionRef done) {
  if (Dragging()) return;
  treeViewItemCount.Sort();
  treeViewItemCount.SetItemExpand(treeIndex, isExpand);
  if (mInfo && mInfo->OnClickTreeIndexCallBack) {
    auto fn = mInfo->OnClickTreeIndexCallBack;
    fn.Call(treeIndex);
  }
  Refresh(false);
  if (done) {
    done.Call();
    done.Release();
  }
}

// Each change just marks the table dirty; the indices are recomputed once, in FlatCount. The click
// callback is not run.
void UGUITreeView::SetItemAllExpand(bool isExpand) {
  for (int t = 0; t < treeViewItemCount.TreeViewItemCount(); ++t)
    treeViewItemCount.SetItemExpand(t, isExpand);
  if (auto engine = Engine()) engine->SetListItemCount(FlatCount(), false, false);
}

// The data records are resized with the count, since OnGetItemByIndex returns null for a child
// without a record. The engine's own count is not updated here.
void UGUITreeView::SetItemChildCount(int treeIndex, int count) {
  dataSourceMgr.AddNewData(treeIndex, count);
  treeViewItemCount.Sort();
  treeViewItemCount.SetItemChildCount(treeIndex, count);
  treeViewItemCount.UpdateAllTreeItemDataIndex();
}

// Existing trees keep their expand state. With 3 trees and newCount 2, first is 3 and records 3
// and 4 are appended collapsed.
void UGUITreeView::AddNewTree(int newCount, bool refresh) {
  isScuceed = InitConfig();
  if (!isScuceed) return;
  const int first = dataSourceMgr.TreeViewItemCount();
  dataSourceMgr.mTreeViewItemCount += newCount;
  dataSourceMgr.mTreeViewChildItemCount = mInfo->itemCountPerRow;
  dataSourceMgr.AddDataSource(newCount);
  for (int i = first; i < dataSourceMgr.TreeViewItemCount(); ++i)
    treeViewItemCount.AddTreeItem(dataSourceMgr.mItemDataList[i].ChildCount(), false);
  treeViewItemCount.Sort();
  if (refresh) Refresh(false);
}

// The index rmIndex just decides whether the removal goes ahead; the tree dropped is the first in
// both lists, and Sort then makes the old tree 1 tree 0.
void UGUITreeView::TryRemoveTree(int rmIndex, bool force, bool refresh, bool refreshPos) {
  isScuceed = InitConfig();
  if (dataSourceMgr.TreeViewItemCount() == 0 || treeViewItemCount.TreeViewItemCount() == 0) return;
  const bool names_tree = treeViewItemCount.GetTreeItem(rmIndex) != nullptr;
  if (!isScuceed && names_tree) return;
  if (!force && treeViewItemCount.GetItemChildCount(rmIndex) > 0) return;
  --dataSourceMgr.mTreeViewItemCount;
  dataSourceMgr.RemoveDataSource();
  treeViewItemCount.RemoveTreeItem();
  treeViewItemCount.Sort();
  if (refresh) Refresh(refreshPos);
}

}  // namespace orv
