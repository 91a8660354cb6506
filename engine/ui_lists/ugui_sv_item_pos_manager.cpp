/*
 * Keeps two levels of running sums, so a size change need not recompute the whole list.
 * SetItemSize adjusts the group size and total at once but leaves start positions stale, and
 * Update later repairs them from the first stale group on. Lookups run Update first, then find the
 * group and the slot within it.
 */
#include "engine/ui_lists/ugui_sv_item_pos_manager.h"

#include <algorithm>

namespace orv {

ItemSizeGroup::ItemSizeGroup(int index, float itemDefaultSize)
    : m_ItemDefaultSize(itemDefaultSize), mGroupIndex(index) {
  Init();
}

void ItemSizeGroup::Init() {
  mItemSizeArray.fill(m_ItemDefaultSize);
  mItemStartPosArray.fill(0);
  mItemCount = kSlots;
  mGroupSize = m_ItemDefaultSize * kSlots;
  // With a default size of 0 the zero-filled start positions are already right, so the group
  // starts out clean.
  m_DirtyBeginIndex = m_ItemDefaultSize != 0 ? 0 : kSlots;
}

float ItemSizeGroup::SetItemSize(int index, float size) {
  const float old = mItemSizeArray[index];
  if (old == size) return 0;
  mItemSizeArray[index] = size;
  m_DirtyBeginIndex = std::min(m_DirtyBeginIndex, index);
  const float change = size - old;
  // Adjusted by the difference, which spares a sum over the slots; the same difference is returned
  // for the manager's total.
  mGroupSize += change;
  return change;
}

void ItemSizeGroup::SetItemCount(int count) {
  if (mItemCount == count) return;
  mItemCount = count;
  RecalcGroupSize();
}

void ItemSizeGroup::RecalcGroupSize() {
  mGroupSize = 0;
  for (int i = 0; i < mItemCount; ++i) mGroupSize += mItemSizeArray[i];
}

// Binary search over start positions, which must be up to date. Both ends count as inside, so a
// shared edge goes to the slot probed first: with two slots of size 10, position 10 gives slot 0;
// with three, slot 1.
int ItemSizeGroup::GetItemIndexByPos(float pos) const {
  int lo = 0;
  int hi = mItemCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const float start = mItemStartPosArray[mid];
    const float end = start + mItemSizeArray[mid];
    if (start <= pos && pos <= end) return mid;
    if (pos > end) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

void ItemSizeGroup::UpdateAllItemStartPos() {
  if (m_DirtyBeginIndex >= mItemCount) return;
  // Slot 0 starts at 0, and each later slot needs its predecessor's start, so the loop begins at 1
  // or later and runs upward.
  for (int i = std::max(1, m_DirtyBeginIndex); i < mItemCount; ++i)
    mItemStartPosArray[i] = mItemStartPosArray[i - 1] + mItemSizeArray[i - 1];
  // Storing the count also covers later growth: cleaned at 40 slots and then raised to 100, the
  // group is stale from slot 40 on.
  m_DirtyBeginIndex = mItemCount;
}

void UGUISVItemPosManager::SetItemMaxCount(int maxCount) {
  m_DirtyBeginIndex = 0;
  m_TotalSize = 0;
  const int n = std::max(0, maxCount);
  // Rounds up: 250 items give 3 groups with 50 slots used in the last, and 200 give 2 full ones.
  // Groups that stay keep their measured sizes.
  const int groups = (n + ItemMaxCountPerGroup - 1) / ItemMaxCountPerGroup;
  // The fill value is there because ItemSizeGroup has no default constructor; this branch shrinks
  // the list, so no element is made from it.
  if (static_cast<int>(mItemSizeGroupList.size()) > groups)
    mItemSizeGroupList.resize(groups, ItemSizeGroup(0, 0));
  while (static_cast<int>(mItemSizeGroupList.size()) < groups)
    mItemSizeGroupList.emplace_back(static_cast<int>(mItemSizeGroupList.size()), m_ItemDefaultSize);
  for (int g = 0; g < groups; ++g) {
    int count = ItemMaxCountPerGroup;
    if (g == groups - 1 && n % ItemMaxCountPerGroup != 0) count = n % ItemMaxCountPerGroup;
    mItemSizeGroupList[g].SetItemCount(count);
    m_TotalSize += mItemSizeGroupList[g].mGroupSize;
  }
}

void UGUISVItemPosManager::SetItemSize(int itemIndex, float size) {
  if (itemIndex < 0) return;
  const int g = itemIndex / ItemMaxCountPerGroup;
  const int slot = itemIndex % ItemMaxCountPerGroup;
  if (g >= groupCount() || slot >= mItemSizeGroupList[g].mItemCount) return;
  const float change = mItemSizeGroupList[g].SetItemSize(slot, size);
  if (change == 0) return;
  m_DirtyBeginIndex = std::min(m_DirtyBeginIndex, g);
  m_TotalSize += change;
}

void UGUISVItemPosManager::Update(bool updateAll) {
  // Stop only past the last group: the last group needs its positions too.
  if (mItemSizeGroupList.empty() || m_DirtyBeginIndex >= groupCount()) return;
  int done = 0;
  // Ascending order is required, since a group starts where the one before it ends. From stale
  // group 0, Update(false) handles groups 0 and 1 and leaves the marker at 2.
  for (int g = m_DirtyBeginIndex; g < groupCount(); ++g) {
    ++m_DirtyBeginIndex;
    ItemSizeGroup& group = mItemSizeGroupList[g];
    group.UpdateAllItemStartPos();
    group.mGroupStartPos = g == 0 ? 0 : mItemSizeGroupList[g - 1].mGroupEndPos;
    group.mGroupEndPos = group.mGroupStartPos + group.mGroupSize;
    if (!updateAll && ++done >= 2) break;
  }
}

void UGUISVItemPosManager::GetItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos) {
  Update(true);
  index = 0;
  itemPos = 0;
  int lo = 0;
  int hi = groupCount() - 1;
  const ItemSizeGroup* found = nullptr;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const ItemSizeGroup& g = mItemSizeGroupList[mid];
    if (g.mGroupStartPos <= pos && pos <= g.mGroupEndPos) {
      found = &g;
      break;
    }
    if (pos > g.mGroupEndPos) {
      if (mid >= hi) break;
      lo = mid + 1;
    } else {
      if (lo >= mid) break;
      hi = mid - 1;
    }
  }
  if (!found) return;
  // The slot search works relative to the group, so the group's start is taken off here and added
  // back to the result.
  const int slot = found->GetItemIndexByPos(pos - found->mGroupStartPos);
  if (slot < 0) return;
  index = found->mGroupIndex * ItemMaxCountPerGroup + slot;
  itemPos = found->mGroupStartPos + found->GetItemStartPos(slot);
}

float UGUISVItemPosManager::GetItemPos(int itemIndex) {
  Update(true);
  if (itemIndex < 0) return 0;
  const int g = itemIndex / ItemMaxCountPerGroup;
  if (g >= groupCount()) return 0;
  const ItemSizeGroup& group = mItemSizeGroupList[g];
  return group.mGroupStartPos + group.GetItemStartPos(itemIndex % ItemMaxCountPerGroup);
}

}  // namespace orv
