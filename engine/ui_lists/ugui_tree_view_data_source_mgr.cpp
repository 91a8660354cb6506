/*
 * Keeps a list of trees, each with a list of empty child records, which the tree view checks
 * before it makes a child row. Rebuilding and appending both go through AddDataSource, which sizes
 * new trees from the manager's child count, so that setting must be in place first.
 */
#include "engine/ui_lists/ugui_tree_view_data_source_mgr.h"

#include <algorithm>

namespace orv {

std::shared_ptr<SVItemData> TreeViewItemData::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return mChildItemDataList[index];
}

// Records that remain keep their place and identity: going from 5 to 2 keeps the first two. A
// negative count empties the list.
void TreeViewItemData::ResizeChildren(int count) {
  count = std::max(0, count);
  if (count < ChildCount()) mChildItemDataList.resize(count);
  while (ChildCount() < count) AddChild(std::make_shared<SVItemData>());
}

void UGUITreeViewDataSourceMgr::DoRefreshDataSource() {
  mItemDataList.clear();
  AddDataSource(mTreeViewItemCount);
}

void UGUITreeViewDataSourceMgr::AddDataSource(int count) {
  for (int i = 0; i < count; ++i) {
    TreeViewItemData tree;
    tree.ResizeChildren(mTreeViewChildItemCount);
    mItemDataList.push_back(std::move(tree));
  }
}

void UGUITreeViewDataSourceMgr::RemoveDataSource() {
  if (!mItemDataList.empty()) mItemDataList.erase(mItemDataList.begin());
}

// Appending a single record whatever the new count left the rows past it without data, and the
// list ended at the first of them.
void UGUITreeViewDataSourceMgr::AddNewData(int treeIndex, int count) {
  if (auto* tree = GetItemDataByIndex(treeIndex)) tree->ResizeChildren(count);
}

// The pointer aims into the vector and must not be kept across adding or removing trees.
TreeViewItemData* UGUITreeViewDataSourceMgr::GetItemDataByIndex(int index) {
  if (index < 0 || index >= TreeViewItemCount()) return nullptr;
  return &mItemDataList[index];
}

std::shared_ptr<SVItemData> UGUITreeViewDataSourceMgr::GetItemChildDataByIndex(int treeIndex,
                                                                               int childIndex) {
  auto* tree = GetItemDataByIndex(treeIndex);
  return tree ? tree->GetChild(childIndex) : nullptr;
}

int UGUITreeViewDataSourceMgr::TotalTreeViewItemAndChildCount() const {
  int n = 0;
  for (const auto& tree : mItemDataList) n += tree.ChildCount();
  return n;
}

// Empties the trees but keeps them in the list, so TreeViewItemCount stays the same.
void UGUITreeViewDataSourceMgr::Clear() {
  for (auto& tree : mItemDataList) tree.Clear();
}

}  // namespace orv
