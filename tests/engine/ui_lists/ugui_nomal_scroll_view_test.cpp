// The normal grid layout: rows of cells reported to Lua, the padded-out cells of the last row,
// the frame-split cell callback and the refresh of a shown row.
#include "engine/ui_lists/ugui_nomal_scroll_view.h"

#include <gtest/gtest.h>

#include "engine/ui_lists/ugui_item_root.h"
#include "tests/engine/ui_lists/grid_fixture.h"

namespace orv {
namespace {

using Grid = test::GridFixture;
using Lines = std::vector<std::string>;

// The row count is n / c rounded up: 10 cells at 3 per row need 4 rows, 9 need 3. Zero columns
// give zero rows instead of a division by zero, and a negative column count carries its sign
// through, so 5 and -1 give -5.
TEST(UGUINomalScrollView, CountsRowsOfTheData) {
  struct Case {
    int n, c, rows;
  } cases[] = {{0, 0, 0}, {10, 0, 0}, {10, 3, 4},  {9, 3, 3}, {1, 3, 1},
               {0, 3, 0}, {7, 1, 7},  {5, -1, -5}, {0, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " / " + std::to_string(c.c));
    EXPECT_EQ(UGUINomalScrollView::RowCount(c.n, c.c), c.rows);
  }
}

// Fetches the cell holder of row r, or null when the engine does not show that row.
std::shared_ptr<UGUIItemRoot> Row(const std::shared_ptr<UGUIScrollViewFunction>& engine, int r) {
  auto item = engine->GetShownItemByItemIndex(r);
  return item ? item->GetComponent<UGUIItemRoot>() : nullptr;
}

TEST_F(Grid, ShowsEachDataCellInOrderAndPadsTheLastRow) {
  Make();
  Step();
  // Three cells per row and ten data cells fill rows 0 to 2 and leave one cell for row 3. Its
  // other two cells are still reported, but as hidden.
  EXPECT_EQ(
      Log(),
      (Lines{"show 0 0 templateItem22_child_0 0 true", "show 0 1 templateItem22_child_1 0 true",
             "show 0 2 templateItem22_child_2 0 true", "show 1 0 templateItem22_child_0 1 true",
             "show 1 1 templateItem22_child_1 1 true", "show 1 2 templateItem22_child_2 1 true",
             "show 2 0 templateItem22_child_0 2 true", "show 2 1 templateItem22_child_1 2 true",
             "show 2 2 templateItem22_child_2 2 true", "show 3 0 templateItem22_child_0 3 true",
             "hide 3 1 true", "hide 3 2 true"}));
  auto row = Row(engine_, 3);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->gameObject()->name(), "templateItem22_3");
  ASSERT_EQ(row->itemList.size(), 3u);
  EXPECT_EQ(row->itemList[0]->transform()->localScale(), host::Vector3(1, 1, 1));
  // The padded cells are hidden by a zero scale, while the data cell beside them keeps scale 1.
  for (int i : {1, 2}) EXPECT_EQ(row->itemList[i]->transform()->localScale(), host::Vector3());
}

// A refresh of the last row once showed its padded cells at scale 1 and reported cell indices
// past the data to Lua.
TEST_F(Grid, RefreshingTheLastRowKeepsItsPaddedCellsHidden) {
  Make();
  Step();
  // Reading the log empties it, so the check below sees just the lines of the refresh.
  Log();
  auto item = facade_->GetScrollView()->OnGetItemByIndexNoActive(engine_.get(), 3);
  ASSERT_TRUE(item);
  EXPECT_EQ(Log(),
            (Lines{"show 3 0 templateItem22_child_0 3 true", "hide 3 1 true", "hide 3 2 true"}));
  auto row = Row(engine_, 3);
  EXPECT_EQ(row->itemList[1]->transform()->localScale(), host::Vector3());
  EXPECT_EQ(row->itemList[2]->transform()->localScale(), host::Vector3());
}

TEST_F(Grid, RefreshingARowThatIsNotShownWarns) {
  std::vector<std::string> warnings;
  host::HostLog::Subscribe([&](std::string_view text, std::string_view, host::LogType type) {
    if (type == host::LogType::Warning) warnings.emplace_back(text);
  });
  // At three cells per row this makes 100 rows, so row 90 exists in the data but is far outside
  // the viewport.
  Make({.count = 300});
  Step();
  auto layout = facade_->GetScrollView();
  EXPECT_FALSE(layout->OnGetItemByIndexNoActive(engine_.get(), 90));
  EXPECT_FALSE(layout->OnGetItemByIndexNoActive(engine_.get(), -1));
  EXPECT_FALSE(layout->OnGetItemByIndex(engine_.get(), -1));
  // All three calls return null, yet just one warning is logged between them.
  EXPECT_EQ(warnings, (Lines{"svroot call null!"}));
}

TEST_F(Grid, FrameCellsGetTheirCallbackBeforeShowAndNoAnimationHook) {
  Run(R"(
    function frame(cell, r, i, row, key, group)
      log[#log + 1] = string.format('frame %d %d %s %s', r, i, key, tostring(group ~= nil))
    end
    function anim(cell, r) log[#log + 1] = 'anim' end
  )");
  // Two data cells in a row of three leave one padded cell, which must not get the frame callback.
  auto info = Info({.count = 2});
  info->isFrameOptimization = true;
  info->sv_anim_key = "fade";
  info->OnFrameCellCallBack = Fn("frame");
  info->OnLuaAnimConfigLuaFunction = Fn("anim");
  info->ScrollAnimControlState = true;
  Create(info);
  facade_->Show();
  // The cells are spread over frames, so one step would not be enough to see the whole row.
  Steps(3);
  // Each data cell gets its frame callback right before its own show, and the padded cell is just
  // hidden. No anim line appears although the hook is set and the animation state is on.
  EXPECT_EQ(Log(), (Lines{"frame 0 0 fade true", "show 0 0 templateItem22_child_0 0 true",
                          "frame 0 1 fade true", "show 0 1 templateItem22_child_1 0 true",
                          "hide 0 2 true"}));
}

}  // namespace
}  // namespace orv
