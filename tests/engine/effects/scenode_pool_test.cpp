/*
 * Checks a pool that keeps idle scene objects in buckets by string key, and the quality settings
 * that time its clean-up. The fixture hands the pool a callback that collects what it releases and
 * steps a clock instead of waiting. Tests fill buckets, advance the clock, call Update and compare
 * the counts left with the objects collected. A bucket gives objects up once 180 s have passed
 * since its creation or its last take.
 */
#include "engine/effects/scenode_pool.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/effect_n_way_motion.h"
#include "engine/platform/hard_ware_quality.h"
#include "host/loop/host.h"

namespace orv {
namespace {

class ScenodePoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    // The level picks the low tier, so the defaults written to it below are the ones in force.
    // Both are static and outlive a test, hence the reset before each one.
    HardWareQuality::mPlayerQualityLevel = QualityLevelType::VeryLow;
    *HardWareQuality::mLowQuality = HardWareQualityInfo{};  // passes every 20 s, worn at 180 s
  }
  void TearDown() override { host::Host::Reset(); }

  ScenodePool MakePool(int max) {
    // The callback captures the fixture, so a pool must not outlive it; the tests keep their pools
    // in locals.
    return ScenodePool([this](const auto& obj) { released_.push_back(obj); }, max);
  }
  static std::shared_ptr<host::SceneObject> Obj() { return host::SceneObject::Create("o"); }
  void Fill(ScenodePool& pool, const std::string& key, int n) {
    // ASSERT_TRUE in a helper leaves only the helper: after a refused object the test itself runs
    // on with too small a bucket.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(pool.AddCache(key, Obj()));
  }
  static void Advance(double seconds) { host::Host::steppedClock()->Advance(seconds); }

  std::vector<std::shared_ptr<host::SceneObject>> released_;
};

TEST_F(ScenodePoolTest, RefusesTheSameObjectTwiceUnderOneKey) {
  auto pool = MakePool(60);
  auto obj = Obj();
  EXPECT_TRUE(pool.AddCache("a", obj));
  EXPECT_FALSE(pool.AddCache("a", obj));
  EXPECT_TRUE(pool.AddCache("b", obj));
  EXPECT_FALSE(pool.AddCache("", Obj()));
  EXPECT_FALSE(pool.AddCache("a", nullptr));
  // The duplicate check works per key, so the same object counts once under "a" and once under
  // "b"; the three refused calls add nothing.
  EXPECT_EQ(pool.GetAllCacheCount(), 2);
}

TEST_F(ScenodePoolTest, ThinsEveryKeyByAThirdAtTheMaximumAndStillAdds) {
  auto pool = MakePool(5);
  Fill(pool, "three", 3);
  Fill(pool, "two", 2);
  auto extra = Obj();
  // The pool holds 3 + 2 = 5, its maximum, so this call thins first and stores afterwards. Storing
  // first would make the second key 3 / 3 = 1 as well.
  ASSERT_TRUE(pool.AddCache("two", extra));
  // 3 / 3 = 1 from the first key, 2 / 3 = 0 from the second.
  EXPECT_EQ(released_.size(), 1u);
  EXPECT_EQ(pool.GetCacheCountByKey("three"), 2);
  EXPECT_EQ(pool.GetCacheCountByKey("two"), 3);
}

TEST_F(ScenodePoolTest, TakesTheOldestAndSkipsObjectsDestroyedWhileIdle) {
  auto pool = MakePool(60);
  auto first = Obj();
  auto second = Obj();
  pool.AddCache("k", first);
  pool.AddCache("k", second);
  // The bucket keeps its entry for the destroyed object. The next take uses that entry up and
  // answers null, so null does not prove that the bucket is empty.
  host::Object::DestroyImmediate(first);
  EXPECT_EQ(pool.TryHitCache("k", 0), nullptr);  // taken out, but dead
  EXPECT_EQ(pool.TryHitCache("k", 0), second);
  EXPECT_EQ(pool.TryHitCache("k", 0), nullptr);
  EXPECT_EQ(pool.TryHitCache("missing", 0), nullptr);
  // An emptied key keeps its bucket until a pass finds it idle.
  EXPECT_TRUE(pool.IsContainCacheInfo("k"));
}

TEST_F(ScenodePoolTest, AnIdleKeyReleasesAtItsOwnSpeedPerPass) {
  struct Case {
    int idle;
    int releasedByOnePass;
  };
  // Below 5 idle objects the speed is 1, from there on (idle - 3) / 2 with a ceiling of 4: 7 gives
  // 2, 11 gives 4, and 30 would give 13 but is held at 4.
  for (const Case& c : {Case{4, 1}, Case{5, 1}, Case{7, 2}, Case{11, 4}, Case{30, 4}}) {
    SCOPED_TRACE(c.idle);
    // SetUp runs once per test, not per case, so the clock and the collected objects start afresh
    // here.
    host::Host::Reset();
    released_.clear();
    auto pool = MakePool(60);
    Fill(pool, "k", c.idle);
    Advance(180);
    pool.Update();
    EXPECT_EQ(static_cast<int>(released_.size()), c.releasedByOnePass);
  }
}

TEST_F(ScenodePoolTest, APassStopsAtTheCapAndTheNextCallGoesOn) {
  auto pool = MakePool(60);
  Fill(pool, "big", 11);
  Fill(pool, "small", 3);
  Advance(180);
  pool.Update();  // big gives 4: the cap is reached before small
  EXPECT_EQ(pool.GetCacheCountByKey("big"), 7);
  EXPECT_EQ(pool.GetCacheCountByKey("small"), 3);
  pool.Update();  // at once, without waiting for the frequency: big 2, small 1
  EXPECT_EQ(pool.GetCacheCountByKey("big"), 5);
  EXPECT_EQ(pool.GetCacheCountByKey("small"), 2);
  pool.Update();  // that pass ended below the cap: the next waits 20 s
  EXPECT_EQ(pool.GetCacheCountByKey("big"), 5);
  Advance(20);
  pool.Update();
  EXPECT_EQ(pool.GetCacheCountByKey("big"), 4);
}

TEST_F(ScenodePoolTest, OnlyTakesKeepAKeyAlive) {
  auto pool = MakePool(60);
  Fill(pool, "added", 2);
  Fill(pool, "taken", 3);
  Advance(100);
  // This add at 100 s does not renew the key, so at 180 s it gives up one of its 3 objects. The
  // take in the next line does restart the idle time of "taken".
  Fill(pool, "added", 1);
  ASSERT_NE(pool.TryHitCache("taken", 0), nullptr);
  Advance(80);  // "added" idle since its creation 180 s ago, "taken" only 80 s
  pool.Update();
  EXPECT_EQ(pool.GetCacheCountByKey("added"), 2);
  EXPECT_EQ(pool.GetCacheCountByKey("taken"), 2);
  // A key that a pass empties is gone.
  pool.TryHitCache("taken", 0);
  pool.TryHitCache("taken", 0);
  Advance(400);
  pool.Update();
  EXPECT_FALSE(pool.IsContainCacheInfo("taken"));
  EXPECT_EQ(pool.GetPoolKeyList(), std::vector<std::string>{"added"});
}

TEST_F(ScenodePoolTest, ClearingAKeyOrAllReleasesTheirObjects) {
  auto pool = MakePool(60);
  Fill(pool, "a", 2);
  Fill(pool, "b", 3);
  pool.ClearCacheByKey("a");
  pool.ClearCacheByKey("none");
  EXPECT_EQ(released_.size(), 2u);
  EXPECT_FALSE(pool.IsContainCacheInfo("a"));
  pool.ClearAllCache();
  EXPECT_EQ(released_.size(), 5u);
  EXPECT_TRUE(pool.GetPoolKeyList().empty());
  EXPECT_EQ(pool.GetAllCacheCount(), 0);
}

TEST_F(ScenodePoolTest, StoredShrinkSpeedsComeFromTheLiveCount) {
  struct Case {
    int idle;
    int live;
    int releasedByOnePass;  // -1: the bucket's own speed (no stored one)
  };
  // The stored speed is idle / live, at least 1: 9 / 2 = 4 where the bucket's own speed would be
  // 3, and 2 / 5 = 0 is raised to 1. With 0 live, 6 idle objects fall back to (6 - 3) / 2 = 1.
  for (const Case& c :
       {Case{9, 2, 4}, Case{3, 2, 1}, Case{2, 5, 1}, Case{12, 3, 4}, Case{6, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.idle << "/" << c.live);
    host::Host::Reset();
    released_.clear();
    auto pool = MakePool(60);
    Fill(pool, "k", c.idle);
    pool.CalShrinkSpeed("k", c.live);
    pool.CalShrinkSpeed("missing", 1);  // no bucket: nothing stored
    Advance(180);
    pool.Update();
    const int own = c.idle < 5 ? 1 : std::min((c.idle - 3) / 2, 4);
    EXPECT_EQ(static_cast<int>(released_.size()),
              c.releasedByOnePass < 0 ? own : c.releasedByOnePass);
  }
}

TEST_F(ScenodePoolTest, TwoKeysAtSpeedThreeStopThePassAtSix) {
  auto pool = MakePool(60);
  Fill(pool, "a", 6);
  Fill(pool, "b", 6);
  Fill(pool, "c", 6);
  for (const char* key : {"a", "b", "c"}) pool.CalShrinkSpeed(key, 2);  // 6 / 2 = 3
  Advance(180);
  pool.Update();  // 3 + 3 = 6 >= 4: stops before c
  EXPECT_EQ(pool.GetCacheCountByKey("a"), 3);
  EXPECT_EQ(pool.GetCacheCountByKey("b"), 3);
  EXPECT_EQ(pool.GetCacheCountByKey("c"), 6);
  pool.Update();  // the next call goes on at once
  // The pass starts over at the first key and the stored speed of 3 still holds, so "a" and "b"
  // use up the cap again and "c" keeps waiting.
  EXPECT_EQ(pool.GetCacheCountByKey("a"), 0);
  EXPECT_EQ(pool.GetCacheCountByKey("c"), 6);
}

TEST_F(ScenodePoolTest, ARepeatCountTakesOnlyCopiesWithThatManyWays) {
  auto pool = MakePool(60);
  auto way = [](int n) {
    auto obj = Obj();
    if (n > 0) obj->AddComponent<EffectNWayMotion>()->DirectionWay = n;
    return obj;
  };
  auto none = way(0);
  auto three = way(3);
  auto two = way(2);
  for (const auto& o : {none, three, two}) pool.AddCache("k", o);
  // The search passes over the object without the component and the one with 3 ways, and takes the
  // match from the end of the bucket.
  EXPECT_EQ(pool.TryHitCache("k", 2), two);
  EXPECT_EQ(pool.TryHitCache("k", 2), nullptr);
  EXPECT_EQ(pool.GetCacheCountByKey("k"), 2);
  EXPECT_EQ(pool.TryHitCache("k", 0), none);  // any, oldest first
}

TEST(HardWareQuality, TheLevelPicksTheTierAtEveryCall) {
  struct Case {
    QualityLevelType level;
    std::shared_ptr<HardWareQualityInfo>* tier;
  };
  const Case cases[] = {{QualityLevelType::VeryLow, &HardWareQuality::mLowQuality},
                        {QualityLevelType::Low, &HardWareQuality::mLowQuality},
                        {QualityLevelType::Medium, &HardWareQuality::mMediumQuality},
                        {QualityLevelType::High, &HardWareQuality::mHighQuality},
                        {QualityLevelType::Fantastic, &HardWareQuality::mHighQuality}};
  for (const Case& c : cases) {
    HardWareQuality::mPlayerQualityLevel = c.level;
    // Compares addresses, so two tiers with equal values would still be told apart.
    EXPECT_EQ(&HardWareQuality::GetQualityInfo(), c.tier->get());
  }
  HardWareQuality::mPlayerQualityLevel = QualityLevelType::VeryLow;
  EXPECT_FLOAT_EQ(HardWareQuality::GetQualityInfo().mUpdateFrequency, 20);
  EXPECT_FLOAT_EQ(HardWareQuality::GetQualityInfo().mWornTime, 180);
}

}  // namespace
}  // namespace orv
