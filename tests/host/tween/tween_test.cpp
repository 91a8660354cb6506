/*
 * Drives tweens by hand on a manager owned by the fixture, so that each expected value follows
 * from the sum of the time steps passed to Update. FloatTo makes a tween that writes the fixture's
 * value, Record turns its callbacks into an event list, and Step runs equal frames. The tests then
 * compare values, events, handle state and the counts returned by the controls. Most steps are
 * quarters or halves of a second, which floats hold exactly, so loop and delay borders are hit
 * without rounding drift.
 */
#include "host/tween/tween.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/tween/tween_manager.h"

namespace orv::host::tween {
namespace {

// A manager of its own per test, a float the tweens write and an event log.
class TweenTest : public ::testing::Test {
 protected:
  // The log hook is global and some tests install lambdas that capture their locals by reference;
  // left in place, it would refer to dead variables once the test body has returned.
  void TearDown() override { SetLogHook(nullptr); }

  // The tween starts from whatever value holds when the getter is read, unless a test fixes the
  // start with SetFrom.
  std::shared_ptr<FloatTweener> FloatTo(float end, float duration) {
    return manager.To<float>([this] { return value; }, [this](const float& v) { value = v; }, end,
                             duration);
  }
  void Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) manager.Update(dt);
  }
  // Each callback appends one word, so the list shows both which events fired and in what order
  // across a whole test.
  void Record(Tween& t) {
    t.OnStart([this] { events.push_back("start"); })
        .OnPlay([this] { events.push_back("play"); })
        .OnPause([this] { events.push_back("pause"); })
        .OnRewind([this] { events.push_back("rewind"); })
        .OnStepComplete([this] { events.push_back("step"); })
        .OnUpdate([this] { events.push_back("update"); })
        .OnComplete([this] { events.push_back("complete"); })
        .OnKill([this] { events.push_back("kill"); });
  }

  TweenManager manager;
  float value = 0;
  std::vector<std::string> events;
};

TEST_F(TweenTest, LoopTimelinesWithDelayOnTheSteppedClock) {
  struct Case {
    const char* name;
    LoopType type;
    int loops;
    std::vector<float> expected;  // after each 0.25 s frame
  };
  // 0 -> 1 over 1 s, linear, delay 0.5 s; the value is first written when the delay has run.
  const Case cases[] = {
      {"restart", LoopType::Restart, 2, {-1, 0, 0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1, 1}},
      {"yoyo", LoopType::Yoyo, 2, {-1, 0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0}},
      {"incremental",
       LoopType::Incremental,
       2,
       {-1, 0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 2}},
      {"yoyo 3", LoopType::Yoyo, 3, {-1, 0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f}},
  };
  // At a loop border the value already belongs to the next loop: 1 s after the delay, Restart
  // shows 0, while Yoyo and Incremental show 1. Two loops end at frame 10 (0.5 s delay plus 2 s),
  // and frame 11 checks that the value then holds. With three loops, frame 11 is 0.25 s into the
  // third.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value -1 lies outside the tween's range, so a write during the delay would show. It also
    // makes SetFrom(0) necessary, as the getter would return -1.
    value = -1;
    auto t = FloatTo(1, 1);
    t->SetFrom(0);
    t->SetEase(Ease::Linear).SetLoops(c.loops, c.type).SetDelay(0.5f);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      manager.Update(0.25f);
      EXPECT_FLOAT_EQ(value, c.expected[i]) << "frame " << i + 1;
    }
    manager.Clear();
  }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  auto t = FloatTo(1, 1);
  t->SetEase(Ease::Linear).SetLoops(-1);
  Record(*t);
  // 41 frames of 0.25 s make 10.25 s: ten full loops and a quarter of the eleventh. Without an end
  // to jump to, Complete is refused.
  Step(41, 0.25f);
  EXPECT_TRUE(t->IsActive());
  EXPECT_EQ(t->CompletedLoops(), 10);
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_FALSE(t->Complete());
  EXPECT_EQ(std::count(events.begin(), events.end(), "step"), 10);
}

TEST_F(TweenTest, CallbackOrder) {
  auto t = FloatTo(1, 1);
  t->SetLoops(2);
  Record(*t);
  Step(4, 0.5f);
  // Two loops of 1 s in frames of 0.5 s give two updates per loop. In the frame that ends a loop,
  // update fires before step; the last frame adds complete, then kill, because auto-kill is on by
  // default.
  const std::vector<std::string> expected = {"start",  "play",   "update", "update",   "step",
                                             "update", "update", "step",   "complete", "kill"};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(t->IsActive());

  events.clear();
  auto u = FloatTo(1, 1);
  Record(*u);
  manager.Update(0.25f);
  EXPECT_TRUE(u->Pause());
  EXPECT_FALSE(u->Pause());  // already paused: nothing changes, nothing fires
  EXPECT_TRUE(u->Play());
  EXPECT_TRUE(u->Rewind());
  EXPECT_TRUE(u->Kill());
  // Resuming fires play again but not start, and rewinding a playing tween reports rewind without
  // a pause.
  const std::vector<std::string> controls = {"start", "play",   "update", "pause",
                                             "play",  "rewind", "kill"};
  EXPECT_EQ(events, controls);
}

TEST_F(TweenTest, AutoKillOffKeepsTheCompletedTweenPaused) {
  auto t = FloatTo(1, 1);
  t->SetAutoKill(false);
  // Five frames add up to 1.25 s, yet the position stops at 1 s. That is why two frames backwards
  // land on 0.5 s and not on 0.75 s. The default ease then gives 0.5 * (2 - 0.5) = 0.75.
  Step(5, 0.25f);
  EXPECT_TRUE(t->IsActive());
  EXPECT_TRUE(t->IsComplete());
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_TRUE(t->PlayBackwards());
  Step(2, 0.25f);
  EXPECT_FLOAT_EQ(value, 0.75f);  // back at half time: OutQuad(0.5)
  EXPECT_EQ(manager.Count(), 1);
}

TEST_F(TweenTest, ControlsCountTheTweensTheyChange) {
  // The owner must outlive the whole test, since a tween whose target is gone ends by itself and
  // would upset the counts. The same object serves as an id on one tween and as the target of
  // another, and each selector must find only its own.
  auto owner = std::make_shared<int>(7);
  const ObjectRef object(owner);
  for (int i = 0; i < 3; ++i) FloatTo(1, 1)->SetId(1);
  FloatTo(1, 1)->SetId("name");
  FloatTo(1, 1)->SetId(object);
  FloatTo(1, 1)->SetTarget(object);
  FloatTo(1, 1);  // no id

  EXPECT_EQ(manager.Pause(Selector::ById(1)), 3);
  EXPECT_EQ(manager.Pause(Selector::ById(1)), 0);  // already paused
  EXPECT_EQ(manager.Pause(Selector::ById(2)), 0);
  EXPECT_EQ(manager.Pause(Selector::ById("name")), 1);
  EXPECT_EQ(manager.Pause(Selector::ById(object)), 1);
  EXPECT_EQ(manager.Pause(Selector::ById(TweenId())), 0);  // "no id" names nothing
  EXPECT_EQ(manager.Pause(Selector::ByTarget(owner.get())), 1);
  EXPECT_EQ(manager.Pause(Selector::All()), 1);  // only the last one was still playing
  // Everything is paused at this point, so all seven tweens change: three with id 1, one named,
  // one with the object as id, one with it as target and one without an id.
  EXPECT_EQ(manager.Play(Selector::All()), 7);
  EXPECT_EQ(manager.Flip(Selector::ByTarget(owner.get())), 1);
  EXPECT_EQ(manager.Goto(Selector::ById(1), 0.5f, true), 3);
  EXPECT_EQ(manager.Complete(Selector::ById("name")), 1);  // and auto-killed
  EXPECT_EQ(manager.Kill(Selector::ById(1)), 3);
  EXPECT_EQ(manager.Kill(Selector::ById(1)), 0);
  // Seven less the completed one and the three just killed leaves three.
  EXPECT_EQ(manager.Kill(Selector::All()), 3);
  EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, AGoneTargetEndsItsTweenQuietly) {
  auto owner = std::make_shared<int>(1);
  auto token = std::make_shared<int>(0);
  auto t = FloatTo(1, 1);
  t->SetTarget(ObjectRef(owner));
  t->OnKill([token, this] { events.push_back("kill"); });
  manager.Update(0.25f);
  // Dropping the last owner makes the target expire, as the tween's reference does not keep it
  // alive. The next Update notices this and removes the tween without calling OnKill.
  owner.reset();
  manager.Update(0.25f);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(token.use_count(), 1);  // the callback's capture went with the tween
  EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, KillingReleasesEverythingTheTweenCaptured) {
  auto token = std::make_shared<int>(0);
  auto t = manager.To<float>([token] { return 0.0f; }, [token](const float&) {}, 1, 1);
  t->OnUpdate([token] {}).OnComplete([token] {}).OnWaypointChange([token](int) {});
  // One reference is the local token; the getter, the setter and the three callbacks hold the
  // other five. After Kill only the local is left, although the handle t still exists.
  EXPECT_EQ(token.use_count(), 6);
  t->Kill();
  EXPECT_EQ(token.use_count(), 1);
  // The dead handle refuses controls with a warning.
  std::vector<LogEvent> logged;
  SetLogHook([&](LogEvent e, std::string_view) { logged.push_back(e); });
  EXPECT_FALSE(t->Play());
  EXPECT_EQ(logged, std::vector<LogEvent>{LogEvent::InvalidTween});
}

TEST_F(TweenTest, ACallbackThatThrowsIsLoggedAndTheTweenGoesOn) {
  std::vector<std::string> logged;
  // The hook keeps only callback errors, with the exception's message as the detail. Two frames
  // must give two entries, which shows that the callback stays attached after it has thrown.
  SetLogHook([&](LogEvent e, std::string_view d) {
    if (e == LogEvent::CallbackError) logged.emplace_back(d);
  });
  auto t = FloatTo(1, 1);
  t->OnUpdate([] { throw std::runtime_error("boom"); });
  Step(2, 0.25f);
  EXPECT_EQ(logged, (std::vector<std::string>{"boom", "boom"}));
  EXPECT_TRUE(t->IsActive());
  EXPECT_GT(value, 0);
}

TEST_F(TweenTest, ACallbackMayKillItsOwnTweenOrStartAnother) {
  std::shared_ptr<FloatTweener> second;
  auto t = FloatTo(1, 1);
  auto token = std::make_shared<int>(0);
  // The tween handle is captured by reference, so the callback does not keep its own tween alive.
  // The token is captured by value, and its use count tells when the closure has been destroyed.
  t->OnUpdate([&, token] {
    t->Kill();  // destroys this very callback's capture only after it returns
    second = FloatTo(5, 1);
  });
  manager.Update(0.25f);
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(token.use_count(), 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Elapsed(), 0);  // made during the update: waits for the next one
  manager.Update(0.25f);
  EXPECT_FLOAT_EQ(second->Elapsed(), 0.25f);
}

TEST_F(TweenTest, TimeScalesMultiply) {
  auto t = FloatTo(1, 4);
  t->SetEase(Ease::Linear).SetTimeScale(2);
  manager.SetTimeScale(0.5f);
  // One second times 0.5 for the manager and 2 for the tween is 1 s of a 4 s run, hence 0.25.
  manager.Update(1);
  EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenTest, ValueKindsAndTheirOptions) {
  int i = 0;
  manager.To<int>([] { return 0; }, [&](const int& v) { i = v; }, 10, 1)->SetEase(Ease::Linear);
  std::string text = "abcd";
  manager
      .To<std::string>([] { return std::string("abcd"); }, [&](const std::string& v) { text = v; },
                       "\xC3\xA9\xC3\xA9", 1)  // two two-byte characters
      ->SetEase(Ease::Linear);
  Vector3 axis{1, 2, 3};
  auto axis_tween =
      manager.To<Vector3>([&] { return axis; }, [&](const Vector3& v) { axis = v; }, {9, 9, 9}, 1);
  axis_tween->SetAxis(kAxisY);
  axis_tween->SetEase(Ease::Linear);
  Color colour{0.1f, 0.2f, 0.3f, 1};
  auto alpha = manager.To<Color>([&] { return colour; }, [&](const Color& v) { colour = v; },
                                 {1, 1, 1, 0}, 1);
  alpha->SetAlphaOnly();
  alpha->SetEase(Ease::Linear);
  Vector2 snapped;
  auto snap = manager.To<Vector2>([] { return Vector2{}; }, [&](const Vector2& v) { snapped = v; },
                                  {10, -10}, 1);
  snap->SetSnapping();
  snap->SetEase(Ease::Linear);
  // A relative end is an offset from the start: 2 + 3 = 5. The getter returns the moving variable,
  // so the start has to be read once and not on each frame.
  float rel = 2;
  manager.To<float>([&] { return rel; }, [&](const float& v) { rel = v; }, 3, 1)
      ->SetRelative()
      .SetEase(Ease::Linear);

  // At 0.26 of a linear run the Y axis is 2 + 7 * 0.26 = 3.82, alpha is 1 - 0.26 = 0.74, and the
  // snapped vector rounds 2.6 and -2.6 to 3 and -3. Components outside the chosen axis or alpha
  // keep their values.
  manager.Update(0.26f);
  EXPECT_EQ(i, 3);  // 2.6 rounds to 3
  // Text is replaced by whole characters, not bytes, so no half of a two-byte character appears;
  // the rest of the start text stays until it is overwritten or dropped at the end. The literal is
  // split because b, c and d are hex digits and would be read as part of the escape.
  EXPECT_EQ(text,
            "\xC3\xA9"
            "bcd");
  EXPECT_EQ(axis, (Vector3{1, 3.82f, 3}));
  EXPECT_FLOAT_EQ(colour.a, 0.74f);
  EXPECT_FLOAT_EQ(colour.r, 0.1f);
  EXPECT_EQ(snapped, (Vector2{3, -3}));
  manager.Update(1);
  EXPECT_EQ(i, 10);
  EXPECT_EQ(text, "\xC3\xA9\xC3\xA9");
  EXPECT_FLOAT_EQ(rel, 5);
}

TEST_F(TweenTest, ShakeAndPunchLeaveAndReturnToTheStart) {
  Vector3 pos{5, 5, 5};
  ShakeOptions options;
  options.strength = {3, 3, 3};
  options.ignore_z = true;
  auto shake = manager.Shake([&] { return pos; }, [&](const Vector3& v) { pos = v; }, 1, options);
  Vector3 punched{};
  auto punch = manager.Punch([] { return Vector3{}; }, [&](const Vector3& v) { punched = v; },
                             {0, 2, 0}, 1, 4, 0.5f);
  manager.Update(0.25f);  // punch: first offset reached at 1/5 of the run
  // The punch runs linearly between offsets spaced 0.2 s apart. At 0.25 s it is a quarter of the
  // way from 2 to -0.75, which is 1.3125.
  EXPECT_NEAR(punched.y, 2 - (2 - (-0.75f)) * ((0.25f - 0.2f) / 0.2f), 1e-4);
  // The test asks only that the position moved in X or Y, without fixing the direction of the
  // shake.
  float farthest = 0;
  for (int i = 0; i < 3; ++i) {
    manager.Update(0.25f);
    EXPECT_FLOAT_EQ(pos.z, 5);  // the Z axis stays still
    farthest = std::max(farthest, std::abs(pos.x - 5) + std::abs(pos.y - 5));
  }
  EXPECT_GT(farthest, 0);
  ASSERT_EQ(shake->Offsets().size(), 11u);
  // With Z ignored, the squared length in X and Y alone must be the strength squared, 3 * 3 = 9.
  EXPECT_NEAR(
      shake->Offsets()[0].x * shake->Offsets()[0].x + shake->Offsets()[0].y * shake->Offsets()[0].y,
      9, 1e-3);                                             // the first offset is at full strength
  EXPECT_EQ(punch->Offsets()[1], (Vector3{0, -0.75f, 0}));  // 2 * elasticity * 3/4
  manager.Update(0.25f);
  EXPECT_EQ(pos, (Vector3{5, 5, 5}));
  EXPECT_EQ(punched, Vector3{});
}

TEST_F(TweenTest, RestartCompleteAndGoto) {
  auto t = FloatTo(1, 1);
  t->SetFrom(0);
  t->SetEase(Ease::Linear).SetAutoKill(false).SetDelay(1);
  Record(*t);
  // Goto counts from the end of the delay, so 0.5 is halfway through the run even though the 1 s
  // delay has not passed. It leaves the tween paused.
  EXPECT_TRUE(t->Goto(0.5f));
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_TRUE(t->Complete(true));
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_FALSE(t->Complete());
  EXPECT_TRUE(t->Restart(true, 0.5f));
  EXPECT_FLOAT_EQ(value, 0);
  manager.Update(0.25f);
  EXPECT_FLOAT_EQ(t->Elapsed(), 0);  // the changed delay runs first
  // 0.75 s have passed since the restart; less the new delay of 0.5 s, that leaves 0.25 s of the
  // run.
  manager.Update(0.5f);
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_TRUE(t->Restart(false));
  manager.Update(0.25f);
  EXPECT_FLOAT_EQ(value, 0.25f);  // without the delay
}

TEST_F(TweenTest, SequencesRunTheirTweensOnOneTimeline) {
  float a = 0, b = 0;
  auto ta = manager.To<float>([] { return 0.0f; }, [&](const float& v) { a = v; }, 1, 1);
  auto tb = manager.To<float>([] { return 0.0f; }, [&](const float& v) { b = v; }, 1, 1);
  ta->SetEase(Ease::Linear);
  tb->SetEase(Ease::Linear).SetDelay(0.5f);
  auto seq = manager.NewSequence();
  seq->Append(ta).AppendCallback([&] { events.push_back("mid"); }).Append(tb).AppendInterval(0.5f);
  seq->SetLoops(2, LoopType::Restart);
  Record(*seq);
  // One loop is 1 s for ta, 0.5 s delay plus 1 s for tb and a 0.5 s interval, so 3 s; the second
  // loop is not counted in.
  EXPECT_FLOAT_EQ(seq->Duration(false), 3);
  std::vector<LogEvent> logged;
  SetLogHook([&](LogEvent e, std::string_view) { logged.push_back(e); });
  EXPECT_FALSE(ta->Pause());  // nested: the sequence controls it
  EXPECT_EQ(logged, std::vector<LogEvent>{LogEvent::NestedTween});
  seq->Append(ta);  // already nested: refused
  // The two tweens and the callback are items; the interval lengthens the timeline without adding
  // one.
  EXPECT_EQ(seq->ItemCount(), 3u);

  manager.Update(0.5f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 0);
  manager.Update(1);  // t = 1.5: a done, b's delay running
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 0);
  manager.Update(0.5f);  // t = 2
  EXPECT_FLOAT_EQ(b, 0.5f);
  // This single step crosses the loop border at 3 s and ends 0.5 s into the second loop, so a is
  // halfway again and b is back at its start.
  manager.Update(1.5f);  // t = 3.5: second loop replays from the start
  EXPECT_FLOAT_EQ(b, 0);
  EXPECT_FLOAT_EQ(a, 0.5f);
  // The total of 6.5 s passes the 6 s end. The callback has fired once per loop, though each time
  // the step jumped over its exact moment.
  manager.Update(3);
  EXPECT_FALSE(seq->IsActive());
  EXPECT_FALSE(ta->IsActive());  // killed with their sequence
  EXPECT_EQ(std::count(events.begin(), events.end(), "mid"), 2);
  EXPECT_EQ(events.back(), "kill");
}

}  // namespace
}  // namespace orv::host::tween
