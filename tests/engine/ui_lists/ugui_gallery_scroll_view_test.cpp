// The gallery: the styling by distance from the snap centre, the drawing order, the cells past
// the data and the style callback, run by the facade once per frame.
#include "engine/ui_lists/ugui_gallery_scroll_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/ui_lists/ugui_item_root.h"
#include "tests/engine/ui_lists/grid_fixture.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

TEST(UGUIGalleryScrollView, StylesByDistanceFromTheSnapCentre) {
  struct Case {
    float d, alpha, pull;
  } cases[] = {{0, 0.95f, 1},      {70, 0.9f, 0.9f},  {-70, 0.9f, 0.9f},
               {35, 0.95f, 0.95f}, {420, 0.9f, 0.4f}, {1000, 0.9f, 0.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    const auto s = UGUIGalleryScrollView::StyleAt(c.d);
    EXPECT_NEAR(s.alpha, c.alpha, 1e-5);
    EXPECT_NEAR(s.pull, c.pull, 1e-5);
  }
}

class Gallery : public test::GridFixture {
 protected:
  void MakeGallery(int per_row, int count, const host::Vector2& cell) {
    auto info = Info({.per_row = per_row, .count = count, .axis = MoveAxisDirection::LeftToRight});
    info->SVItemConfigs[0]->childCellSize = cell;
    info->SVItemConfigs[0]->itemRootSize = {cell.x * per_row + 5 * (per_row - 1), cell.y};
    info->viewType = ScrollViewType::Gallery;
    info->isItemSnapEnabel = true;
    info->positionOffset = {10, 4};
    Create(info);
    facade_->Show();
    gallery_ = std::dynamic_pointer_cast<UGUIGalleryScrollView>(facade_->GetScrollView());
    ASSERT_TRUE(gallery_);
  }
  std::shared_ptr<UGUIGalleryScrollView> gallery_;
};

TEST_F(Gallery, EachFrameStylesTheShownItemsAndDrawsTheNearestOnTop) {
  MakeGallery(1, 10, {100, 100});
  Run(R"(
    styled = 0
    gallery_style = function(item, index, nearest) styled = styled + 1 end
  )");
  facade_->SetGallertStyleUpdateFunction(Fn("gallery_style"));
  Steps(3);
  engine_->MovePanelToItemIndex(3, 0);
  Steps(3);
  Run("styled = 0");
  Step();
  const auto& shown = engine_->ItemLists();
  ASSERT_GE(shown.size(), 3u);
  lua_getglobal(lua_.L(), "styled");
  EXPECT_EQ(lua_tointeger(lua_.L(), -1), static_cast<int>(shown.size()));
  lua_pop(lua_.L(), 1);
  const int m = engine_->CurSnapNearestItemIndex();
  ASSERT_GE(m, 0);
  std::map<int, int> sibling;
  for (const auto& item : shown) {
    SCOPED_TRACE(item->ItemIndex());
    const auto s = UGUIGalleryScrollView::StyleAt(item->DistanceWithViewPortSnapCenter());
    const auto scale = item->transform()->localScale();
    if (item->ItemIndex() == m)
      EXPECT_EQ(scale, host::Vector3(1, 1, 1));
    else
      EXPECT_EQ(scale, host::Vector3(s.alpha, s.alpha, 1));
    auto group = item->GetComponent<host::CanvasGroup>();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->alpha(), s.alpha);
    const auto p = item->transform()->localPosition();
    const auto last = item->LastPosition();
    EXPECT_FLOAT_EQ(p.x, last.x - s.pull * 10);
    EXPECT_FLOAT_EQ(p.y, last.y - s.pull * 4);
    EXPECT_EQ(p.z, 1);
    sibling[item->ItemIndex()] = item->transform()->GetSiblingIndex();
  }
  // The nearest is drawn last; items after it are drawn first, later ones beneath earlier ones.
  std::vector<int> drawn, expected;
  for (const auto& [index, order] : sibling) drawn.push_back(index);
  std::sort(drawn.begin(), drawn.end(), [&](int a, int b) { return sibling[a] < sibling[b]; });
  for (auto it = sibling.rbegin(); it != sibling.rend(); ++it)
    if (it->first > m) expected.push_back(it->first);
  ASSERT_GT(m, sibling.begin()->first);
  ASSERT_LT(m, sibling.rbegin()->first);
  // Between them the items before the nearest, in the order earlier frames left them.
  std::sort(drawn.begin() + expected.size(), drawn.end() - 1);
  for (const auto& [index, order] : sibling)
    if (index < m) expected.push_back(index);
  expected.push_back(m);
  EXPECT_EQ(drawn, expected);
}

// The late step used to move the content by itself whenever the pull offset had an x part: the
// engine took the pulled position of the first item as a move of its own and made up for it.
TEST_F(Gallery, AStripAtRestStaysAtRestWithAPullOffset) {
  MakeGallery(1, 10, {100, 100});
  // Where each shown item is on screen.
  auto on_screen = [&] {
    std::map<int, host::Vector3> at;
    for (const auto& item : engine_->ItemLists())
      at[item->ItemIndex()] = item->transform()->position();
    return at;
  };
  auto expect_still = [&](const char* when) {
    SCOPED_TRACE(when);
    const int nearest = engine_->CurSnapNearestItemIndex();
    ASSERT_GE(nearest, 0);
    const auto content = engine_->Container()->localPosition();
    const auto placed = on_screen();
    for (int frame = 0; frame < 60; ++frame) {
      SCOPED_TRACE(frame);
      Step();
      ASSERT_EQ(engine_->CurSnapNearestItemIndex(), nearest);
      ASSERT_EQ(engine_->Container()->localPosition(), content);
    }
    EXPECT_EQ(on_screen(), placed);
  };
  engine_->MovePanelToItemIndex(5, 0);
  Steps(30);  // the snap settles
  expect_still("after a jump");
  const int before = engine_->CurSnapNearestItemIndex();
  BeginDrag({400, 300});
  for (int x = 390; x >= 160; x -= 10) {
    DragTo({static_cast<float>(x), 300});
    Step();
  }
  EndDrag({160, 300});
  Steps(60);
  EXPECT_GT(engine_->CurSnapNearestItemIndex(), before);
  expect_still("after a drag");
  // A refresh between frames sees the engine's own places too: nothing moves on screen.
  const auto placed = on_screen();
  facade_->RefreshAllShownItem();
  Step();
  for (const auto& [index, at] : on_screen()) {
    SCOPED_TRACE(index);
    if (placed.count(index)) {
      EXPECT_EQ(at, placed.at(index));
    }
  }
  expect_still("after a refresh");
}

TEST_F(Gallery, CellsPastTheDataAreDeactivatedAndReportedHidden) {
  MakeGallery(2, 5, {40, 40});
  Step();
  const auto lines = Log();
  Lines hidden;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(hidden),
               [](const std::string& l) { return l.rfind("hide", 0) == 0; });
  EXPECT_EQ(hidden, (Lines{"hide 2 1 false", "hide 3 0 false", "hide 3 1 false", "hide 4 0 false",
                           "hide 4 1 false"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "show 0 0 templateItem22_child_0 0 false"), 1);
  auto row = engine_->GetShownItemByItemIndex(3)->GetComponent<UGUIItemRoot>();
  for (const auto& cell : row->itemList) EXPECT_FALSE(cell->gameObject()->activeSelf());
  row = engine_->GetShownItemByItemIndex(2)->GetComponent<UGUIItemRoot>();
  EXPECT_TRUE(row->itemList[0]->gameObject()->activeSelf());
  EXPECT_FALSE(row->itemList[1]->gameObject()->activeSelf());
}

TEST_F(Gallery, TheFacadeForwardsTheOffsetOnlyToTheLayout) {
  MakeGallery(1, 10, {100, 100});
  facade_->SetItemPositionOffset({7, 0});
  EXPECT_EQ(gallery_->m_PositionOffset, host::Vector2(7, 0));
  facade_->SetAutoEngineOperater(true);
  EXPECT_TRUE(gallery_->m_AutoOperater);
}

}  // namespace
}  // namespace orv
