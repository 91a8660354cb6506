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
    if (first->ItemIndex() > 0) EXPECT_GE(BeyondLead(Near(first)), 200 - 1e-3);
    if (last->ItemIndex() < opt_.count - 1) EXPECT_GE(BeyondTrail(Far(last)), 200 - 1e-3);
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
      to[Ax()] -= Dir() * 50.0f * static_cast<float>(i);
      DragTo(to);
      Step();
      EXPECT_EQ(engine_->ItemLists().front()->ItemIndex(), 0);
      EXPECT_GE(engine_->ShownItemCount(), static_cast<int>(most));
      most = engine_->ShownItemCount();
    }
    host::Vector2 end = at;
    end[Ax()] -= Dir() * 400.0f;
    EndDrag(end);
    Steps(100);
    EXPECT_GT(engine_->ItemLists().front()->ItemIndex(), 0);
    ExpectChain();
    ExpectCoverage();
    EXPECT_TRUE(errors_.empty()) << errors_.front();
  }
}

}  // namespace
}  // namespace orv
