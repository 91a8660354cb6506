/*
 * Drives SmoothModule on a stepped clock and checks how measured frame rates become an average, a
 * smoothness level and a player quality level. Feed plays sampling intervals by advancing the
 * clock and calling OnUpdate; the tests then read the module's samples, its last average and the
 * level. A log observer collects the lines that announce a level change. Module, clock and quality
 * levels outlive a single test, so SetUp and TearDown both reset them.
 */
#include "engine/scene/smooth_module.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/q_log.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/scene/terrain_helper.h"
#include "host/loop/host.h"
#include "host/lua/binder.h"
#include "tests/support/lua_test_state.h"

namespace orv {
void BindSmoothModule(host::lua::Binder& b);

namespace {

class SmoothModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    HardWareQuality::Reset();
    SmoothModule::DestroyInstance();
    TerrainHelper::changingScenetimeDelayFlag = false;
    smooth_ = SmoothModule::GetInstance();
    // The callback captures `this`, so TearDown has to remove it before the fixture is destroyed.
    observer_ = QLog::AddObserver([this](int, std::string_view text) {
      if (text.find("SmoothLevel->ave_fps") != std::string_view::npos) changes_.emplace_back(text);
    });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    TerrainHelper::changingScenetimeDelayFlag = false;
    SmoothModule::DestroyInstance();
    HardWareQuality::Reset();
    host::Host::Reset();
  }
  // `seconds` sampling intervals of 1.01 s with `frames` steps each, the last crossing the
  // second.
  void Feed(int frames, int seconds) {
    // With 30 frames this is 29 steps of 1 ms and one of 0.981 s, 1.01 s together. The spare 0.01
    // s keeps rounding in the summed steps from leaving the clock just short of the second. Above
    // 1010 frames the last step would no longer be positive.
    for (int s = 0; s < seconds; ++s) {
      for (int f = 0; f < frames - 1; ++f) Step(0.001);
      Step(1.01 - 0.001 * (frames - 1));
    }
  }
  void Step(double seconds) {
    host::Host::steppedClock()->Advance(seconds);
    smooth_->OnUpdate();
  }
  static void StartAt(QualityLevelType first, QualityLevelType player) {
    HardWareQuality::mFirstQualityLevel = first;
    HardWareQuality::mPlayerQualityLevel = player;
  }

  SmoothModule* smooth_ = nullptr;
  std::vector<std::string> changes_;
  int observer_ = 0;
};

TEST_F(SmoothModuleTest, AveragesFifteenSecondsWithoutTheSlowest) {
  Feed(5, 1);
  Feed(30, 13);
  // Fourteen samples, 14.14 s: no average yet.
  EXPECT_EQ(smooth_->runtime_fps, 30);
  EXPECT_EQ(smooth_->m_fps_list[0], 30);
  EXPECT_EQ(smooth_->m_fps_list[13], 5);
  EXPECT_EQ(smooth_->GetLastAveFps(), 0);
  // The fifteenth sample brings the clock to 15.15 s and makes the average due. Dropping the
  // single 5 gives 14 * 30 / 14 = 30; a plain mean would be 425 / 15, about 28.
  Feed(30, 1);
  EXPECT_EQ(smooth_->m_fps_list[14], 5);
  EXPECT_EQ(smooth_->GetLastAveFps(), 30);
  EXPECT_EQ(smooth_->GetSmoothLevel(), 0);  // divides 0 and 0: above both
  EXPECT_TRUE(changes_.empty());
}

TEST_F(SmoothModuleTest, DividesPickTheLevelAndTheFirstLevelTheMove) {
  struct Case {
    QualityLevelType first;
    int fps;
    int level;
    QualityLevelType player;  // from Fantastic
  };
  using Q = QualityLevelType;
  // A rate equal to a divide belongs to the slower side: 45 is level 1 and 25 is level 2. The
  // player level moves only for some pairs: a first level of High reacts to level 1, Medium to
  // levels 1 and 2, and Low to neither.
  const Case cases[] = {
      {Q::High, 46, 0, Q::Fantastic},   {Q::High, 45, 1, Q::Medium},
      {Q::High, 26, 1, Q::Medium},      {Q::High, 25, 2, Q::Fantastic},
      {Q::Medium, 46, 0, Q::Fantastic}, {Q::Medium, 45, 1, Q::Medium},
      {Q::Medium, 25, 2, Q::Low},       {Q::Low, 25, 2, Q::Fantastic},
      {Q::Low, 45, 1, Q::Fantastic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.first) << " at " << c.fps);
    host::Host::Reset();  // times count from start-up
    SmoothModule::DestroyInstance();
    smooth_ = SmoothModule::GetInstance();
    changes_.clear();
    StartAt(c.first, Q::Fantastic);
    smooth_->SetSmoothFpsConfig(45, 25);
    Feed(c.fps, 15);
    EXPECT_EQ(smooth_->GetLastAveFps(), c.fps);
    EXPECT_EQ(smooth_->GetSmoothLevel(), c.level);
    EXPECT_EQ(HardWareQuality::GetPlayerQualityLevel(), c.player);
    if (c.level != 0) {
      ASSERT_EQ(changes_.size(), 1u);
      EXPECT_EQ(changes_[0],
                "---------SmoothLevel->ave_fps : " + std::to_string(c.fps) + " ----------");
    }
  }
}

TEST_F(SmoothModuleTest, SceneChangeSuppressesSamplesAndRestartsTheWait) {
  smooth_->SetSmoothFpsConfig(45, 25);
  StartAt(QualityLevelType::High, QualityLevelType::High);
  TerrainHelper::changingScenetimeDelayFlag = true;
  // This is 20.2 s of frames, more than an average needs, yet none of them may be counted while
  // the flag is set.
  Feed(20, 20);
  EXPECT_EQ(smooth_->runtime_fps, 0);
  EXPECT_EQ(smooth_->m_fps_list[0], 0);
  EXPECT_EQ(smooth_->fps_counter, 0);
  TerrainHelper::changingScenetimeDelayFlag = false;
  // Without the restart an average would be due at once (20 s since start-up).
  Feed(20, 14);
  EXPECT_EQ(smooth_->m_fps_list[13], 20);
  EXPECT_EQ(smooth_->GetLastAveFps(), 0);
  EXPECT_EQ(smooth_->GetSmoothLevel(), 0);
  Feed(20, 1);
  EXPECT_EQ(smooth_->GetLastAveFps(), 20);
  EXPECT_EQ(smooth_->GetSmoothLevel(), 2);
}

TEST_F(SmoothModuleTest, TheLevelFallsAndRisesThroughTheGate) {
  // With these divides a change of level also needs an average far enough from the last one acted
  // on: 43 against 46 is still held back, 41 is not.
  smooth_->SetSmoothFpsConfig(45, 25);
  StartAt(QualityLevelType::High, QualityLevelType::High);
  Feed(46, 15);
  EXPECT_EQ(smooth_->GetLastAveFps(), 46);
  // 45 would be level 1, but it is within the margin of the 46 acted on.
  Feed(45, 15);
  EXPECT_EQ(smooth_->GetLastAveFps(), 46);
  EXPECT_EQ(smooth_->GetSmoothLevel(), 0);
  // Slower seconds pull the average down: 45, 43 (within the margin), then 41.
  Feed(20, 2);
  EXPECT_EQ(smooth_->GetSmoothLevel(), 0);
  Feed(20, 1);
  EXPECT_EQ(smooth_->GetLastAveFps(), 41);
  EXPECT_EQ(smooth_->GetSmoothLevel(), 1);
  EXPECT_EQ(HardWareQuality::GetPlayerQualityLevel(), QualityLevelType::Medium);
  // No average for 15 s after the change, however fast the device runs.
  Feed(20, 12);
  Feed(50, 2);
  EXPECT_EQ(smooth_->GetLastAveFps(), 41);
  // Together with the two before, these make fifteen samples of 50, so no 20 is left in the
  // average.
  Feed(50, 13);
  EXPECT_EQ(smooth_->GetSmoothLevel(), 0);
  EXPECT_EQ(HardWareQuality::GetPlayerQualityLevel(), QualityLevelType::High);
  EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(SmoothModuleTest, LuaSetsTheDividesAndReadsTheLevel) {
  test::LuaTestState lua;
  host::lua::Binder b(lua.L());
  BindSmoothModule(b);
  StartAt(QualityLevelType::Medium, QualityLevelType::Medium);
  // The direct call counts one frame without moving the clock. Even if the first second then reads
  // 11, (11 + 13 * 10) / 14 still comes out as 10.
  lua.Run(
      "local s = SmoothModule.GetInstance() s:SetSmoothFpsConfig(45, 25) s:CaculateSmoothLevel()");
  EXPECT_EQ(smooth_->s_fps_high_medium_divide, 45);
  EXPECT_EQ(smooth_->s_fps_medium_low_divide, 25);
  EXPECT_EQ(smooth_->fps_counter, 1);
  Feed(10, 15);
  EXPECT_EQ(lua.Eval("SmoothModule.GetInstance():GetSmoothLevel()"), "2");
  EXPECT_EQ(lua.Eval("SmoothModule.GetInstance():GetLastAveFps()"), "10");
}

}  // namespace
}  // namespace orv
