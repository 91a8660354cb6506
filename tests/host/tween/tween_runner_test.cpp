/*
 * Checks that tweens on the default manager advance with the host's frames through one hidden
 * runner component, while tweens on a manager built by the test do not. The default manager and
 * the host are shared state, so the fixture clears both before and after each test. A test then
 * creates a tween, looks up the runner and moves time on with Host::Frame.
 */
#include "host/tween/tween_runner.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween_manager.h"

namespace orv::host::tween {
namespace {

class TweenRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TweenManager::Default().Clear();
    Host::Reset();
  }
  void TearDown() override {
    TweenManager::Default().Clear();
    Host::Reset();
  }
};

TEST_F(TweenRunnerTest, TheFrameLoopAdvancesTheDefaultManager) {
  float value = 0;
  TweenManager::Default()
      .To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1, 1)
      ->SetEase(Ease::Linear);
  auto runner = TweenRunner::Current();
  ASSERT_TRUE(runner);
  EXPECT_TRUE(HasFlag(runner->gameObject()->hideFlags(), HideFlags::HideAndDontSave));
  EXPECT_TRUE(runner->gameObject()->keptAcrossScenes());
  Host::Frame(0.25);
  Host::Frame(0.25);
  EXPECT_FLOAT_EQ(value, 0.5f);
  // The scaled frame time drives it.
  Time::SetTimeScale(2);
  // At scale 2 a frame of 0.25 s counts as 0.5 s, which takes the value from 0.5 to its end at 1.
  Host::Frame(0.25);
  EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenRunnerTest, ComesBackAfterTheHostDestroyedIt) {
  float value = 0;
  auto& m = TweenManager::Default();
  m.To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1, 1);
  auto first = TweenRunner::Current();
  ASSERT_TRUE(first);
  Host::Reset();
  EXPECT_FALSE(TweenRunner::Current());
  // The reset removed the runner, so the manager is emptied too; the next To call on it is what
  // brings a new runner.
  m.Clear();
  m.To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1, 1)
      ->SetEase(Ease::Linear);
  auto second = TweenRunner::Current();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  Host::Frame(0.5);
  EXPECT_FLOAT_EQ(value, 0.5f);
  // Only one runner: a second tween does not add another.
  m.To<float>([] { return 0.0f; }, [](const float&) {}, 1, 1);
  EXPECT_EQ(TweenRunner::Current(), second);
}

TEST_F(TweenRunnerTest, OwnManagersAreNotRunByTheLoop) {
  TweenManager own;
  float value = 0;
  own.To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1, 1);
  EXPECT_FALSE(TweenRunner::Current());
  Host::Frame(0.5);
  EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace orv::host::tween
