/*
 * Pins down how the list manages its public buffer and size: when storage grows, how odd indexes
 * are treated, and when the buffer is trimmed or dropped.
 */
#include "engine/foundation/quick_list.h"

#include <vector>

#include <gtest/gtest.h>

namespace orv {
namespace {

// A list without a buffer counts as capacity 0.
int Capacity(const QuickList<int>& l) { return l.buffer ? static_cast<int>(l.buffer->size()) : 0; }

TEST(QuickList, GrowsEightThenThirtyTwoThenDoubles) {
  QuickList<int> l;
  std::vector<int> capacities{Capacity(l)};
  // The 9th, 33rd and 65th Add each find the buffer full, giving 32, 64 and 128.
  for (int i = 0; i < 65; ++i) {
    l.Add(i);
    if (Capacity(l) != capacities.back()) capacities.push_back(Capacity(l));
  }
  EXPECT_EQ(capacities, (std::vector<int>{8, 32, 64, 128}));
  EXPECT_EQ(l.Count(), 65);
  for (int i = 0; i < 65; ++i) ASSERT_EQ(l[i], i);

  QuickList<int> sized(3);
  for (int i = 0; i < 4; ++i) sized.Add(i);
  EXPECT_EQ(Capacity(sized), 32);
  QuickList<int> zero(0);
  zero.Add(1);
  EXPECT_EQ(Capacity(zero), 32);
}

TEST(QuickList, InsertRemoveTrim) {
  QuickList<int> l;
  for (int v : {1, 2, 3}) l.Add(v);
  l.Insert(0, 0);
  // A negative or too large index appends instead of failing.
  l.Insert(-1, 9);
  l.Insert(99, 8);
  EXPECT_EQ(std::vector<int>(l.buffer->begin(), l.buffer->begin() + l.size),
            (std::vector<int>{0, 1, 2, 3, 9, 8}));
  EXPECT_TRUE(l.Remove(9));
  EXPECT_FALSE(l.Remove(9));
  // One past the end: ignored.
  l.RemoveAt(l.size);
  l.RemoveAt(0);
  EXPECT_EQ(l.size, 4);
  // The vacated slot is reset, so no old value lingers there.
  EXPECT_EQ((*l.buffer)[4], 0);
  auto arr = l.ToArray();
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(*arr, (std::vector<int>{1, 2, 3, 8}));
  // ToArray trims the buffer and hands out that same storage, not a copy.
  EXPECT_EQ(arr, l.buffer);
  l.Clear();
  EXPECT_EQ(l.ToArray(), nullptr);
  l.Add(4);  // A list without storage grows again.
  EXPECT_EQ(Capacity(l), 32);
  l.Release();
  EXPECT_EQ(l.buffer, nullptr);
  EXPECT_THROW(l[0], std::out_of_range);
}

}  // namespace
}  // namespace orv
