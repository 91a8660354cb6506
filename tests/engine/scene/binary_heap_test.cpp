#include "engine/scene/binary_heap.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/a_star_find_path.h"

namespace orv {
namespace {

using Heap = Navigation::BinaryHeap<OpenItem>;

std::vector<int> PopXs(Heap& heap) {
  std::vector<int> xs;
  while (heap.Count() > 0) xs.push_back(heap.Remove().x);
  return xs;
}

TEST(BinaryHeap, EqualItemsLeaveInTheOrderOfItsSiftRules) {
  // An equal parent stops the sift up; the sift down takes the right child on a tie. Equal items
  // therefore do not come out first-in first-out.
  Heap heap;
  for (int16_t x = 0; x < 3; ++x) heap.Add({x, 0, 7});
  EXPECT_EQ(PopXs(heap), (std::vector<int>{0, 2, 1}));

  for (int16_t x = 0; x < 6; ++x) heap.Add({x, 0, x % 2 == 0 ? 5 : 3});
  EXPECT_EQ(PopXs(heap), (std::vector<int>{1, 5, 3, 0, 2, 4}));
  EXPECT_EQ(heap.Remove().f, 0);  // empty: the default item
}

TEST(BinaryHeap, GrowsByDoublingAndKeepsStorageOnClear) {
  Heap heap;
  EXPECT_EQ(heap.Capacity(), Heap::DEFAULT_SIZE);
  for (int16_t i = 0; i < 5; ++i) heap.Add({i, 0, 10 - i});
  EXPECT_EQ(heap.Capacity(), 8);
  heap.SetCapacity(2);  // never below the count
  EXPECT_EQ(heap.Capacity(), 5);
  OpenItem front;
  ASSERT_TRUE(heap.Front(front));
  EXPECT_EQ(front.f, 6);
  EXPECT_EQ(heap.Peek().f, 6);
  heap.Clear();
  EXPECT_FALSE(heap.Front(front));
  EXPECT_EQ(heap.Capacity(), 5);
}

// A capacity of 0 or less used to leave no room, and the next Add wrote past the array (twice
// nothing is still nothing); a negative one asked for an array of ~2^64 items.
TEST(BinaryHeap, CapacityOfZeroOrLessStillTakesItems) {
  for (int capacity : {0, -1, -1000}) {
    SCOPED_TRACE(capacity);
    Heap heap;
    heap.SetCapacity(capacity);
    EXPECT_EQ(heap.Capacity(), 0);
    for (int i = 0; i < 9; ++i) heap.Add({static_cast<int16_t>(i), 0, 9 - i});
    EXPECT_GE(heap.Capacity(), 9);
    EXPECT_EQ(PopXs(heap), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
  }
}

TEST(BinaryHeap, CollectionMembersWorkOnTheSortedItems) {
  Heap heap;
  for (int f : {9, 4, 7, 1, 4}) heap.Add({static_cast<int16_t>(f * 10), 0, f});
  EXPECT_TRUE(heap.Contains({0, 0, 7}));  // matched by f alone
  EXPECT_FALSE(heap.Contains({70, 0, 8}));
  EXPECT_TRUE(heap.Remove(OpenItem{0, 0, 7}));
  EXPECT_FALSE(heap.Remove(OpenItem{0, 0, 7}));
  std::array<OpenItem, 6> out{};
  EXPECT_FALSE(heap.CopyTo(out, 3));
  ASSERT_TRUE(heap.CopyTo(out, 1));
  EXPECT_EQ(out[1].f, 1);
  EXPECT_EQ(out[2].f, 4);
  EXPECT_EQ(out[3].f, 4);
  EXPECT_EQ(out[4].f, 9);
  // A sorted array is a heap: popping still gives the least first, in a copy too.
  auto copy = heap.Copy();
  EXPECT_EQ(copy->Count(), 4);
  EXPECT_EQ(copy->Remove().f, 1);
  EXPECT_EQ(heap.Count(), 4);
  EXPECT_FALSE(heap.IsReadOnly());
}

}  // namespace
}  // namespace orv
