/*
 * Checks the bookkeeping that turns item sizes into positions and a position back into an item.
 * Sizes are held in groups of 100 with a start and end per group, so a changed size makes its own
 * group dirty and leaves the starts of later groups stale until they are updated. The tests cover
 * the grouping, the gradual update and the answers outside the list, then compare everything with
 * a plain running sum.
 */
#include "engine/ui_lists/ugui_sv_item_pos_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace orv {
namespace {

std::vector<int> Counts(const UGUISVItemPosManager& m) {
  std::vector<int> out;
  for (int g = 0; g < m.groupCount(); ++g) out.push_back(m.group(g).mItemCount);
  return out;
}

// Groups fill to 100 and the last takes the rest, so an exact multiple such as 200 adds no empty
// group and a count of 0 has none.
TEST(UGUISVItemPosManager, GroupsFollowTheItemCount) {
  struct Case {
    int count;
    std::vector<int> groups;
  };
  for (const auto& c : {Case{250, {100, 100, 50}}, Case{200, {100, 100}}, Case{0, {}}, Case{1, {1}},
                        Case{101, {100, 1}}}) {
    SCOPED_TRACE(c.count);
    UGUISVItemPosManager m(20);
    m.SetItemMaxCount(c.count);
    EXPECT_EQ(Counts(m), c.groups);
    EXPECT_FLOAT_EQ(m.TotalSize(), 20.0f * c.count);
  }
}

// Item 150 falls outside a count of 120, so its 99 leaves the total but stays stored. Growing
// again brings it back, and item 151 starts at 150 * 20 + 99 = 3099.
TEST(UGUISVItemPosManager, ShrinkingKeepsTheSlotSizesForLater) {
  UGUISVItemPosManager m(20);
  m.SetItemMaxCount(250);
  m.SetItemSize(150, 99);
  EXPECT_FLOAT_EQ(m.TotalSize(), 249 * 20 + 99);
  m.SetItemMaxCount(120);
  EXPECT_EQ(Counts(m), (std::vector<int>{100, 20}));
  EXPECT_FLOAT_EQ(m.TotalSize(), 120 * 20);
  m.SetItemMaxCount(250);
  EXPECT_FLOAT_EQ(m.TotalSize(), 249 * 20 + 99);
  EXPECT_FLOAT_EQ(m.GetItemPos(151), 150 * 20 + 99);
}

// Item 550 lies in group 5, and its 20 extra units have to travel to group 9. The updates settle
// groups 5 and 6, then 7 and 8, then 9; until its turn a group keeps its old start.
TEST(UGUISVItemPosManager, SizeChangesMarkOnlyLaterGroupsTwoPerUpdate) {
  UGUISVItemPosManager m(10);
  m.SetItemMaxCount(1000);
  m.Update(true);
  m.SetItemSize(550, 10);  // the same size: nothing stale
  for (int g = 0; g < 10; ++g) EXPECT_FALSE(m.group(g).IsDirty());
  m.SetItemSize(550, 30);
  EXPECT_TRUE(m.group(5).IsDirty());
  m.Update(false);
  EXPECT_FALSE(m.group(5).IsDirty());
  EXPECT_FLOAT_EQ(m.group(5).mGroupEndPos, 6000 + 20);
  EXPECT_FLOAT_EQ(m.group(6).mGroupStartPos, 6020);
  EXPECT_FLOAT_EQ(m.group(7).mGroupStartPos, 7000);  // still stale
  m.Update(false);
  EXPECT_FLOAT_EQ(m.group(7).mGroupStartPos, 7020);
  EXPECT_FLOAT_EQ(m.group(8).mGroupStartPos, 8020);
  EXPECT_FLOAT_EQ(m.group(9).mGroupStartPos, 9000);
  m.Update(false);
  EXPECT_FLOAT_EQ(m.group(9).mGroupStartPos, 9020);
}

// The 250 items cover 0 to 5000. Positions outside answer index 0 and start 0, the same as for the
// first item, so the result alone does not tell a caller that the position was out of range.
TEST(UGUISVItemPosManager, LookupsOutsideTheListAnswerZero) {
  UGUISVItemPosManager m(20);
  m.SetItemMaxCount(250);
  struct Case {
    float pos;
    int index;
    float start;
  };
  for (const auto& c : {Case{-5, 0, 0}, Case{5001, 0, 0}, Case{45, 2, 40}, Case{4990, 249, 4980},
                        Case{2010, 100, 2000}}) {
    SCOPED_TRACE(c.pos);
    int index = -1;
    float start = -1;
    m.GetItemIndexAndPosAtGivenPos(c.pos, index, start);
    EXPECT_EQ(index, c.index);
    EXPECT_FLOAT_EQ(start, c.start);
  }
  m.SetItemSize(900, 5);  // outside the groups: nothing
  EXPECT_FLOAT_EQ(m.TotalSize(), 5000);
  EXPECT_EQ(m.GetItemPos(900), 0);

  UGUISVItemPosManager zero(0);
  zero.SetItemMaxCount(30);
  EXPECT_EQ(zero.TotalSize(), 0);
  EXPECT_EQ(zero.GetItemPos(29), 0);
}

// Compared with a prefix sum and upper_bound. The manager used to stop "at or past the last
// group", so a list of one group (up to 100 items) never got its positions.
TEST(UGUISVItemPosManager, AgreesWithAPrefixSum) {
  for (int n : {50, 1000}) {
    SCOPED_TRACE(n);
    std::mt19937 rng(n);
    std::uniform_real_distribution<float> size(1, 40);
    UGUISVItemPosManager m(20);
    m.SetItemMaxCount(n);
    std::vector<float> sizes(n, 20);
    for (int round = 0; round < 3; ++round) {
      for (int k = 0; k < n / 2; ++k) {
        const int i = static_cast<int>(rng() % n);
        sizes[i] = size(rng);
        m.SetItemSize(i, sizes[i]);
        // Updating only now and then leaves stale groups behind when a round ends, so the reads
        // below have to give correct positions without a full update first.
        if (k % 7 == 0) m.Update(false);
      }
      std::vector<double> prefix(n + 1, 0);
      for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + sizes[i];
      EXPECT_NEAR(m.TotalSize(), prefix[n], 0.05);
      for (int i = 0; i < n; i += 7) EXPECT_NEAR(m.GetItemPos(i), prefix[i], 0.05) << i;
      std::uniform_real_distribution<double> at(0, prefix[n]);
      for (int k = 0; k < 200; ++k) {
        const double p = at(rng);
        // The first running sum above p marks the end of the wanted item, hence the minus one.
        // With sizes of 20, p = 45 finds 60 at place 3 and gives item 2.
        const int want =
            static_cast<int>(std::upper_bound(prefix.begin(), prefix.end(), p) - prefix.begin()) -
            1;
        if (p - prefix[want] < 0.05 || prefix[want + 1] - p < 0.05) continue;  // a boundary
        int index = -1;
        float start = -1;
        m.GetItemIndexAndPosAtGivenPos(static_cast<float>(p), index, start);
        EXPECT_EQ(index, want) << p;
        EXPECT_NEAR(start, prefix[want], 0.05);
      }
    }
  }
}

}  // namespace
}  // namespace orv
