/*
 * Checks how the list engine snaps an item to a fixed place in the viewport. The fixture builds a
 * list with snapping on and records which item indices its two finish hooks report. Tests then put
 * the container at a chosen offset or drag it, and either run one snap step directly or step
 * frames until the movement ends. The expected numbers rest on items 50 long with a gap of 10, so
 * item i starts at 60 * i, in a viewport 300 long.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/ui/ugui_event_listener.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "tests/engine/ui_lists/list_fixture.h"

namespace orv {
namespace {

using test::ListOptions;

class ListSnap : public test::ListFixture {
 protected:
  void MakeSnapList(MoveAxisDirection axis = MoveAxisDirection::TopToBottom, int count = 100,
                    std::shared_ptr<UGUISVInitConfig> config = nullptr) {
    ListOptions opt;
    opt.axis = axis;
    opt.count = count;
    opt.config = std::move(config);
    // The first two axis values are vertical. The view is turned with the axis, so its length
    // along the flow is 300 in both cases and the same offsets serve all four directions.
    opt.view = static_cast<int>(axis) <= 1 ? host::Vector2{200, 300} : host::Vector2{300, 200};
    opt.before_init = [this](UGUIScrollViewFunction& e) {
      e.SetItemSnapEnable(true);
      e.OnSnapItemFinished() = [this](UGUIScrollViewFunction*, const auto& item) {
        // A finish without an item is logged as -1, so it shows up in the comparison and is not
        // lost.
        finished_.push_back(item ? item->ItemIndex() : -1);
      };
      e.OnUpdateSnapItemFinished() = [this](const auto& item) {
        updated_.push_back(item ? item->ItemIndex() : -1);
      };
    };
    MakeList(opt);
    Steps(2);
    // A new list may already snap during its first frames. Those reports are dropped so that tests
    // see only what they cause.
    finished_.clear();
    updated_.clear();
  }
  std::vector<int> finished_;
  std::vector<int> updated_;
};

TEST_F(ListSnap, OnATieTheItemNearerTheStartWins) {
  MakeSnapList();
  // Both pivots at half height make the snap compare item centres with the viewport's centre. At
  // offset 25 item 2 is centred at 120 + 25 - 25 = 120 and item 3 at 180, both 30 from 150.
  engine_->SetViewPortSnapPivot({0, 0.5f});
  engine_->SetItemSnapPivot({0, 0.5f});
  // Item centres at -120 and -180 around the viewport's centre at -150.
  SetContainerMain(25);
  engine_->UpdateSnapMove(false);
  EXPECT_EQ(engine_->CurSnapNearestItemIndex(), 2);
}

TEST_F(ListSnap, DefaultPivotsAlignTheTrailingEdgeOrTheLeftEdge) {
  struct Case {
    MoveAxisDirection axis;
    float container;
    int item;
    float edge;  // of the item, in the viewport
  };
  // Top to bottom at 45, item 5 ends at 350 - 45 = 305, only 5 past the trailing edge, so it is
  // the nearest. Left to right at -35, item 1 starts at 60 - 35 = 25 and item 0 at -35, so item 1
  // is nearer to the left edge.
  for (const auto& c : {Case{MoveAxisDirection::TopToBottom, 45, 5, -300},
                        Case{MoveAxisDirection::LeftToRight, -35, 1, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    // The fixture is rebuilt inside the loop so that no offset, snap state or logged finish
    // carries over from the previous case.
    TearDown();
    SetUp();
    MakeSnapList(c.axis);
    SetContainerMain(c.container);
    Steps(60);
    auto item = engine_->GetShownItemByIndex(c.item);
    ASSERT_TRUE(item);
    const float edge = c.axis == MoveAxisDirection::TopToBottom ? Far(item) : Near(item);
    EXPECT_NEAR(edge, c.edge, 0.1);
    EXPECT_EQ(engine_->SnapData().snapStatus, SnapStatus::SnapMoveFinish);
    EXPECT_EQ(finished_, std::vector<int>{c.item});
  }
}

TEST_F(ListSnap, CanSnapTable) {
  MakeSnapList();
  struct Case {
    const char* name;
    float velocity;
    float k;
    bool can;
  };
  // Content 650 long in a 300 viewport: the scroll range is [0, 350].
  const Case cases[] = {
      {"too fast", 150, 100, false},
      {"slow", 1.5f, -50, true},
      {"moderate, in range", 50, 100, true},
      {"moderate, before the start", 50, -3.5f, false},
      {"within 3 of the start", 50, -2.5f, true},
      {"past the end", 50, 353.5f, false},
      {"within 3 of the end", 50, 352.5f, true},
  };
  // Speed is judged first: 150 blocks snapping even in range, and 1.5 allows it even at -50. In
  // between, the offset decides, with 3 units of slack at either end: -2.5 passes and -3.5 does
  // not, 352.5 passes and 353.5 does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContainerMain(c.k);
    facade_->SetVelocity({0, c.velocity});
    EXPECT_EQ(engine_->CanSnap(), c.can);
  }
  // Without speed and well inside the range, the drag is the one thing left that can forbid the
  // snap.
  facade_->SetVelocity({0, 0});
  SetContainerMain(100);
  BeginDrag({400, 300});
  EXPECT_FALSE(engine_->CanSnap());
  EndDrag({400, 300});
  EXPECT_TRUE(engine_->CanSnap());

  auto bar = host::SceneObject::Create("bar");
  bar->AddComponent<host::RectTransform>();
  auto listener = UGUIEventListener::Get(bar);
  engine_->SetScrollBarClickEventListener(listener);
  host::PointerEventData down(nullptr);
  listener->OnPointerDown(down);
  ASSERT_TRUE(listener->IsPressd());
  EXPECT_FALSE(engine_->CanSnap());

  TearDown();
  SetUp();
  // Three items take 3 * 60 - 10 = 170, less than the 300 of the viewport.
  MakeSnapList(MoveAxisDirection::TopToBottom, 3);  // no longer than its viewport
  EXPECT_FALSE(engine_->CanSnap());
}

TEST_F(ListSnap, ClampTable) {
  struct Case {
    MoveAxisDirection axis;
    bool half;
    float anchored;  // the container's x for the half-view branches
    float value;
    std::optional<float> want;  // none: left where it is
  };
  const std::optional<float> kLeave;
  using M = MoveAxisDirection;
  // Content 650 in a 300 viewport; half a viewport is 150, the end limit -350 (LeftToRight).
  const Case cases[] = {
      {M::TopToBottom, false, 0, -5, 0},          {M::TopToBottom, false, 0, 400, 350},
      {M::TopToBottom, false, 0, 100, 100},       {M::BottomToTop, false, 0, -400, -350},
      {M::BottomToTop, false, 0, 10, 0},          {M::LeftToRight, false, 0, -400, -350},
      {M::RightToLeft, false, 0, 400, 350},       {M::LeftToRight, true, 10, 200, 150},
      {M::LeftToRight, true, 10, -400, -350},     {M::LeftToRight, true, -400, -600, -500},
      {M::LeftToRight, true, -400, -300, -350},   {M::LeftToRight, true, -100, 50, 0},
      {M::LeftToRight, true, -350, -340, kLeave}, {M::RightToLeft, true, 0, 400, 350},
      {M::RightToLeft, true, 0, -200, -150},      {M::RightToLeft, true, 400, 500, 400},
  };
  // In the half view rows the limits depend on where the container already is. At -400, beyond the
  // end limit of -350, a value of -600 stops half a viewport further, at -500, and -300 is drawn
  // back to -350. At -100, inside the range, 50 becomes a plain 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.axis) << " half " << c.half << " at "
                                    << c.anchored << " value " << c.value);
    TearDown();
    SetUp();
    MakeSnapList(c.axis);
    engine_->SetHalfSmootView(c.half);
    if (c.half) SetContainerMain(c.anchored);
    const std::optional<float> got = engine_->ClampSnap(c.value);
    // Presence is compared first and ends the test on a mismatch, so the wanted value below is
    // read only when there is one.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.want);
    }
  }
}

TEST_F(ListSnap, AForcedTargetIsFollowedWhenShownAndDroppedWhenNot) {
  MakeSnapList();
  // Item 50 is far outside the items shown, so a single step gives the target up.
  engine_->SetSnapTargetItemIndex(50);
  engine_->UpdateSnapMove(false);
  EXPECT_EQ(engine_->SnapData().snapStatus, SnapStatus::NoTargetSet);
  EXPECT_FALSE(engine_->SnapData().isForceSnapTo);

  engine_->SetSnapTargetItemIndex(7);
  engine_->UpdateSnapMove(false);
  EXPECT_TRUE(engine_->IsSnapMoving());
  EXPECT_EQ(engine_->GetLastSnapTargetItemIndex(), 7);
  Steps(80);
  EXPECT_NEAR(Far(engine_->GetShownItemByIndex(7)), -300, 0.1);
  // Only item 7 is reported; the dropped target 50 left no finish behind.
  EXPECT_EQ(finished_, std::vector<int>{7});
}

TEST_F(ListSnap, AnImmediateStepFinishesWithBothHooks) {
  MakeSnapList();
  SetContainerMain(45);
  // With true the whole distance, from 45 to 50, is covered in this call, so no frames are stepped
  // and both hooks have fired on return.
  engine_->UpdateSnapMove(true);
  EXPECT_EQ(engine_->SnapData().snapStatus, SnapStatus::SnapMoveFinish);
  EXPECT_FLOAT_EQ(Far(engine_->GetShownItemByIndex(5)), -300);
  EXPECT_EQ(finished_, std::vector<int>{5});
  EXPECT_EQ(updated_, std::vector<int>{5});
}

TEST_F(ListSnap, TheFinishThresholdComesFromTheTuningRecord) {
  MakeSnapList(MoveAxisDirection::TopToBottom, 100, UGUISVInitConfig::CopyDefaultInitParam());
  EXPECT_FLOAT_EQ(engine_->SnapFinishThreshold(), 0.01f);
  TearDown();
  SetUp();
  // Without a tuning record the engine keeps its own threshold of 0.1, ten times the record's
  // 0.01.
  MakeSnapList();
  EXPECT_FLOAT_EQ(engine_->SnapFinishThreshold(), 0.1f);
}

TEST_F(ListSnap, ASlowReleaseGlidesToRestWithOneFinish) {
  MakeSnapList(MoveAxisDirection::TopToBottom, 100, UGUISVInitConfig::CopyDefaultInitParam());
  host::Vector2 at{400, 300};
  BeginDrag(at);
  for (int i = 0; i < 10; ++i) {
    // Ten frames of 4 pixels make a slow pull of 40, slow enough for the snap to take over after
    // the release.
    at.y += 4;
    DragTo(at);
    Step();
  }
  EndDrag(at);
  Steps(200);
  EXPECT_EQ(finished_.size(), 1u);
  EXPECT_FALSE(engine_->IsSnapMoving());
  EXPECT_EQ(facade_->velocity().y, 0);
  // The size check above does not stop the test, so at() is used: with no finish logged it throws
  // and does not read past the end.
  const auto item = engine_->GetShownItemByIndex(finished_.at(0));
  ASSERT_TRUE(item);
  EXPECT_NEAR(Far(item), -300, 0.02);
}

}  // namespace
}  // namespace orv
