/*
 * Checks the pools that keep finished alpha and position tweens for reuse. Tweens go in through
 * RecoveryTween, and a trim, called directly or by frame number, cuts an overfull pool back to
 * twenty.
 */
#include "engine/foundation/tween_alpha_and_pos_manager.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "host/tween/tween_manager.h"

namespace orv {
namespace {

namespace tw = host::tween;

class TweenAlphaAndPosManagerTest : public ::testing::Test {
 protected:
  // The tween animates nothing, as its setter discards the value. The id matters: a trimmed tween
  // loses it, which shows that it was reset.
  std::shared_ptr<tw::FloatTweener> Make(int id) {
    auto t = manager.To<float>([] { return 0.0f; }, [](const float&) {}, 1, 1);
    t->SetId(id);
    return t;
  }
  // Declared before pools, so it is destroyed after them.
  tw::TweenManager manager;
  TweenAlphaAndPosManager pools;
};

TEST_F(TweenAlphaAndPosManagerTest, TrimKeepsTheTwentyPushedFirst) {
  std::vector<tw::TweenPtr> alpha, position;
  // Five more than the pool keeps: 0 to 19 stay in order, 20 to 24 are killed.
  for (int i = 0; i < 25; ++i) {
    alpha.push_back(Make(i));
    pools.RecoveryTween(0, alpha.back());
  }
  pools.RecoveryTween(0, nullptr);  // a null entry is dropped silently
  for (int i = 0; i < 20; ++i) {
    position.push_back(Make(100 + i));
    pools.RecoveryTween(1, position.back());
  }
  pools.CheckUninstall();
  const auto& kept = pools.m_TweenerPools[TweenPoolType::Alpha];
  ASSERT_EQ(kept.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(kept[i], alpha[i]);
    EXPECT_TRUE(alpha[i]->IsActive());
  }
  for (int i = 20; i < 25; ++i) {
    EXPECT_FALSE(alpha[i]->IsActive()) << i;
    EXPECT_TRUE(alpha[i]->Id().IsNone()) << i;  // reset
  }
  EXPECT_EQ(pools.m_TweenerPools[TweenPoolType::Position].size(), 20u);  // left alone
  for (const auto& t : position) EXPECT_TRUE(t->IsActive());
}

TEST_F(TweenAlphaAndPosManagerTest, ScheduleTrimsOnFrameThousandThenEveryThousand) {
  for (int i = 0; i < 21; ++i) pools.RecoveryTween(0, Make(i));
  struct Step {
    int frame;
    bool trims;
  };
  // A trim needs 1000 frames since the last one and moves the mark to the current frame, not to a
  // round thousand. After 2005 the next is due at 3005, so 3004 is one frame short.
  const Step steps[] = {{1, false},    {999, false}, {1000, true},  {1001, false},
                        {1999, false}, {2005, true}, {3004, false}, {3005, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.frame);
    // One more tween per step keeps the pool above twenty, so a due trim has something to remove.
    pools.RecoveryTween(0, Make(s.frame));
    const size_t before = pools.m_TweenerPools[TweenPoolType::Alpha].size();
    pools.CheckUninstallSchedule(s.frame);
    const size_t after = pools.m_TweenerPools[TweenPoolType::Alpha].size();
    EXPECT_EQ(after < before, s.trims);
    if (s.trims) {
      EXPECT_EQ(pools.CurrPoolsCheckUnInstallFrame, s.frame);
    }
  }
  // Moving the mark (as Lua may) moves the schedule.
  pools.CurrPoolsCheckUnInstallFrame = 5000;
  pools.RecoveryTween(0, Make(1));
  // 5999 - 5000 is 999, so the 21st tween survives.
  pools.CheckUninstallSchedule(5999);
  EXPECT_EQ(pools.m_TweenerPools[TweenPoolType::Alpha].size(), 21u);
}

TEST_F(TweenAlphaAndPosManagerTest, UnknownPoolIsRefusedAndClearKillsNothing) {
  auto t = Make(1);
  EXPECT_THROW(pools.RecoveryTween(2, t), std::out_of_range);
  // The refusal must not drop the tween into some other pool.
  EXPECT_TRUE(pools.m_TweenerPools[TweenPoolType::Alpha].empty());
  pools.RecoveryTween(1, t);
  pools.Clear();
  EXPECT_TRUE(pools.m_TweenerPools[TweenPoolType::Position].empty());
  // Clear just lets go of the tween; it stays alive and active in the manager.
  EXPECT_TRUE(t->IsActive());
  EXPECT_EQ(pools.m_TweenerPools.size(), 2u);
}

}  // namespace
}  // namespace orv
