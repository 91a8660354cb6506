// The manager's common frame (a playing tween inside the loop of its last update) takes a short
// path; these cases check that it behaves as the full one does.

#include "host/tween/tween_manager.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orv::host::tween {
namespace {

class TweenManagerFrameTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLogHook(nullptr); }
  TweenManager manager;
};

TEST_F(TweenManagerFrameTest, LoopTypesTimeScalesAndUpdateCallbacksOnEveryFrame) {
  // Yoyo, incremental and restart loops of floats (the direct path) and of a 2D vector (through
  // ApplyAt), frame by frame against the closed form of a linear ease.
  struct Case {
    LoopType type;
    float scale;
  };
  for (const Case& c :
       {Case{LoopType::Restart, 1}, Case{LoopType::Yoyo, 0.5f}, Case{LoopType::Incremental, 2}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TweenManager m;
    float f = 0;
    Vector2 v{};
    int updates = 0;
    auto ft = m.To<float>([&] { return f; }, [&](const float& x) { f = x; }, 8, 1);
    ft->SetEase(Ease::Linear).SetLoops(-1, c.type).SetTimeScale(c.scale).OnUpdate([&] {
      ++updates;
    });
    auto vt = m.To<Vector2>([&] { return v; }, [&](const Vector2& x) { v = x; }, {8, 0}, 1);
    vt->SetEase(Ease::Linear).SetLoops(-1, c.type).SetTimeScale(c.scale);
    const float dt = 0.125f;
    for (int frame = 1; frame <= 40; ++frame) {
      m.Update(dt);
      const float full = frame * dt * c.scale;
      const int loop = static_cast<int>(std::floor(full));
      float pos = full - loop;
      if (c.type == LoopType::Yoyo && loop % 2 == 1) pos = 1 - pos;
      const float expected = c.type == LoopType::Incremental ? 8 * (loop + pos) : 8 * pos;
      EXPECT_NEAR(f, expected, 1e-4f) << "frame " << frame;
      EXPECT_NEAR(v.x, expected, 1e-4f) << "frame " << frame;
    }
    EXPECT_EQ(updates, 40);
  }
}

TEST_F(TweenManagerFrameTest, ASetterMayKillItsOwnTweenOnALaterFrame) {
  auto token = std::make_shared<int>(0);
  std::shared_ptr<FloatTweener> t;
  int calls = 0;
  t = manager.To<float>([] { return 0.0f; },
                        [&, token](const float&) {
                          if (++calls == 3) t->Kill();  // its capture goes only after it returns
                        },
                        1, 1);
  for (int i = 0; i < 5; ++i) manager.Update(0.1f);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenManagerFrameTest, ASetterThatThrowsOnALaterFrameIsLoggedAndEndsTheTween) {
  std::vector<std::string> logged;
  SetLogHook([&](LogEvent e, std::string_view d) {
    if (e == LogEvent::CallbackError) logged.emplace_back(d);
  });
  int calls = 0;
  auto t = manager.To<float>([] { return 0.0f; },
                             [&](const float&) {
                               if (++calls >= 2) throw std::runtime_error("setter");
                             },
                             1, 1);
  int killed = 0;
  t->OnKill([&] { ++killed; });
  manager.Update(0.1f);
  EXPECT_TRUE(t->IsActive());
  manager.Update(0.1f);
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(logged, std::vector<std::string>{"setter"});
  EXPECT_EQ(killed, 0);  // ended quietly, as a failing first frame is
}

TEST_F(TweenManagerFrameTest, PausedDelayedBackwardsAndTargetedTweensLeaveTheShortPath) {
  float a = 0, b = 0, c = 0, d = 0;
  auto pa = manager.To<float>([&] { return a; }, [&](const float& x) { a = x; }, 1, 1);
  auto pb = manager.To<float>([&] { return b; }, [&](const float& x) { b = x; }, 1, 1);
  auto pc = manager.To<float>([&] { return c; }, [&](const float& x) { c = x; }, 1, 1);
  auto owner = std::make_shared<int>(0);
  auto pd = manager.To<float>([&] { return d; }, [&](const float& x) { d = x; }, 1, 1);
  for (auto* t : {pa.get(), pb.get(), pc.get(), pd.get()}) t->SetEase(Ease::Linear);
  pd->SetTarget(ObjectRef(owner));
  manager.Update(0.25f);
  pa->Pause();
  pb->PlayBackwards();
  pc->Restart(true, 0.5f);  // a delay again, from the start
  owner.reset();
  manager.Update(0.125f);
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, 0.125f);
  EXPECT_FLOAT_EQ(c, 0);
  EXPECT_FALSE(pd->IsActive());
  EXPECT_FLOAT_EQ(d, 0.25f);
}

}  // namespace
}  // namespace orv::host::tween
