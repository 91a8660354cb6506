/*
 * Checks a growable list whose count (size) and storage (buffer) are separate, so slots past the
 * count can exist and be read. Storage is allocated per list or, with the static UsePool switch
 * on, taken from a pool sorted by length and given back on Release. Switch, pool and clock are
 * static per element type, so the fixture restores them after each test. The last tests cover the
 * Vector2 and Color32 lists with their typed appends and ranges.
 */
#include "engine/foundation/better_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/better_list_color32.h"
#include "engine/foundation/better_list_vector2.h"

namespace orv {
namespace {

std::vector<int> Items(BetterList<int>& l) {
  std::vector<int> out;
  for (int v : l) out.push_back(v);
  return out;
}

int Capacity(const BetterList<int>& l) { return l.buffer ? static_cast<int>(l.buffer->size()) : 0; }

// Each test leaves the per-type pool as it found it (off, empty).
class BetterListTest : public testing::Test {
 protected:
  void TearDown() override {
    BetterList<int>::UsePool = false;
    BetterList<int>::sPool.clear();
    // The pooled test installs a clock that refers to its own local variable, so the hook must be
    // replaced before anything calls it again.
    BetterList<int>::realtimeSinceStartup = [] { return 0.0f; };
  }
};

TEST_F(BetterListTest, GrowsFrom32AndDoubles) {
  BetterList<int> l;
  EXPECT_EQ(Capacity(l), 0);
  std::vector<std::pair<int, int>> steps;  // (count after Add, capacity)
  for (int i = 0; i < 65; ++i) {
    l.Add(i);
    // The adds that bring the count to 1, 33 and 65 are those that find no free slot: storage goes
    // from 0 to 32, 64 and 128.
    if (i == 0 || i == 32 || i == 64) steps.emplace_back(l.size, Capacity(l));
  }
  EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 32}, {33, 64}, {65, 128}}));
  EXPECT_EQ(l[64], 64);
  EXPECT_THROW(l[128], std::out_of_range);
  EXPECT_EQ(l[100], 0);  // Beyond the count but inside the storage: a default slot.
}

TEST_F(BetterListTest, InsertRemoveAndPop) {
  BetterList<int> l;
  for (int v : {1, 2, 3}) l.Add(v);
  l.Insert(1, 9);
  EXPECT_EQ(Items(l), (std::vector<int>{1, 9, 2, 3}));
  l.Insert(-1, -1);  // Out of range appends.
  l.Insert(l.size, 4);
  l.Insert(99, 10);
  EXPECT_EQ(Items(l), (std::vector<int>{1, 9, 2, 3, -1, 4, 10}));

  EXPECT_TRUE(l.Remove(9));
  EXPECT_FALSE(l.Remove(42));
  EXPECT_EQ((*l.buffer)[6], 0);  // The vacated slot is reset.
  // The count is already one past the last item: RemoveAt ignores it, as it does -1, while Insert
  // above took it as an append.
  l.RemoveAt(l.size);
  l.RemoveAt(-1);
  EXPECT_EQ(l.size, 6);
  l.RemoveAt(0);
  EXPECT_EQ(Items(l), (std::vector<int>{2, 3, -1, 4, 10}));
  EXPECT_TRUE(l.Contains(4));
  EXPECT_EQ(l.IndexOf(10), 4);
  EXPECT_EQ(l.Pop(), 10);
  EXPECT_EQ((*l.buffer)[4], 0);

  BetterList<std::string> empty;
  EXPECT_EQ(empty.Pop(), "");
  EXPECT_EQ(empty.size, 0);
  EXPECT_FALSE(empty.Contains("a"));
  EXPECT_EQ(empty.IndexOf("a"), -1);
  EXPECT_FALSE(empty.Remove("a"));
  empty.RemoveAt(0);
}

TEST_F(BetterListTest, ClearKeepsStorageReleaseAndToArrayDropIt) {
  BetterList<int> l;
  for (int i = 0; i < 5; ++i) l.Add(i);
  l.Clear();
  EXPECT_EQ(l.size, 0);
  EXPECT_EQ(Capacity(l), 32);
  // With a count of 0 there is nothing to hand out, so the answer is null and the 32 slots that
  // Clear kept go as well.
  EXPECT_EQ(l.ToArray(), nullptr);
  EXPECT_EQ(l.buffer, nullptr);

  for (int i = 0; i < 5; ++i) l.Add(i);
  auto arr = l.ToArray();
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->size(), 5u);
  EXPECT_EQ(arr, l.buffer);  // The list's own storage, not a copy.
  l.Add(5);                  // Growth copies: the handed-out array keeps its content.
  EXPECT_EQ(arr->size(), 5u);
  // ToArray had trimmed the storage to 5 full slots; growth from there goes to 32, not to 10.
  EXPECT_EQ(Capacity(l), 32);

  l.Release();
  EXPECT_EQ(l.buffer, nullptr);
  EXPECT_EQ(l.size, 0);
}

TEST_F(BetterListTest, CopyHoldsExactlyTheCount) {
  BetterList<int> src;
  for (int i = 0; i < 3; ++i) src.Add(i);
  BetterList<int> copy(src);
  EXPECT_EQ(Capacity(copy), 3);
  EXPECT_EQ(Items(copy), (std::vector<int>{0, 1, 2}));
  copy.Add(3);
  EXPECT_EQ(src.size, 3);
  BetterList<int> none;
  BetterList<int> copy_of_none(none);
  EXPECT_EQ(copy_of_none.buffer, nullptr);
}

TEST_F(BetterListTest, AllocateMoreWithSize) {
  struct Case {
    bool pooled;
    int start_count;
    int request;
    int want;
  } cases[] = {
      {false, 0, 32, 64}, {false, 0, 31, 32}, {false, 40, 64, 128}, {false, 40, 10, 64},
      {true, 0, 32, 32},  {true, 0, 3, 4},    {true, 40, 10, 64},
  };
  // Without the pool, an empty list asking for 32 gets 64 and one asking for 31 gets 32. With the
  // pool, 32 gives exactly 32 and 3 gives 4. With 40 items a request for 10 ends at 64 either way.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pooled << " " << c.start_count << " " << c.request);
    // Must be set before the first Add, which is where the list gets its storage.
    BetterList<int>::UsePool = c.pooled;
    BetterList<int> l;
    for (int i = 0; i < c.start_count; ++i) l.Add(i);
    l.AllocateMoreWithSize(c.request);
    EXPECT_EQ(Capacity(l), c.want);
    for (int i = 0; i < c.start_count; ++i) ASSERT_EQ(l[i], i);
  }
  EXPECT_EQ(BetterList<int>::GetMinSize(0), 2);
  EXPECT_EQ(BetterList<int>::GetMinSize(33), 64);
}

TEST_F(BetterListTest, SortIsAscendingAndStable) {
  BetterList<std::pair<int, char>> l;
  for (auto p : {std::pair{3, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}, {0, 'f'}}) l.Add(p);
  // The sign of the result gives the order, and equal keys keep their insertion order: b before d
  // for 1, a before e for 3.
  l.Sort([](const auto& a, const auto& b) { return a.first - b.first; });
  std::string order;
  for (int i = 0; i < l.size; ++i) order += l[i].second;
  EXPECT_EQ(order, "fbdcae");

  BetterList<int> one;
  one.Add(5);
  one.Sort([](int, int) -> int {
    ADD_FAILURE() << "nothing to compare";
    return 0;
  });
}

TEST_F(BetterListTest, EnumeratorRereadsTheCount) {
  BetterList<int> l;
  for (int v : {1, 2, 3, 4}) l.Add(v);
  std::vector<int> seen;
  for (int v : l.GetEnumerator()) {
    seen.push_back(v);
    // The loop checks the current count at each step, so 3 is still visited, while 4 stays in the
    // storage unseen.
    if (v == 2) l.size = 3;
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(BetterListTest, FloatHooksFailUnlessOverridden) {
  BetterList<int> l;
  try {
    l.Add(1.0f, 2.0f);
    FAIL() << "no failure";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "function not inherit");
  }
  EXPECT_THROW(l.Add(1.0f, 2.0f, 3.0f), std::logic_error);
  int x = 1;
  l.AddRef(x);  // Does nothing in the base list.
  EXPECT_EQ(l.size, 0);
}

TEST_F(BetterListTest, PooledStorageIsReusedOldestFirstAndAgesOut) {
  float now = 0;
  BetterList<int>::realtimeSinceStartup = [&] { return now; };
  BetterList<int>::UsePool = true;

  BetterList<int> a;
  a.Add(7);  // 32 from the pool (new).
  auto first = a.buffer;
  a.Release();
  now = 10;
  BetterList<int> b;
  // The storage that went back at 0 s comes out again at 10 s, and 8 overwrites the 7; that 8 is
  // what c finds later.
  b.Add(8);
  b.Release();
  // b reused the record that a returned.
  ASSERT_EQ(BetterList<int>::sPool[32].emptyList.size(), 1u);
  EXPECT_EQ(b.buffer, nullptr);
  BetterList<int> c;
  c.AllocateMore();
  EXPECT_EQ(c.buffer, first);
  EXPECT_EQ((*c.buffer)[0], 8);  // Pooled arrays keep their stale elements.
  c.Destroy();
  EXPECT_EQ(c.buffer, nullptr);
  EXPECT_EQ(c.size, 0);

  // One record per length per ageing step, and only one older than timeOut.
  now = 100;
  BetterList<int> d;
  d.AllocateMore();
  d.Release();
  ASSERT_EQ(BetterList<int>::sPool[32].emptyList.size(), 1u);
  BetterList<int>::Push(nullptr);
  now = 120;
  // d gave its storage back at 100 s. At 120 s the record is 20 s old and stays; at 131 s it is 31
  // s old and goes.
  BetterList<int>::Update();
  EXPECT_EQ(BetterList<int>::sPool[32].emptyList.size(), 1u);
  now = 131;
  BetterList<int>::Update();
  EXPECT_TRUE(BetterList<int>::sPool[32].emptyList.empty());
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(BetterListVector2, ComponentAppendsAndRanges) {
  BetterListVector2 l;
  l.Add(1.0f, 2.0f);
  float x = 3, y = 4;
  l.AddRef(x, y);
  host::Vector2 v(5, 6);
  l.AddRef(v);
  BetterList<host::Vector2>& base = l;
  base.Add(7.0f, 8.0f);  // Through the base: the override runs.
  ASSERT_EQ(l.size, 4);
  EXPECT_EQ(l[0].x, 1.0f);
  EXPECT_EQ(l[3].y, 8.0f);
  EXPECT_THROW(l.Add(1.0f, 2.0f, 3.0f), std::logic_error);

  BetterListVector2 target;
  BetterListVector2 empty;
  // An empty range adds no items but still gives the list storage.
  target.AddRange(empty);
  EXPECT_EQ(target.size, 0);
  ASSERT_NE(target.buffer, nullptr);
  EXPECT_GE(target.buffer->size(), 32u);
  target.Add(host::Vector2(9, 9));
  target.AddRange(l);
  ASSERT_EQ(target.size, 5);
  EXPECT_EQ(target[1].x, 1.0f);
  EXPECT_EQ(target[4].x, 7.0f);
  // Source and target are one list, so the end of the copy must not follow the growing count: 5 +
  // 5 = 10, and item 9 repeats item 4.
  target.AddRange(target);  // Onto itself.
  EXPECT_EQ(target.size, 10);
  EXPECT_EQ(target[9].y, 8.0f);
}

TEST(BetterListColor32, AppendsByReferenceAndRange) {
  BetterListColor32 l;
  host::Color32 c(1, 2, 3, 4);
  l.AddRef(c);
  BetterListColor32 more;
  for (int i = 0; i < 40; ++i) more.Add(host::Color32(static_cast<uint8_t>(i), 0, 0, 255));
  l.AddRange(more);
  ASSERT_EQ(l.size, 41);
  EXPECT_EQ(l[0].a, 4);
  EXPECT_EQ(l[40].r, 39);
  // 1 + 40 = 41 items do not fit into 32 slots, so the storage doubles once.
  EXPECT_EQ(l.buffer->size(), 64u);
}

}  // namespace
}  // namespace orv
