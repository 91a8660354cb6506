/*
 * Checks that pooled containers come back as the same emptied object, and that property setters
 * report whether they changed anything. Get takes an idle object or makes one, and Release returns
 * it for the next Get. Count follows the objects created, so it stays at 1 while a single list is
 * reused.
 */
#include "engine/foundation/list_pool.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/property_utility.h"
#include "tests/engine/foundation/log_capture.h"

namespace orv::Engine::Utils {
namespace {

struct Tag {};  // A fresh element type per test keeps the static pools apart.

TEST(ListPool, ReusesTheSameListEmptied) {
  using Pool = ListPool<std::pair<Tag, int>>;
  auto l = Pool::Get();
  EXPECT_TRUE(l->empty());
  EXPECT_EQ(Pool::Pool().Count(), 1);
  l->resize(3);
  Pool::Release(l);
  auto again = Pool::Get();
  EXPECT_EQ(again, l);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(Pool::Pool().Count(), 1);
  Pool::Release(nullptr);
}

TEST(ListPool, DoubleReleaseOnTopIsLoggedOnce) {
  test::LogCapture log;
  using Pool = ListPool<std::pair<Tag, char>>;
  auto l = Pool::Get();
  Pool::Release(l);
  // The repeated release is logged and must not store the list twice, or the two Get calls below
  // would hand out one list to two owners.
  Pool::Release(l);
  EXPECT_EQ(log.Count("Internal error. Trying to destroy object that is already released to pool."),
            1);
  auto a = Pool::Get();
  auto b = Pool::Get();
  EXPECT_NE(a, b);
}

TEST(DictionarysPool, ReleasedDictionariesComeBackCleared) {
  using Pool = DictionarysPool<std::string, std::pair<Tag, int>>;
  auto d = Pool::Get();
  (*d)["a"] = {};
  Pool::Release(d);
  auto again = Pool::Get();
  EXPECT_EQ(again, d);
  EXPECT_TRUE(again->empty());
  // A null dictionary must be tolerated.
  Pool::Clear(nullptr);
}

TEST(ObjectPoolActions, GetAndReleaseActionsRun) {
  int got = 0, released = 0;
  ObjectPool<int> pool([&](int&) { ++got; },
                       [&](int& v) {
                         ++released;
                         v = 0;
                       });
  auto a = pool.Get();
  *a = 5;
  pool.Release(a);
  // The caller still holds the pointer, so it sees the release action turn 5 into 0 in the shared
  // object.
  EXPECT_EQ(*a, 0);
  pool.Get();
  // The get action runs for the new object and again for the reused one, while only one object was
  // ever created.
  EXPECT_EQ(got, 2);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(pool.Count(), 1);
}

struct Color {
  float r, g, b, a;
};

TEST(PropertyUtility, SettersReportChanges) {
  Color c{1, 2, 3, 4};
  EXPECT_FALSE(PropertyUtility::SetColor(c, Color{1, 2, 3, 4}));
  // Only the alpha differs, so all four channels have to be compared.
  EXPECT_TRUE(PropertyUtility::SetColor(c, Color{1, 2, 3, 5}));
  EXPECT_EQ(c.a, 5);

  std::shared_ptr<std::string> cur;
  EXPECT_FALSE(PropertyUtility::SetClass(cur, std::shared_ptr<std::string>()));
  auto v = std::make_shared<std::string>("x");
  EXPECT_TRUE(PropertyUtility::SetClass(cur, v));
  // A different pointer with equal text counts as no change: the comparison is by value.
  EXPECT_FALSE(PropertyUtility::SetClass(cur, std::make_shared<std::string>("x")));
  EXPECT_TRUE(PropertyUtility::SetClass(cur, std::shared_ptr<std::string>()));
  EXPECT_EQ(cur, nullptr);
}

}  // namespace
}  // namespace orv::Engine::Utils
