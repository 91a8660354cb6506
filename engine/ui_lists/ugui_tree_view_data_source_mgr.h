#pragma once
// The tree view's placeholder data: one record per tree holding one empty data record per child.
// The counts of a new tree come from the manager's settings. Plain values; main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/sv_item_config.h"

namespace orv {

class TreeViewItemData {
 public:
  int ChildCount() const { return static_cast<int>(mChildItemDataList.size()); }
  void AddChild(const std::shared_ptr<SVItemData>& data) { mChildItemDataList.push_back(data); }
  // The child record, or null outside the list.
  std::shared_ptr<SVItemData> GetChild(int index) const;
  // Exactly `count` child records: new empty ones appended, surplus ones dropped from the end.
  void ResizeChildren(int count);
  void Clear() { mChildItemDataList.clear(); }

  std::string mName;
  std::string mIcon;
  std::vector<std::shared_ptr<SVItemData>> mChildItemDataList;
};

class UGUITreeViewDataSourceMgr {
 public:
  // A new manager on every call.
  static std::shared_ptr<UGUITreeViewDataSourceMgr> Get() {
    return std::make_shared<UGUITreeViewDataSourceMgr>();
  }
  void Init() { DoRefreshDataSource(); }
  // Rebuilds `mTreeViewItemCount` trees of `mTreeViewChildItemCount` children each.
  void DoRefreshDataSource();
  void AddDataSource(int count);
  // Drops the first tree.
  void RemoveDataSource();
  // Gives an existing tree exactly `count` child records.
  void AddNewData(int treeIndex, int count);
  TreeViewItemData* GetItemDataByIndex(int index);
  std::shared_ptr<SVItemData> GetItemChildDataByIndex(int treeIndex, int childIndex);
  int TreeViewItemCount() const { return static_cast<int>(mItemDataList.size()); }
  // The children of all trees (heads not counted).
  int TotalTreeViewItemAndChildCount() const;
  void Clear();

  std::vector<TreeViewItemData> mItemDataList;
  int mTreeViewItemCount = 1;
  int mTreeViewChildItemCount = 1;
};

}  // namespace orv
