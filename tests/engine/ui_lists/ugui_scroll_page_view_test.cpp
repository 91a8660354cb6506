// The page view: the page a drag ends on, the dots, the page reports to Lua and the facade's page
// operations, driven by injected drags and by a script.
#include "engine/ui_lists/ugui_scroll_page_view.h"

#include <gtest/gtest.h>

#include "engine/ui/ugui_event_listener.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "tests/engine/ui_lists/grid_fixture.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

TEST(UGUIScrollPageView, PageAfterDragTurnsOnePageOnAFlingAndStaysInsideTheList) {
  struct Case {
    float v, x;
    int m, page;
  } cases[] = {
      {50, -30, 2, 2},    // slow: back to the nearest page
      {-50, 30, 2, 2},    // slow the other way
      {-200, -30, 2, 3},  // left fling, left edge past the viewport's: next page
      {200, -30, 2, 2},   // right fling while the page hangs left: stays
      {200, 30, 2, 1},    // right fling, edge right of the viewport's: previous page
      {-200, 30, 2, 2},   // left fling while the page hangs right: stays
      {200, 0, 2, 1},     // edge exactly on: by the direction
      {-200, 0, 2, 3},   {100, 0, 2, 1},     // exactly the threshold counts as a fling
      {200, 10, 0, 0},                       // past page 0
      {200, 0, 0, 0},    {-200, -10, 4, 4},  // past the last page
      {-200, 0, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.v) + " " + std::to_string(c.x) + " " + std::to_string(c.m));
    EXPECT_EQ(UGUIScrollPageView::PageAfterDrag(c.v, c.x, c.m, 100, 5), c.page);
  }
  // No threshold (no cell size): a resting drag with the edge on turns forwards.
  EXPECT_EQ(UGUIScrollPageView::PageAfterDrag(0, 0, 2, 0, 5), 3);
}

class PageView : public test::GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    Run(R"(
      function cut(p) log[#log + 1] = 'cut ' .. p end
      function page_show(cell, p, i, extra)
        log[#log + 1] = string.format('page %d %d %s', p, i, tostring(extra))
      end
    )");
  }
  std::shared_ptr<SVInfo> PageInfo(int pages = 5) {
    auto info = Info({.per_row = 1, .count = 0, .axis = MoveAxisDirection::LeftToRight});
    auto& config = *info->SVItemConfigs[0];
    config.childCellSize = {200, 300};
    config.itemRootSize = {200, 300};
    info->viewType = ScrollViewType::GridPageView;
    info->pageCount = pages;
    info->isItemSnapEnabel = true;
    info->OnPageCutCallBack = Fn("cut");
    info->OnUpdateFunctionShow = Fn("page_show");
    return info;
  }
  void MakePages(const std::shared_ptr<SVInfo>& info) {
    Create(info);
    facade_->Show();
    page_ = std::dynamic_pointer_cast<UGUIScrollPageView>(facade_->GetScrollView());
    ASSERT_TRUE(page_);
    Steps(5);
  }
  // Rests on page p (by a dot-free jump), the log emptied.
  void RestOn(int p) {
    engine_->MovePanelToItemIndex(p, 0);
    Steps(20);
    ASSERT_EQ(engine_->CurSnapNearestItemIndex(), p);
    Log();
  }
  // A quick horizontal swipe of `dx` pixels in three frames.
  void Swipe(float dx) {
    BeginDrag({400, 300});
    for (int k = 1; k <= 3; ++k) {
      DragTo({400 + dx * k / 3, 300});
      Step();
    }
    EndDrag({400 + dx, 300});
  }
  static bool InsideList(const std::string& line) {
    if (line.rfind("cut ", 0) != 0) return true;
    const int p = std::stoi(line.substr(4));
    return p >= 0 && p < 5;
  }

  std::shared_ptr<UGUIScrollPageView> page_;
};

TEST_F(PageView, ShowBuildsOneRowPerPageAndReportsCellsWithThreeArguments) {
  MakePages(PageInfo());
  EXPECT_EQ(page_->PageCount(), 5);
  EXPECT_EQ(engine_->ItemTotalCount(), 5);
  ASSERT_TRUE(page_->InitConfig());
  EXPECT_EQ(page_->InitConfig()->SnapVecThreshold, 99999);
  EXPECT_EQ(engine_->SnapVecThreshold(), 99999);
  const auto lines = Log();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "page 0 0 nil");
  EXPECT_FALSE(page_->OnGetItemByIndex(engine_.get(), 5));
  EXPECT_FALSE(page_->OnGetItemByIndex(engine_.get(), -1));
}

TEST_F(PageView, ALeftFlingFromPageTwoRestsOnPageThree) {
  MakePages(PageInfo());
  RestOn(2);
  Swipe(-120);
  Steps(60);
  EXPECT_EQ(engine_->CurSnapNearestItemIndex(), 3);
  const auto lines = Log();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "cut 3");
  for (const auto& line : lines) EXPECT_TRUE(InsideList(line)) << line;
}

TEST_F(PageView, FlingsPastEitherEndReportOnlyPagesOfTheList) {
  MakePages(PageInfo());
  RestOn(0);
  Swipe(120);
  Steps(60);
  EXPECT_EQ(engine_->CurSnapNearestItemIndex(), 0);
  auto lines = Log();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "cut 0");
  for (const auto& line : lines) EXPECT_TRUE(InsideList(line)) << line;
  RestOn(4);
  Swipe(-120);
  Steps(60);
  EXPECT_EQ(engine_->CurSnapNearestItemIndex(), 4);
  lines = Log();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "cut 4");
  for (const auto& line : lines) EXPECT_TRUE(InsideList(line)) << line;
}

TEST_F(PageView, DotsComeFromTheTableAndAFarDotTurnsOnePage) {
  std::vector<std::string> warnings;
  host::HostLog::Subscribe([&](std::string_view text, std::string_view, host::LogType type) {
    if (type == host::LogType::Warning) warnings.emplace_back(text);
  });
  for (int k = 0; k < 5; ++k) {
    const std::string name = "dot" + std::to_string(k);
    SetGlobal(name.c_str(), Node(name, {10, 10}, window_));
  }
  Run("dots = {dot0, dot1, 'not a dot', dot2, dot3, dot4}");
  auto info = PageInfo();
  info->CellDots = Table("dots");
  MakePages(info);
  EXPECT_EQ(warnings, (Lines{"dots param is error , select scenode"}));
  const auto dots = page_->Dots();
  ASSERT_EQ(dots.size(), 5u);
  auto listener = dots[4]->GetComponent<UGUIEventListener>();
  ASSERT_TRUE(listener);
  ASSERT_TRUE(listener->ClickedHandler());
  EXPECT_EQ(*listener->ClickedHandler(), (std::vector<uint8_t>{0}));
  RestOn(1);
  host::PointerEventData click(nullptr);
  listener->OnPointerClick(click);
  EXPECT_EQ(Log(), (Lines{"cut 2"}));
  EXPECT_EQ(page_->GetLastSnapTargetItemIndex(), 2);
  Steps(40);
  EXPECT_EQ(engine_->CurSnapNearestItemIndex(), 2);
  // The current page's dot does nothing.
  Log();
  dots[2]->GetComponent<UGUIEventListener>()->OnPointerClick(click);
  EXPECT_EQ(Log(), Lines{});
  // Binding the dots again (SetItemCount runs OperaterInfo) leaves one handler per dot.
  facade_->SetItemCount(0, false);
  RestOn(1);
  listener->OnPointerClick(click);
  EXPECT_EQ(Log(), (Lines{"cut 2"}));
}

TEST_F(PageView, SetPageWithTheCurrentPageDoesNothingAndARebuiltRowReportsItsPage) {
  MakePages(PageInfo());
  RestOn(1);
  const auto before = engine_->SnapData();
  page_->SetPage(1);
  EXPECT_EQ(engine_->SnapData().snapStatus, before.snapStatus);
  EXPECT_EQ(engine_->GetLastSnapTargetItemIndex(), before.snapTargetIndex);
  page_->SetPage(3);
  EXPECT_EQ(engine_->GetLastSnapTargetItemIndex(), 3);
  EXPECT_EQ(engine_->SnapData().snapStatus, SnapStatus::TargetHasSet);
  EXPECT_EQ(Log(), Lines{});  // SetPage reports nothing itself
  Steps(40);
  Log();
  facade_->RefreshAllShownItem();
  const auto lines = Log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "cut 3"), 1) << ::testing::PrintToString(lines);
}

TEST_F(PageView, AScriptDrivesThePagesThroughTheFacade) {
  SetGlobal("window", window_);
  SetGlobal("cell_template", template_);
  Run(R"(
    local config = SVItemConfig.New()
    config.template = cell_template
    config.childCellSize = Vector2.New(200, 300)
    config.itemRootSize = Vector2.New(200, 300)
    local info = SVInfo.New()
    info.luaTable = {config}
    info.parent = window
    info.viewType = ScrollViewType.GridPageView
    info.moveAxis = MoveAxisDirection.LeftToRight
    info.itemCountPerRow = 1
    info.pageCount = 3
    info.isItemSnapEnabel = true
    info.OnPageCutCallBack = cut
    sv = UGUITool.CreateSVComponent(info)
    sv:Show()
    pages = sv:GetScrollView()
  )");
  Steps(5);
  Run(R"(
    log = {}
    sv:CutScrollViewPage(1)
    pages:CutPage(2)
    log[#log + 1] = 'generated ' .. tostring(pages:checkGenerateNew(0))
    log[#log + 1] = 'target ' .. pages:GetLastSnapTargetItemIndex()
  )");
  EXPECT_EQ(Log(), (Lines{"cut 1", "cut 2", "generated true", "target 1"}));
  Steps(40);
  // The jump rebuilds the rows (the current page's row reports it), then reports the new page.
  Run("log = {} sv:JumpAssignItemIndex(2)");
  EXPECT_EQ(Log(), (Lines{"cut 1", "cut 2"}));
}

}  // namespace
}  // namespace orv
