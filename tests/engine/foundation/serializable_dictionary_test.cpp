/*
 * Covers three small foundation helpers: a dictionary that is saved as parallel key and value
 * lists, a singleton holder and a tuple with public items. The dictionary tests follow its cycle,
 * from entries to lists before saving and from lists back to entries after loading.
 */
#include "engine/foundation/serializable_dictionary.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/singleton.h"
#include "engine/foundation/tuple.h"
#include "tests/engine/foundation/log_capture.h"

namespace orv {
namespace {

using Dict = SerializableDictionary<std::string, int>;

TEST(SerializableDictionary, SerialisesToParallelLists) {
  Dict d;
  ASSERT_TRUE(d._keys && d._values);
  d["a"] = 1;
  d["b"] = 2;
  d.OnBeforeSerialize();
  EXPECT_EQ(*d._keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*d._values, (std::vector<int>{1, 2}));
}

TEST(SerializableDictionary, RebuildsFromTheShorterListAndDropsTheLists) {
  Dict d;
  d._keys = std::vector<std::string>{"x", "y", "z"};
  d._values = std::vector<int>{7, 8};
  // An entry from before the load; the size of 2 below shows that the rebuild clears it first. The
  // key z has no value and is dropped.
  d["stale"] = 0;
  EXPECT_TRUE(d.OnAfterDeserialize());
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d.at("y"), 8);
  EXPECT_FALSE(d._keys);
  EXPECT_FALSE(d._values);
  // Serialising again makes the lists anew.
  d.OnBeforeSerialize();
  EXPECT_EQ(d._keys->size(), 2u);
  d.ClearEx();
  EXPECT_TRUE(d.empty());
  // ClearEx empties the lists but leaves them in place, unlike a successful rebuild, which removes
  // them.
  EXPECT_TRUE(d._keys->empty());
}

TEST(SerializableDictionary, DuplicateKeyStopsTheRebuildAndKeepsTheLists) {
  test::LogCapture log;
  Dict d;
  // The second a stops the rebuild: a and b are already in, a keeps 1 instead of taking 3, and c
  // is not reached.
  d._keys = std::vector<std::string>{"a", "b", "a", "c"};
  d._values = std::vector<int>{1, 2, 3, 4};
  EXPECT_FALSE(d.OnAfterDeserialize());
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d.at("a"), 1);
  EXPECT_EQ(d._keys->size(), 4u);
  EXPECT_TRUE(log.Contains("SerializableDictionary"));
}

struct Counter {
  Counter() { ++made; }
  static inline int made = 0;
};

TEST(Singleton, CreatesOnFirstUseAndStartsFreshAfterDestroy) {
  // The instance is static, so any left by earlier code is removed first.
  Singleton<Counter>::DestroyInstance();
  Singleton<Counter>::DestroyInstance();  // Nothing to destroy: nothing happens.
  EXPECT_EQ(Singleton<Counter>::GetInstance(0), nullptr);
  const int before = Counter::made;
  // Passing 0 asks for the instance without creating it, which is why the count of constructions
  // stays put.
  EXPECT_EQ(Singleton<Counter>::GetInstance(0), nullptr);
  Counter* a = Singleton<Counter>::GetInstance();
  EXPECT_EQ(&Singleton<Counter>::Instance(), a);
  Singleton<Counter>::CreateInstance();
  EXPECT_EQ(Singleton<Counter>::GetInstance(0), a);
  EXPECT_EQ(Singleton<Counter>::GetInstance(1), nullptr);
  EXPECT_EQ(Counter::made, before + 1);
  auto held = Singleton<Counter>::SharedInstance();
  Singleton<Counter>::DestroyInstance();
  EXPECT_EQ(Singleton<Counter>::GetInstance(0), nullptr);
  // The holder gave up its reference, but held still owns the object.
  EXPECT_EQ(held.get(), a);  // References held elsewhere stay valid.
  EXPECT_NE(Singleton<Counter>::GetInstance(), nullptr);
  EXPECT_EQ(Counter::made, before + 2);
  Singleton<Counter>::DestroyInstance();
}

TEST(Tuple, DefaultsAndSharing) {
  // No member initialisers, so the zeros below must come from the tuple initialising its items.
  struct Rec {
    int x;
    float y;
  };
  Tuple<std::shared_ptr<int>, int, Rec> t;
  EXPECT_EQ(t.Item1, nullptr);
  EXPECT_EQ(t.Item2, 0);
  EXPECT_EQ(t.Item3.x, 0);
  EXPECT_EQ(t.Item3.y, 0.0f);

  std::vector<std::shared_ptr<Tuple<std::string, std::string>>> list;
  auto pair = std::make_shared<Tuple<std::string, std::string>>("a", "b");
  list.push_back(pair);
  // The list shares the tuple by pointer, so the change shows through it.
  pair->Item2 = "c";
  EXPECT_EQ(list[0]->Item2, "c");
  Tuple<int, int, int, int> four(1, 2, 3, 4);
  EXPECT_EQ(four.Item4, 4);
}

}  // namespace
}  // namespace orv
