#pragma once
// The tree view's count table: one record per tree with its child count and expand state, and
// the flat row indices (head row, then one row per child while expanded) that the list engine
// sees. The indices are recomputed lazily after a change; a flat-index query remembers its last
// hit, so walking the rows in order costs one comparison per row. Plain values; main thread only.

#include <vector>

namespace orv {

class TreeViewItemCountData {
 public:
  // True for the tree's child rows (any index but the head's).
  bool IsChild(int flat_index) const { return flat_index != mBeginIndex; }
  int GetChildIndex(int flat_index) const { return flat_index - mBeginIndex - 1; }
  bool Contains(int flat_index) const {
    return mBeginIndex <= flat_index && flat_index <= mEndIndex;
  }

  int mTreeItemIndex = 0;
  int mChildCount = 0;
  bool mIsExpand = true;
  int mBeginIndex = 0;
  int mEndIndex = 0;
};

class UGUITreeViewItemCount {
 public:
  void AddTreeItem(int count, bool isExpand);
  // Drops the first record.
  void RemoveTreeItem();
  // Renumbers the records by position.
  void Sort();
  void Clear();
  // The record of a tree, or null outside the table.
  TreeViewItemCountData* GetTreeItem(int treeIndex);
  void SetItemChildCount(int treeIndex, int count);
  void SetItemExpand(int treeIndex, bool isExpand);
  void ToggleItemExpand(int treeIndex);
  // -1 outside the table.
  int GetItemChildCount(int treeIndex);
  bool IsTreeItemExpand(int treeIndex);
  int TreeViewItemCount() const { return static_cast<int>(mTreeItemDataList.size()); }
  void UpdateAllTreeItemDataIndex();
  // The number of flat rows.
  int GetTotalItemAndChildCount();
  // The record whose rows hold the flat index, or null.
  TreeViewItemCountData* QueryTreeItemByTotalIndex(int flat_index);

  std::vector<TreeViewItemCountData> mTreeItemDataList;

 private:
  // Position of the last query's hit in the list, -1 for none.
  int mLastQueryResult = -1;
  bool mIsDirty = true;
};

}  // namespace orv
