#pragma once
// The tree view layout: a list of trees, each a head row followed, while the tree is expanded, by
// one row per child. The engine sees one flat list of rows; the count table maps each flat index
// to its tree and child, and the data manager keeps placeholder data per tree. A click on a head
// row toggles its tree. Item configuration 0 is the head template, 1 the child template.
// `SetSVInfo` rebuilds the trees from the configuration (trees start collapsed). Main thread only.

#include <memory>

#include "engine/ui_lists/ugui_scroll_view_base.h"
#include "engine/ui_lists/ugui_tree_view_data_source_mgr.h"
#include "engine/ui_lists/ugui_tree_view_item_count.h"
#include "host/lua/ref.h"

namespace orv {

class UGUIItemRoot;

class UGUITreeView : public UGUIScrollViewBase {
 public:
  void SetScrollViewRootFunction(const std::shared_ptr<UGUIScrollViewFunction>& f) override {
    scrollViewfunction = f;
  }
  void SetSVInfo(const std::shared_ptr<SVInfo>& info) override;
  // Both templates present.
  bool InitConfig();
  // Rebuilds trees and counts from the configuration; the flat row count.
  int OperaterInfo() override;
  void Show() override;
  // The tree's late step: nothing.
  void LateUpdate() override {}
  std::shared_ptr<UGUISVItemRoot> OnGetItemByIndex(UGUIScrollViewFunction* engine, int f) override;

  // A head row's click: toggles its tree (not while dragging, not once clicks are off).
  void OnExpandClicked(int treeIndex);
  void SetTreeSVEnalbeExpandClick() { enableClick = false; }
  // Sets the tree's state and refreshes the list; then calls `done` once and releases it.
  void SetItemExpand(int treeIndex, bool isExpand, host::lua::FunctionRef done);
  // Sets the state only.
  void SetItemExpand(int treeIndex, bool isExpand) {
    treeViewItemCount.SetItemExpand(treeIndex, isExpand);
  }
  void SetItemAllExpand(bool isExpand);
  bool IsTreeItemExpand(int treeIndex) { return treeViewItemCount.IsTreeItemExpand(treeIndex); }
  void SetItemChildCount(int treeIndex, int count);
  void AddNewTree(int newCount, bool refresh);
  // Removes the first tree unless the tree at rmIndex has children and `force` is off.
  void TryRemoveTree(int rmIndex, bool force, bool refresh, bool refreshPos);
  int FlatCount() { return treeViewItemCount.GetTotalItemAndChildCount(); }

  bool isScuceed = false;
  std::shared_ptr<SVItemConfig> config1;
  std::shared_ptr<SVItemConfig> config2;
  UGUITreeViewDataSourceMgr dataSourceMgr;
  UGUITreeViewItemCount treeViewItemCount;
  bool enableClick = true;

 private:
  std::weak_ptr<UGUITreeView> Self();
  // The engine's list count to the flat row count, then its shown rows made again.
  void Refresh(bool resetPos);
  // The engine's cell animation hook for a new row.
  void Animate(UGUIScrollViewFunction& engine, const std::shared_ptr<UGUIItemRoot>& row, int index);
  bool Dragging() const;
};

}  // namespace orv
