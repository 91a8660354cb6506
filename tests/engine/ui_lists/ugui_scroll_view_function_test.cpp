/*
 * Tests the engine that fills a scrolling list with items and takes them back as they leave the
 * view. Each test builds a list through the fixture, moves it by drags, jumps or a changed count,
 * and then compares the shown indices, item positions and container offset. Two helpers state the
 * layout rules that must hold once the list is at rest. The rest covers updates split over frames,
 * with a Lua callback, and bad or repeated initialisation. Tests that loop over cases rebuild the
 * fixture for each one, as a list can be initialised only once.
 */
#include "engine/ui_lists/ugui_scroll_view_function.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/lua/state.h"
#include "tests/engine/ui_lists/list_fixture.h"

namespace orv {
namespace {

using test::ListOptions;

class ListEngine : public test::ListFixture {
 protected:
  // Consecutive indices, each item one size plus padding after the previous along the flow,
  // at its offset across the axis.
  void ExpectChain() {
    const auto& items = engine_->ItemLists();
    ASSERT_FALSE(items.empty());
    for (size_t i = 1; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(items[i]->ItemIndex(), items[i - 1]->ItemIndex() + 1);
      // Dir() gives the sign of the flow. Top to bottom it is negative, so with items of 50 and a
      // padding of 10 each one lies 60 below the one before.
      EXPECT_NEAR(MainOf(items[i]), MainOf(items[i - 1]) + Dir() * (opt_.item_size + opt_.padding),
                  1e-3);
    }
  }
  // The shown items reach the creation distances (or the list's ends) and nothing lies beyond the
  // recycle distances.
  void ExpectCoverage() {
    const auto& items = engine_->ItemLists();
    ASSERT_FALSE(items.empty());
    const auto& first = items.front();
    const auto& last = items.back();
    // Item 0 has nothing before it and may start anywhere inside the distance. The same goes for
    // the last item at the other end.
    if (first->ItemIndex() > 0) {
      EXPECT_GE(BeyondLead(Near(first)), 200 - 1e-3);
    }
    if (last->ItemIndex() < opt_.count - 1) {
      EXPECT_GE(BeyondTrail(Far(last)), 200 - 1e-3);
    }
    // Creation reaches 200 past an edge but recycling starts only at 300. An item 250 out is
    // therefore left alone, and a small move back and forth does not make and recycle it in turn.
    // This check is for a list at rest, since a drag holds recycling back.
    EXPECT_LE(BeyondLead(Far(first)), 300 + 1e-3);
    EXPECT_LE(BeyondTrail(Near(last)), 300 + 1e-3);
  }
};

TEST_F(ListEngine, FourAxesPlaceRecycleAndHoldStillWhileDragging) {
  for (auto axis : {MoveAxisDirection::TopToBottom, MoveAxisDirection::BottomToTop,
                    MoveAxisDirection::LeftToRight, MoveAxisDirection::RightToLeft}) {
    SCOPED_TRACE(static_cast<int>(axis));
    TearDown();
    SetUp();
    ListOptions opt;
    opt.axis = axis;
    opt.view = static_cast<int>(axis) <= 1 ? host::Vector2{200, 300} : host::Vector2{300, 200};
    MakeList(opt);
    Steps(2);
    EXPECT_EQ(engine_->ItemLists().front()->ItemIndex(), 0);
    EXPECT_NEAR(BeyondLead(Near(engine_->ItemLists().front())), 0, 1e-3);
    ExpectChain();
    ExpectCoverage();

    // Dragging forward by 400 pixels: items are added, none recycled until the release.
    host::Vector2 at{400, 300};
    BeginDrag(at);
    size_t most = engine_->ShownItemCount();
    for (int i = 1; i <= 8; ++i) {
      host::Vector2 to = at;
      // The pointer goes against the flow, which brings later items into view. Top to bottom that
      // means a rising y.
      to[Ax()] -= Dir() * 50.0f * static_cast<float>(i);
      DragTo(to);
      Step();
      EXPECT_EQ(engine_->ItemLists().front()->ItemIndex(), 0);
      // The count may only grow while the drag lasts, as new items join at the trailing end and
      // item 0 stays.
      EXPECT_GE(engine_->ShownItemCount(), static_cast<int>(most));
      most = engine_->ShownItemCount();
    }
    host::Vector2 end = at;
    end[Ax()] -= Dir() * 400.0f;
    EndDrag(end);
    Steps(100);
    // After some 400 pixels the far edge of item 0, at 50, is about 350 past the leading edge.
    // That exceeds 300, so the release lets it go.
    EXPECT_GT(engine_->ItemLists().front()->ItemIndex(), 0);
    ExpectChain();
    ExpectCoverage();
    // The message is evaluated only on a failure, so front() is not called on an empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
  }
}

TEST_F(ListEngine, ACountOfOneForcesBothRecycleDistancesTo300) {
  auto config = UGUISVInitConfig::CopyDefaultInitParam();
  // Both values differ from 300 and from each other, so the result shows that each was replaced
  // and not merely left at a default.
  config->DistanceForRecycle0 = 250;
  config->DistanceForRecycle1 = 260;
  ListOptions opt;
  opt.config = config;
  opt.count = 1;
  MakeList(opt);
  EXPECT_EQ(engine_->DistanceForRecycle0(), 300);
  EXPECT_EQ(engine_->DistanceForRecycle1(), 300);
}

TEST_F(ListEngine, ItemCountTable) {
  struct Case {
    const char* name;
    int count;
    bool force;
    std::vector<int> shown;  // empty: none
    bool view_kept;
  };
  const Case cases[] = {
      {"same count", 100, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
      {"same count forced", 100, true, {}, false},
      {"zero", 0, false, {}, true},
      {"smaller below the last shown", 5, false, {0, 1, 2, 3, 4}, false},
      {"larger", 200, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeList();
    Steps(2);
    ASSERT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // A pending target makes the effect on the snap record visible: a real change of the count
    // clears it, while the same count without force returns with it intact.
    engine_->SetSnapTargetItemIndex(3);
    const float before = ContainerMain();
    engine_->SetListItemCount(c.count, false, c.force);
    if (c.count == 100 && !c.force) {
      EXPECT_EQ(engine_->SnapData().snapStatus, SnapStatus::TargetHasSet);  // untouched
    } else {
      EXPECT_EQ(engine_->SnapData().snapStatus, SnapStatus::NoTargetSet);
    }
    if (c.view_kept) {
      EXPECT_EQ(ContainerMain(), before);
    }
    if (c.force) {
      // Refreshed, then jumped to the last item: its far edge on the trailing edge.
      ASSERT_GT(engine_->ShownItemCount(), 0);
      EXPECT_EQ(engine_->ItemLists().back()->ItemIndex(), 99);
      EXPECT_NEAR(Far(engine_->ItemLists().back()), Trail(), 1e-3);
    } else {
      EXPECT_EQ(Shown(), c.shown);
    }
    if (c.count == 0) {
      // With no items the content shrinks to nothing, and the items made so far are all back in
      // the pool. They are hidden there by a scale of 0.
      EXPECT_EQ(engine_->Container()->rect().height, 0);
      auto pool = engine_->Pool("row");
      EXPECT_EQ(pool->idleCount(), pool->madeCount());
      for (const auto& item : pool->idle()) EXPECT_EQ(item->transform()->localScale().x, 0);
    }
    // Five items take 5 * 60 - 10 = 290, which is just under the 300 of the viewport.
    if (c.count == 5) {
      // Shorter than the viewport: it starts at the leading edge.
      EXPECT_EQ(ContainerMain(), 0);
      EXPECT_NEAR(Near(engine_->ItemLists().front()), Lead(), 1e-3);
    }
  }
}

TEST_F(ListEngine, AnOpenEndedListAsksNegativeIndicesUntilNone) {
  lo_ = -3;
  hi_ = 2;
  ListOptions opt;
  opt.count = -1;
  // Support for the scroll bar is asked for here but is off after initialisation, because a count
  // of -1 gives no total length.
  opt.before_init = [](UGUIScrollViewFunction& e) { e.SetSupportScrollBar(true); };
  // The six items from -3 to 2 take 350, so a view of 600 reaches both ends and the engine has to
  // ask for an index beyond each.
  opt.view = {200, 600};
  MakeList(opt);
  Steps(3);
  EXPECT_FALSE(engine_->SupportScrollBar());
  EXPECT_EQ(Shown(), (std::vector<int>{-3, -2, -1, 0, 1, 2}));
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), -4), 1);
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), 3), 1);
  asked_.clear();
  // Both refusals are remembered. Otherwise -4 and 3 would be asked for again on every step.
  Steps(5);
  EXPECT_TRUE(asked_.empty());
}

TEST_F(ListEngine, JumpsClampTheirIndexAndOffsetAndAdjustTheEnds) {
  MakeList();
  Step();
  // Past the end: the last item, its far edge on the trailing edge.
  engine_->MovePanelToItemIndex(500, 0);
  EXPECT_EQ(engine_->ItemLists().back()->ItemIndex(), 99);
  EXPECT_NEAR(Far(engine_->ItemLists().back()), Trail(), 1e-3);
  ExpectChain();

  // Negative: only the movement stops and the snap record clears.
  const auto shown = Shown();
  facade_->SetVelocity({0, 120});
  // A speed and a target are set first so that the call has something to stop and clear. The shown
  // items must stay as they were.
  engine_->SetSnapTargetItemIndex(95);
  engine_->MovePanelToItemIndex(-1, 0);
  EXPECT_EQ(facade_->velocity().y, 0);
  EXPECT_EQ(engine_->SnapData().snapStatus, SnapStatus::NoTargetSet);
  EXPECT_EQ(Shown(), shown);

  // The offset is clamped to the viewport's length: item 50's near edge on the trailing edge.
  engine_->MovePanelToItemIndex(50, 1000);
  auto item = engine_->GetShownItemByIndex(50);
  ASSERT_TRUE(item);
  EXPECT_NEAR(Near(item), Trail(), 1e-3);

  // Near the start with an offset: pulled back onto the leading edge.
  engine_->MovePanelToItemIndex(0, 100);
  EXPECT_EQ(ContainerMain(), 0);
  EXPECT_NEAR(Near(engine_->ItemLists().front()), Lead(), 1e-3);
  EXPECT_EQ(engine_->ItemLists().front()->ItemIndex(), 0);
}

TEST_F(ListEngine, AListShorterThanItsViewportStartsAtTheLeadingEdge) {
  for (auto axis : {MoveAxisDirection::TopToBottom, MoveAxisDirection::RightToLeft}) {
    SCOPED_TRACE(static_cast<int>(axis));
    TearDown();
    SetUp();
    ListOptions opt;
    opt.axis = axis;
    opt.count = 3;
    MakeList(opt);
    // Three items take 170 of the view, so there is nothing to scroll and the jump to the last one
    // must leave the container at 0.
    engine_->MovePanelToItemIndex(2, 0);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ContainerMain(), 0);
    EXPECT_NEAR(Near(engine_->ItemLists().front()), Lead(), 1e-3);
  }
}

TEST_F(ListEngine, ZeroSizeItemsStopTheSweepAfter999Passes) {
  ListOptions opt;
  // Items without size or padding never bring the trailing end any nearer to the creation
  // distance. Only the pass limit ends the sweep, and the huge count keeps the list from running
  // out first.
  opt.count = 100000;
  opt.item_size = 0;
  opt.padding = 0;
  MakeList(opt);
  EXPECT_EQ(CountErrors("UpdateListView Vertical while loop 1000 times! something is wrong!"), 1);
  EXPECT_EQ(engine_->ShownItemCount(), 1000);
  Step();  // the next step carries on
  // The second step runs into the limit again, since 100000 items are far from used up.
  EXPECT_EQ(CountErrors("UpdateListView Vertical while loop 1000 times! something is wrong!"), 2);
}

class ListEngineLua : public ListEngine {
 protected:
  host::lua::FunctionRef Over() {
    std::string error;
    // Defining calls anew empties the log, which matters because the Lua state is a member and
    // survives the fixture's rebuild between cases.
    EXPECT_TRUE(lua_.DoBuffer("calls = {} function over(v) calls[#calls + 1] = tostring(v) end",
                              "=test", &error))
        << error;
    lua_getglobal(lua_.L(), "over");
    // The reference is taken from the top of the stack and stays usable after the pop, which
    // leaves the stack as it was.
    auto fn = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return fn;
  }
  std::string Calls() {
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer("out = table.concat(calls, ',')", "=test", &error)) << error;
    lua_getglobal(lua_.L(), "out");
    // The text is copied before the pop, because Lua may free the string once it is off the stack.
    std::string s = lua_tostring(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return s;
  }
  host::lua::State lua_;
};

TEST_F(ListEngineLua, FrameSplittingCountsDownThenSweepsWithinOneFrame) {
  struct Case {
    int count;
    const char* calls_after;
    bool still_on;
  };
  // A count of 2 gives two callbacks and then turns splitting off. A count of -1 does not run out,
  // so splitting is still on after 40 steps.
  for (const Case& c : {Case{2, "true,true", false}, Case{-1, nullptr, true}}) {
    SCOPED_TRACE(c.count);
    TearDown();
    SetUp();
    auto over = Over();
    ListOptions opt;
    opt.before_init = [&](UGUIScrollViewFunction& e) {
      e.EnableFrameOptimization(true);
      e.SetFrameOptimizationCount(c.count);
      e.SetFrameOverLuaFunction(over);
    };
    MakeList(opt);
    // One pass per frame: the first screen is spread over frames.
    EXPECT_TRUE(engine_->Updateing());
    EXPECT_LT(engine_->ShownItemCount(), 5);
    Steps(40);
    EXPECT_EQ(engine_->FrameOptimization(), c.still_on);
    if (c.calls_after) {
      EXPECT_EQ(Calls(), c.calls_after);
      // Back to whole sweeps: a jump fills the screen within the call.
      engine_->MovePanelToItemIndex(60, 0);
      EXPECT_FALSE(engine_->Updateing());
      EXPECT_GE(engine_->ShownItemCount(), 10);
    } else {
      // The number of callbacks is not fixed here, so the log only has to be longer than three
      // entries of true.
      EXPECT_GT(Calls().size(), std::string("true,true,true").size());
    }
    ExpectChain();
  }
}

TEST_F(ListEngine, DragsAreIgnoredDuringASplitUpdateAndFromASecondButton) {
  int begins = 0, drags = 0, ends = 0;
  ListOptions opt;
  opt.before_init = [&](UGUIScrollViewFunction& e) {
    e.EnableFrameOptimization(true);
    e.SetFrameOptimizationCount(1);
    e.OnBeginDragAction() = [&](host::PointerEventData&) { ++begins; };
    e.OnDragingAction() = [&](host::PointerEventData&) { ++drags; };
    e.OnEndDragAction() = [&](host::PointerEventData&) { ++ends; };
  };
  MakeList(opt);
  ASSERT_TRUE(engine_->Updateing());
  // While a split update runs, the begin and end hooks still fire but movement in between is
  // ignored. That accounts for the one begin and one end counted further down.
  BeginDrag({400, 300});
  DragTo({400, 320});
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(drags, 0);
  EndDrag({400, 320});
  Steps(30);
  ASSERT_FALSE(engine_->Updateing());

  // By now the list accepts drags, so the unchanged counters show that it is the button that is
  // refused.
  for (auto b : {host::InputButton::Right, host::InputButton::Middle}) {
    BeginDrag({400, 300}, b);
    EXPECT_FALSE(engine_->Draging());
    DragTo({400, 320}, b);
    EndDrag({400, 320}, b);
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(drags, 0);
  EXPECT_EQ(ends, 1);
  BeginDrag({400, 300});
  DragTo({400, 320});
  EXPECT_TRUE(engine_->Draging());
  EXPECT_EQ(drags, 1);
}

TEST_F(ListEngine, VisibleFirstIndexWithNothingShownIsMinusOne) {
  ListOptions opt;
  opt.count = 0;
  MakeList(opt);
  EXPECT_EQ(engine_->VisibalFistIndex(), -1);
  engine_->SetListItemCount(10, true, false);
  EXPECT_EQ(engine_->VisibalFistIndex(), 0);
}

// The lowest shown index used to be taken for "none yet" while it was negative, so shown indices
// -3..2 answered 0.
TEST_F(ListEngine, VisibleFirstIndexIsTheLowestShownIndexAlsoWhenNegative) {
  MakeList();
  Step();
  const auto& shown = engine_->ItemLists();
  // Three items are the least that let a run of indices cross from negative to positive.
  ASSERT_GE(shown.size(), 3u);
  const int n = static_cast<int>(shown.size());
  struct Case {
    int first;
    int step;
    // The descending case puts the lowest index last: with 11 items it runs from 7 down to -3. An
    // answer taken from the first item alone would be wrong there.
    int expected;
  } cases[] = {{-3, 1, -3}, {n - 1 - 3, -1, -3}, {-10, 1, -10}, {0, 1, 0}, {4, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " step " << c.step);
    // Indices are overwritten in place and no step follows, so the engine does not lay out or
    // recycle by the made up numbers before they are read.
    for (int i = 0; i < n; ++i) shown[i]->SetItemIndex(c.first + i * c.step);
    EXPECT_EQ(engine_->VisibalFistIndex(), c.expected);
  }
}

// A paused frame (no frame time) used to divide by zero in the position refresh and write an
// infinite velocity into the scroll rect while dragging.
TEST_F(ListEngine, APausedFrameKeepsTheLastVelocity) {
  MakeList();
  Step();
  BeginDrag({400, 300});
  DragTo({400, 340});
  Step();
  DragTo({400, 380});
  Step(0);
  // Moving the container by hand gives the refresh a distance to divide by the frame time, which
  // Step(0) has just left at zero.
  SetContainerMain(ContainerMain() + 15);
  engine_->RefreshAllShownItem();
  EXPECT_TRUE(std::isfinite(facade_->velocity().x));
  EXPECT_TRUE(std::isfinite(facade_->velocity().y));
}

TEST_F(ListEngine, InitialisationMessages) {
  auto bad = UGUISVInitConfig::CopyDefaultInitParam();
  // Neither recycle distance exceeds its creation distance. Each end is checked separately, so
  // there is one message for each, and the list still fills.
  bad->DistanceForRecycle0 = 100;
  bad->DistanceForRecycle1 = 200;
  ListOptions opt;
  opt.config = bad;
  MakeList(opt);
  EXPECT_EQ(CountErrors("mDistanceForRecycle0 should be bigger than mDistanceForNew0"), 1);
  EXPECT_EQ(CountErrors("mDistanceForRecycle1 should be bigger than mDistanceForNew1"), 1);
  EXPECT_GT(engine_->ShownItemCount(), 0);  // it goes on
  // The second call reports the repeat and yet gets as far as registering the item template again,
  // hence the message about row.
  engine_->InitScrollView(100, Factory(), nullptr);
  EXPECT_EQ(CountErrors("UGUISVItemRoot.InitListView method can be called only once."), 1);
  EXPECT_EQ(CountErrors("A item kiton with name row has existed!"), 1);

  auto lone = host::SceneObject::Create("lone");
  auto engine = lone->AddComponent<UGUIScrollViewFunction>();
  engine->InitScrollView(10, Factory(), UGUISVInitConfig::CopyDefaultInitParam());
  EXPECT_EQ(CountErrors("ListView Init Failed! ScrollRect component not found!"), 1);
  EXPECT_FALSE(engine->ListViewInited());
  // The tuning record is copied before the search for the scroll rect fails, so its threshold is
  // in place although the list is not initialised.
  EXPECT_NEAR(engine->SnapFinishThreshold(), 0.01f, 1e-6);  // copied all the same
}

}  // namespace
}  // namespace orv
