/*
 * Translates between trees and the flat rows they occupy. Changes made through the methods only
 * mark the table dirty, and the next total or query recomputes the row ranges in one pass, after
 * which lookups are a binary search over ranges that are sorted and free of gaps.
 */
#include "engine/ui_lists/ugui_tree_view_item_count.h"

namespace orv {

void UGUITreeViewItemCount::AddTreeItem(int count, bool isExpand) {
  TreeViewItemCountData data;
  data.mTreeItemIndex = TreeViewItemCount();
  data.mChildCount = count;
  data.mIsExpand = isExpand;
  mTreeItemDataList.push_back(data);
  mIsDirty = true;
}

void UGUITreeViewItemCount::RemoveTreeItem() {
  if (mTreeItemDataList.empty()) return;
  mTreeItemDataList.erase(mTreeItemDataList.begin());
  // The remembered position could now lie past the end or name another tree.
  mLastQueryResult = -1;
  mIsDirty = true;
}

void UGUITreeViewItemCount::Sort() {
  for (int i = 0; i < TreeViewItemCount(); ++i) mTreeItemDataList[i].mTreeItemIndex = i;
  mIsDirty = true;
}

void UGUITreeViewItemCount::Clear() {
  mTreeItemDataList.clear();
  mLastQueryResult = -1;
  mIsDirty = true;
}

// The pointer is valid until the list changes. Writing the count or expand state through it does
// not mark the table dirty; the setters do.
TreeViewItemCountData* UGUITreeViewItemCount::GetTreeItem(int treeIndex) {
  if (treeIndex < 0 || treeIndex >= TreeViewItemCount()) return nullptr;
  return &mTreeItemDataList[treeIndex];
}

void UGUITreeViewItemCount::SetItemChildCount(int treeIndex, int count) {
  if (auto* data = GetTreeItem(treeIndex)) {
    data->mChildCount = count;
    mIsDirty = true;
  }
}

void UGUITreeViewItemCount::SetItemExpand(int treeIndex, bool isExpand) {
  if (auto* data = GetTreeItem(treeIndex)) {
    data->mIsExpand = isExpand;
    mIsDirty = true;
  }
}

void UGUITreeViewItemCount::ToggleItemExpand(int treeIndex) {
  if (auto* data = GetTreeItem(treeIndex)) {
    data->mIsExpand = !data->mIsExpand;
    mIsDirty = true;
  }
}

int UGUITreeViewItemCount::GetItemChildCount(int treeIndex) {
  auto* data = GetTreeItem(treeIndex);
  return data ? data->mChildCount : -1;
}

bool UGUITreeViewItemCount::IsTreeItemExpand(int treeIndex) {
  auto* data = GetTreeItem(treeIndex);
  return data && data->mIsExpand;
}

// Trees with 3, 2 and 4 children, the first and third expanded, get the ranges 0 to 3, 4 to 4 and
// 5 to 9, so the total is 10.
void UGUITreeViewItemCount::UpdateAllTreeItemDataIndex() {
  if (!mIsDirty) return;
  mLastQueryResult = -1;
  mIsDirty = false;
  int end = -1;
  for (auto& data : mTreeItemDataList) {
    data.mBeginIndex = end + 1;
    data.mEndIndex = data.mBeginIndex + (data.mIsExpand ? data.mChildCount : 0);
    end = data.mEndIndex;
  }
}

int UGUITreeViewItemCount::GetTotalItemAndChildCount() {
  if (mTreeItemDataList.empty()) return 0;
  UpdateAllTreeItemDataIndex();
  return mTreeItemDataList.back().mEndIndex + 1;
}

TreeViewItemCountData* UGUITreeViewItemCount::QueryTreeItemByTotalIndex(int flat_index) {
  if (flat_index < 0 || mTreeItemDataList.empty()) return nullptr;
  UpdateAllTreeItemDataIndex();
  // Must follow the update, which forgets the last hit whenever the ranges were recomputed.
  if (mLastQueryResult >= 0 && mTreeItemDataList[mLastQueryResult].Contains(flat_index))
    return &mTreeItemDataList[mLastQueryResult];
  // With the ranges 0 to 3, 4 to 4 and 5 to 9, flat 7 misses the middle record, moves low to 2 and
  // hits the third tree.
  int low = 0;
  int high = TreeViewItemCount() - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    auto& data = mTreeItemDataList[mid];
    if (data.Contains(flat_index)) {
      mLastQueryResult = mid;
      return &data;
    }
    if (flat_index < data.mBeginIndex)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return nullptr;
}

}  // namespace orv
