#pragma once
// Sizes and start positions of every item of a long list, in groups of 100: the list engine
// records measured sizes (item size plus padding), items never measured count with a default
// size, and the manager answers where item i starts and which item covers a position. A size
// change marks positions stale from that slot and that group on; stale group positions are
// recomputed lazily (two groups per Update(false), all before a lookup). Plain data owned by the
// engine; main thread only.

#include <array>
#include <limits>
#include <vector>

namespace orv {

class ItemSizeGroup {
 public:
  static constexpr int kSlots = 100;

  ItemSizeGroup(int index, float itemDefaultSize);
  void Init();
  float GetItemStartPos(int index) const { return mItemStartPosArray[index]; }
  bool IsDirty() const { return m_DirtyBeginIndex < mItemCount; }
  // The change of the group's size.
  float SetItemSize(int index, float size);
  void SetItemCount(int count);
  void RecalcGroupSize();
  // The used slot covering pos (relative to the group's start), or -1.
  int GetItemIndexByPos(float pos) const;
  void UpdateAllItemStartPos();

  int m_DirtyBeginIndex = 0;
  float m_ItemDefaultSize = 0;
  std::array<float, kSlots> mItemSizeArray{};
  std::array<float, kSlots> mItemStartPosArray{};
  int mItemCount = kSlots;
  float mGroupSize = 0;
  float mGroupStartPos = 0;
  float mGroupEndPos = 0;
  int mGroupIndex = 0;
};

class UGUISVItemPosManager {
 public:
  static constexpr int ItemMaxCountPerGroup = ItemSizeGroup::kSlots;

  explicit UGUISVItemPosManager(float itemDefaultSize) : m_ItemDefaultSize(itemDefaultSize) {}

  void SetItemMaxCount(int maxCount);
  // Indices outside the groups change nothing.
  void SetItemSize(int itemIndex, float size);
  // The item covering pos and its start; (0, 0) when no item covers it.
  void GetItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos);
  void Update(bool updateAll);
  // 0 for an index outside the groups.
  float GetItemPos(int itemIndex);
  float TotalSize() const { return m_TotalSize; }
  void SetTotalSize(float v) { m_TotalSize = v; }
  int groupCount() const { return static_cast<int>(mItemSizeGroupList.size()); }
  const ItemSizeGroup& group(int g) const { return mItemSizeGroupList[g]; }

 private:
  float m_TotalSize = 0;
  float m_ItemDefaultSize;
  int m_DirtyBeginIndex = std::numeric_limits<int>::max();
  std::vector<ItemSizeGroup> mItemSizeGroupList;
};

}  // namespace orv
