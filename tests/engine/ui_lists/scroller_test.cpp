// The cell scroller's motion: the helpers, the easing selectors, automatic scrolls, inertia,
// snapping, the elastic and clamped edges, the pointer handlers and the scroll bar, all on the
// stepped clock.
#include "engine/ui_lists/scroller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/tween/ease.h"
#include "host/ui/scrollbar.h"
#include "tests/engine/ui_lists/scroller_fixture.h"

namespace orv {
namespace {

using ScrollerTest = test::ScrollerFixture;
using host::tween::Ease;

TEST_F(ScrollerTest, HelpersFollowTheMovementType) {
  MakeScroller(10);
  struct Case {
    MovementType type;
    float p;
    float offset;
  } cases[] = {
      {MovementType::Unrestricted, -1, 0},  {MovementType::Unrestricted, 12, 0},
      {MovementType::Elastic, -1, 1},       {MovementType::Elastic, 12, -3},
      {MovementType::Elastic, 4.5f, 0},     {MovementType::Clamped, -0.25f, 0.25f},
      {MovementType::Clamped, 9.5f, -0.5f},
  };
  // The offset is what brings a position back to the nearest end: Elastic at 12 gives 9 - 12 = -3.
  // Unrestricted has no ends, so -1 and 12 both give 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    scroller_->SetMovementType(c.type);
    EXPECT_FLOAT_EQ(scroller_->CalculateOffset(c.p), c.offset);
  }

  // The curve is sign(d) * (1 - 1 / (|d| * 0.55 / size + 1)) * size and stays below size: 0.3 on a
  // size of 1 becomes 1 - 1 / 1.165, about 0.1416.
  EXPECT_NEAR(Scroller::RubberDelta(0.3f, 1), 1 - 1 / (0.3 * 0.55 + 1), 1e-6);
  EXPECT_NEAR(Scroller::RubberDelta(-0.3f, 1), -(1 - 1 / (0.3 * 0.55 + 1)), 1e-6);
  EXPECT_NEAR(Scroller::RubberDelta(100, 500), (1 - 1 / (100 * 0.55 / 500 + 1)) * 500, 1e-3);

  struct Circ {
    float p;
    int size;
    float out;
  } circ[] = {{-1, 10, 9},       {-0.5f, 10, 9.5f}, {-11, 10, 9}, {-2.5f, 10, 7.5f},
              {12.5f, 10, 2.5f}, {3, 0, 0},         {-3, 0, 0}};
  // Negative positions count back from the size: -0.5 gives 9.5, and -11 takes two turns of 10 to
  // reach 9. A size of 0 gives 0 for either sign, where a plain remainder would have no result.
  for (const auto& c : circ) {
    SCOPED_TRACE(c.p);
    EXPECT_FLOAT_EQ(Scroller::CircularPosition(c.p, c.size), c.out);
  }

  scroller_->SetMovementType(MovementType::Unrestricted);
  // On a ring the shorter way wins: 9 to 0 is one step forward instead of nine back, 1 to 8 is
  // three back instead of seven forward.
  EXPECT_FLOAT_EQ(scroller_->CalculateMovementAmount(9, 0), 1);
  EXPECT_FLOAT_EQ(scroller_->CalculateMovementAmount(1, 8), -3);
  EXPECT_FLOAT_EQ(scroller_->CalculateMovementAmount(2, 4), 2);
  scroller_->SetMovementType(MovementType::Elastic);
  // With ends there is no way round, and a target past the list is first brought to the last item:
  // 14 becomes 9, and 9 - 3 = 6.
  EXPECT_FLOAT_EQ(scroller_->CalculateMovementAmount(9, 0), -9);
  EXPECT_FLOAT_EQ(scroller_->CalculateMovementAmount(3, 14), 6);
}

TEST(ScrollerEasing, SelectorsMapOntoTheHostCurves) {
  // The order is the contract: a selector is an index into this list, and Snap().Easing stores it
  // as a plain number.
  const Ease expected[ScrollerEasing::kSelectorCount] = {
      Ease::Linear,       Ease::InBack,    Ease::InBounce,    Ease::InCirc,     Ease::InCubic,
      Ease::InElastic,    Ease::InExpo,    Ease::InQuad,      Ease::InQuart,    Ease::InQuint,
      Ease::InSine,       Ease::OutBack,   Ease::OutBounce,   Ease::OutCirc,    Ease::OutCubic,
      Ease::OutElastic,   Ease::OutExpo,   Ease::OutQuad,     Ease::OutQuart,   Ease::OutQuint,
      Ease::OutSine,      Ease::InOutBack, Ease::InOutBounce, Ease::InOutCirc,  Ease::InOutCubic,
      Ease::InOutElastic, Ease::InOutExpo, Ease::InOutQuad,   Ease::InOutQuart, Ease::InOutQuint,
      Ease::InOutSine,
  };
  for (int s = 0; s < ScrollerEasing::kSelectorCount; ++s) {
    SCOPED_TRACE(s);
    const EasingFunction f = ScrollerEasing::Get(s);
    EXPECT_NEAR(f(0), 0, 1e-5);
    EXPECT_NEAR(f(1), 1, 1e-5);
    // 0.3 tells every curve of one family from the others.
    EXPECT_FLOAT_EQ(f(0.3f), host::tween::EaseEvaluate(expected[s], 0.3f));
  }
  EXPECT_FLOAT_EQ(ScrollerEasing::Get(0)(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ScrollerEasing::Get(14)(0.5f), 0.875f);
  EXPECT_FLOAT_EQ(ScrollerEasing::Get(4)(0.5f), 0.125f);
  EXPECT_FLOAT_EQ(ScrollerEasing::Get(24)(0.5f), 0.5f);
  EXPECT_EQ(Scroller::DefaultEasingFunction(), ScrollerEasing::Get(14));
  EXPECT_EQ(Snap().Easing, 24);
  // Selectors just outside the table, 31 and -1, fall back to entry 0, the linear curve.
  EXPECT_EQ(ScrollerEasing::Get(31), ScrollerEasing::Get(0));
  EXPECT_EQ(ScrollerEasing::Get(-1), ScrollerEasing::Get(0));
}

TEST_F(ScrollerTest, ScrollToWithoutDurationJumpsAndCompletesAtOnce) {
  MakeScroller(10);
  // This one-second scroll is there to be cut off: if the jump did not replace it, the later steps
  // would carry the position on towards 5.
  scroller_->ScrollTo(5, 1, 0);
  int done = 0;
  // A duration of 0 runs the action inside the call. Target 12 is wrapped on ten items to 2, not
  // held at 9.
  scroller_->ScrollTo(12, 0, 0, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(scroller_->Position(), 2);
  EXPECT_FALSE(scroller_->AutoScrollState().Enable);
  Steps(3);
  EXPECT_FLOAT_EQ(scroller_->Position(), 2);
  EXPECT_EQ(done, 1);
}

TEST_F(ScrollerTest, TimedScrollEasesToItsEndAndRunsItsAction) {
  MakeScroller(10);
  scroller_->SetPosition(1);
  int done = 0;
  scroller_->ScrollTo(5, 0.4f, 0, [&] { ++done; });
  // The selection is reported as the scroll starts, the action runs as it ends.
  EXPECT_EQ(selections_.back(), 5);
  Step();
  // Selector 0 is linear and a step lasts 0.1 s, a quarter of the 0.4 s: 1 + 4 / 4 = 2, and 4
  // after three steps.
  EXPECT_NEAR(scroller_->Position(), 2, 1e-4);
  Steps(2);
  EXPECT_NEAR(scroller_->Position(), 4, 1e-4);
  EXPECT_EQ(done, 0);
  Steps(2);
  EXPECT_FLOAT_EQ(scroller_->Position(), 5);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(scroller_->AutoScrollState().Enable);
}

TEST_F(ScrollerTest, UnrestrictedScrollTakesTheShortWayRound) {
  MakeScroller(10, MovementType::Unrestricted);
  scroller_->SetPosition(9);
  scroller_->ScrollTo(0, 0.3f, 0);
  // The end is 9 + 1 = 10, past the list, and the position stays at 10 afterwards; the selection
  // is reported wrapped, as 0.
  EXPECT_FLOAT_EQ(scroller_->AutoScrollState().EndPosition, 10);
  EXPECT_EQ(selections_.back(), 0);
  Steps(4);
  EXPECT_FLOAT_EQ(scroller_->Position(), 10);
}

TEST_F(ScrollerTest, SlowReleaseSnapsToTheNearestItem) {
  MakeScroller(10);
  scroller_->SetPosition(3.5f);
  PressAndDrag(20);  // 0.04 items in 0.1 s: 0.4 items per second
  EXPECT_NEAR(scroller_->Position(), 3.54f, 1e-5);
  EXPECT_NEAR(scroller_->Velocity(), 0.4f, 1e-4);
  Release(320);
  // The snap starts in the first frame after the release, as 0.4 items per second is slow enough
  // for it; 3.54 rounds to 4.
  Step();
  const auto& state = scroller_->AutoScrollState();
  ASSERT_TRUE(state.Enable);
  EXPECT_FALSE(state.Elastic);
  EXPECT_FLOAT_EQ(state.Duration, 0.3f);
  EXPECT_EQ(state.EasingFunction, ScrollerEasing::Get(24));
  EXPECT_FLOAT_EQ(state.EndPosition, 4);
  EXPECT_EQ(selections_.back(), 4);
  Steps(4);
  EXPECT_FLOAT_EQ(scroller_->Position(), 4);
  EXPECT_FALSE(scroller_->AutoScrollState().Enable);
}

TEST_F(ScrollerTest, InertiaDecaysByTheRatePerSecond) {
  MakeScroller(10);
  // With snapping on, a snap could take over once the speed has dropped, and the decay would not
  // be measured alone.
  scroller_->SetSnapEnabled(false);
  scroller_->SetPosition(2);
  PressAndDrag(100);  // 2 items per second
  Release(400);
  ASSERT_NEAR(scroller_->Velocity(), 2, 1e-4);
  Step(0.1);
  // Speed shrinks by 0.03^dt, about 0.704 for 0.1 s, so 2 becomes about 1.41. The position then
  // moves by the speed already decayed: 2.2 + 0.141.
  const float v1 = 2 * std::pow(0.03f, 0.1f);
  EXPECT_NEAR(scroller_->Velocity(), v1, 1e-4);
  EXPECT_NEAR(scroller_->Position(), 2.2f + v1 * 0.1f, 1e-4);
  Step(0.25);
  const float v2 = v1 * std::pow(0.03f, 0.25f);
  EXPECT_NEAR(scroller_->Velocity(), v2, 1e-4);
  EXPECT_NEAR(scroller_->Position(), 2.2f + v1 * 0.1f + v2 * 0.25f, 1e-4);
}

TEST_F(ScrollerTest, ElasticDragPastTheFirstItemRubberBandsAndPullsBack) {
  MakeScroller(10);
  PressAndDrag(-150);  // 0.3 items before the first
  EXPECT_NEAR(scroller_->Position(), -(1 - 1 / (0.3 * 0.55 + 1)), 1e-5);
  EXPECT_NEAR(scroller_->Position(), -0.1416, 1e-4);
  Release(150);
  Step();
  EXPECT_TRUE(scroller_->AutoScrollState().Elastic);
  EXPECT_EQ(selections_.back(), 0);
  // The limit of 100 steps keeps a pull back that does not end from hanging the test; the check
  // below fails instead.
  for (int i = 0; i < 100 && scroller_->AutoScrollState().Enable; ++i) Step();
  EXPECT_FALSE(scroller_->AutoScrollState().Enable);
  EXPECT_FLOAT_EQ(scroller_->Position(), 0);
  EXPECT_FLOAT_EQ(scroller_->Velocity(), 0);
  EXPECT_EQ(selections_.back(), 0);
}

TEST_F(ScrollerTest, ClampedMovementStopsAtTheEnds) {
  MakeScroller(10, MovementType::Clamped);
  PressAndDrag(-150);
  EXPECT_FLOAT_EQ(scroller_->Position(), 0);
  Release(150);

  scroller_->SetPosition(8);
  PressAndDrag(400);  // 8 items per second towards the last item
  Release(700);
  // Cleared after the release, so the list holds just what the stop reports. The step would carry
  // 8.8 past 9; the position is held there, the speed drops to 0 and item 9 is reported once.
  selections_.clear();
  Step();
  EXPECT_FLOAT_EQ(scroller_->Position(), 9);
  EXPECT_FLOAT_EQ(scroller_->Velocity(), 0);
  EXPECT_EQ(selections_, std::vector<int>{9});

  auto wheel = Event({400, 300});
  wheel.scrollDelta = {0, -500};
  scroller_->OnScroll(wheel);
  EXPECT_FLOAT_EQ(scroller_->Position(), 9);
}

TEST_F(ScrollerTest, PressAndReleaseWithoutADragSnapsToTheRoundedItem) {
  MakeScroller(10);
  struct Case {
    float at;
    int item;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {6.4f, 6}, {-0.4f, 0}};
  // Halves go to the even neighbour, 2.5 to 2 but 3.5 to 4, so rounding them away from zero would
  // fail the first case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    scroller_->SetPosition(c.at);
    selections_.clear();
    Click();
    EXPECT_EQ(selections_.front(), c.item);
    EXPECT_FLOAT_EQ(scroller_->AutoScrollState().EndPosition, c.item);
    Steps(4);
    EXPECT_FLOAT_EQ(scroller_->Position(), c.item);
  }
  // Only the primary button and a draggable scroller react.
  scroller_->SetPosition(2.5f);
  auto right = Event({400, 300}, host::InputButton::Right);
  scroller_->OnPointerDown(right);
  scroller_->OnPointerUp(right);
  scroller_->SetDraggable(false);
  Click();
  EXPECT_FALSE(scroller_->AutoScrollState().Enable);
}

TEST_F(ScrollerTest, WheelUsesTheLargerComponent) {
  struct Case {
    ScrollDirection dir;
    host::Vector2 delta;
    float moved;
  } cases[] = {
      {ScrollDirection::Vertical, {0, -50}, 0.1f},   {ScrollDirection::Vertical, {30, -10}, 0.06f},
      {ScrollDirection::Vertical, {20, 20}, -0.04f}, {ScrollDirection::Horizontal, {20, 20}, 0.04f},
      {ScrollDirection::Horizontal, {0, 50}, -0.1f},
  };
  MakeScroller(10);
  // The y component is negated, then the larger of the two is used, with 500 units to an item:
  // {30, -10} on a vertical list moves 30 / 500 = 0.06. On a tie the list's own axis wins, so {20,
  // 20} gives -0.04 vertically and 0.04 horizontally.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delta.x);
    scroller_->SetScrollDirection(c.dir);
    scroller_->SetPosition(5);
    auto e = Event({400, 300});
    e.scrollDelta = c.delta;
    scroller_->OnScroll(e);
    EXPECT_NEAR(scroller_->Position(), 5 + c.moved, 1e-5);
  }
}

TEST_F(ScrollerTest, UpdatePositionMovesNothingWithoutItsValueAction) {
  auto o = Node("bare", {500, 500}, root_);
  auto s = o->AddComponent<Scroller>();
  auto bar = o->AddComponent<host::Scrollbar>();
  s->SetScrollbar(bar);
  s->SetTotalCount(10);
  // The second argument says whether the bar follows. The position stays at 0, yet the bar goes to
  // 3 / 9; the later call with false leaves it at 6 / 9.
  s->UpdatePosition(3, true);
  EXPECT_FLOAT_EQ(s->Position(), 0);
  EXPECT_FLOAT_EQ(bar->value(), 3.0f / 9);
  s->SetPosition(6);
  EXPECT_FLOAT_EQ(s->Position(), 0);
  s->UpdatePosition(9, false);
  EXPECT_FLOAT_EQ(bar->value(), 6.0f / 9);
}

TEST_F(ScrollerTest, NoItemsDivideByNothing) {
  MakeScroller(0);
  auto bar = root_->AddComponent<host::Scrollbar>();
  scroller_->SetScrollbar(bar);
  // With no items the last index is -1, so the offset is -1 - 0.5 = -1.5 and the scroll below ends
  // at -1. The selection still comes out as 0.
  EXPECT_FLOAT_EQ(scroller_->CalculateOffset(0.5f), -1.5f);
  scroller_->SetPosition(0.5f);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  scroller_->ScrollTo(3, 0.3f, 0);
  EXPECT_FLOAT_EQ(scroller_->AutoScrollState().EndPosition, -1);
  EXPECT_EQ(selections_.back(), 0);
  Steps(10);
  EXPECT_TRUE(std::isfinite(scroller_->Position()));
  EXPECT_TRUE(std::isfinite(bar->value()));
}

// A frame without time (the first one) once stored an infinite drag speed.
TEST_F(ScrollerTest, FrameWithoutTimeMeasuresNoDragSpeed) {
  MakeScroller(10);
  scroller_->SetPosition(2);
  PressAndDrag(100, 0);
  // 0.2 items over 0 s would be infinite, so no speed is taken, while the position still follows
  // the pointer to 2.2. At zero speed the release starts neither inertia nor a snap.
  EXPECT_FLOAT_EQ(scroller_->Velocity(), 0);
  Release(400);
  Steps(10);
  EXPECT_FLOAT_EQ(scroller_->Position(), 2.2f);
}

}  // namespace
}  // namespace orv
