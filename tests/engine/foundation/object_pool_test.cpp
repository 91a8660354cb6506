#include "engine/foundation/object_pool.h"

#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/engine/foundation/log_capture.h"

namespace orv {
namespace {

struct Batch : IPooledObjSupporter {
  // A running index fixed on first request, like the loader batches.
  int GetHashCode() const { return id; }
  void Reset() override { ++resets; }
  void Dispose() { ++disposed; }
  int id = ++next;
  int resets = 0;
  static inline int next = 0;
  static inline int disposed = 0;
};

struct Plain {
  int value = 0;
};

struct Fails {
  Fails() { throw std::runtime_error("no memory today"); }
};

struct SameHash {
  int GetHashCode() const { return 7; }
};

template <typename T>
int Key(const std::shared_ptr<T>& obj) {
  return ObjectPoolKey(*obj);
}

TEST(ObjectPool, InitializeClampsAndPreCreatesOnce) {
  ObjectPool<Batch> pool;
  EXPECT_EQ(pool.PoolTypeName(), "");
  EXPECT_TRUE(pool.Initialize(0, -5));
  EXPECT_EQ(pool.ShrinkPoint(), 1);
  EXPECT_EQ(pool.TotalObjCount(), 1);
  EXPECT_EQ(pool.IdleObjCount(), 1);
  EXPECT_EQ(pool.PoolTypeName(), "Batch");
  EXPECT_FALSE(pool.Initialize(5, 10));
  EXPECT_EQ(pool.TotalObjCount(), 1);
}

TEST(ObjectPool, RentAlwaysCreatesAndGiveBackIsIdempotent) {
  ObjectPool<Batch> pool;
  pool.Initialize(2, 10);
  auto a = pool.RentObject();
  auto b = pool.RentObject();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.TotalObjCount(), 4);  // Two rented, two idle that are never handed out.
  EXPECT_EQ(pool.GetObjByKey(Key(a)), a);
  EXPECT_EQ(pool.GetObjByKey(-99), nullptr);

  pool.GiveBackObject(Key(a));
  pool.GiveBackObject(Key(a));
  pool.GiveBackObject(-99);
  EXPECT_EQ(pool.IdleObjCount(), 3);
  EXPECT_EQ(a->resets, 1);
  EXPECT_TRUE(pool.CheckIdleObjectState(Key(a)));
  EXPECT_FALSE(pool.CheckIdleObjectState(Key(b)));
  // Idle objects stay idle: renting again gives a new one.
  auto c = pool.RentObject();
  EXPECT_NE(c, a);
  EXPECT_TRUE(pool.CheckIdleObjectState(Key(a)));
}

TEST(ObjectPool, ShrinksLastGivenBackFirstDownToHalfTheShrinkPoint) {
  struct Case {
    int min, shrink, give_back;
    int idle_after, total_after;
  } cases[] = {
      // 11 idle > 10: destroy until 4 idle (below half, 5).
      {1, 10, 10, 4, 4},
      // Shrink point 1, half 0: the second idle object destroys idle ones until the total is at
      // the minimum; the next give-back leaves one idle.
      {1, 1, 2, 1, 1},
      {3, 1, 1, 3, 3},
      // The total reaches the minimum before the idle count falls below half.
      {8, 4, 1, 8, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << "/" << c.shrink << "/" << c.give_back);
    ObjectPool<Batch> pool;
    pool.Initialize(c.min, c.shrink);
    std::vector<std::shared_ptr<Batch>> rented;
    for (int i = 0; i < c.give_back; ++i) rented.push_back(pool.RentObject());
    for (auto& r : rented) pool.GiveBackObject(Key(r));
    EXPECT_EQ(pool.IdleObjCount(), c.idle_after);
    EXPECT_EQ(pool.TotalObjCount(), c.total_after);
  }
  // The most recently given back go first.
  ObjectPool<Batch> pool;
  pool.Initialize(1, 2);
  auto x = pool.RentObject();
  auto y = pool.RentObject();
  pool.GiveBackObject(Key(x));
  const int disposed = Batch::disposed;
  pool.GiveBackObject(Key(y));  // 3 idle > 2: y goes, then x, then the total is at the minimum.
  EXPECT_EQ(Batch::disposed, disposed + 2);
  EXPECT_EQ(pool.GetObjByKey(Key(y)), nullptr);
  EXPECT_EQ(pool.GetObjByKey(Key(x)), nullptr);
  EXPECT_EQ(pool.TotalObjCount(), 1);
}

TEST(ObjectPool, DisposeDestroysEverythingButStaysInitialised) {
  ObjectPool<Batch> pool;
  pool.Initialize(3, 10);
  auto a = pool.RentObject();
  const int disposed = Batch::disposed;
  pool.Dispose();
  EXPECT_EQ(Batch::disposed, disposed + 4);
  EXPECT_EQ(pool.TotalObjCount(), 0);
  EXPECT_EQ(pool.IdleObjCount(), 0);
  EXPECT_FALSE(pool.Initialize(3, 10));
  EXPECT_NE(pool.RentObject(), nullptr);
}

TEST(ObjectPool, PlainObjectsAreKeyedByAddress) {
  ObjectPool<Plain> pool;
  pool.Initialize(1, 100);
  std::set<int> keys;
  for (int i = 0; i < 50; ++i) keys.insert(Key(pool.RentObject()));
  EXPECT_EQ(keys.size(), 50u);
  EXPECT_EQ(pool.TotalObjCount(), 51);
}

TEST(ObjectPool, CreationFailuresAreLoggedAndGiveNull) {
  test::LogCapture log;
  ObjectPool<Fails> pool;
  EXPECT_TRUE(pool.Initialize(1, 1));
  EXPECT_EQ(pool.RentObject(), nullptr);
  EXPECT_EQ(pool.TotalObjCount(), 0);
  EXPECT_TRUE(log.Contains("create instance failed!!!!!, ex = no memory today"));
  EXPECT_TRUE(log.Contains("Object Type:"));
  EXPECT_TRUE(log.Contains("(Current:0 /Idle:0)"));
}

// Regression: a class whose hash code repeats made creation start again for ever.
TEST(ObjectPool, RepeatedHashCodeGivesUpInsteadOfLooping) {
  test::LogCapture log;
  ObjectPool<SameHash> pool;
  pool.Initialize(1, 10);
  EXPECT_EQ(pool.TotalObjCount(), 1);
  EXPECT_EQ(pool.RentObject(), nullptr);
  EXPECT_TRUE(log.Contains("Plinth created two same hashCode object"));
  EXPECT_EQ(pool.TotalObjCount(), 1);
}

}  // namespace
}  // namespace orv
