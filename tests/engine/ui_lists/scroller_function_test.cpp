// The cell layer of the cell scroller: the layout pass's first index and position, pool growth,
// the circular reuse of cells and items, forced and unforced passes with their hooks, and a
// template without a cell.
#include "engine/ui_lists/scroller_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ui_lists/gallery_cell.h"
#include "tests/engine/ui_lists/scroller_fixture.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// The cell layer with its hooks logged: "show i", "hide i", "place i p" (p the cell's place in
// the span, 0..1) and "before i". Its context's scroll size (1, 1) makes n = 1 - p.
class LoggedCells : public ScrollerFunction<ItemData, Context> {
 public:
  std::weak_ptr<host::SceneObject> kiton;
  Lines log;

  std::shared_ptr<host::SceneObject> CellKiton() const override { return kiton.lock(); }
  void Initialize() override {
    Context->SetCalculateScrollSize([] { return std::pair<float, float>{1, 1}; });
  }
  void CellShowFunction(Cell&, int index) override { log.push_back("show " + Num(index)); }
  void CellHideFunction(Cell&, int index) override { log.push_back("hide " + Num(index)); }
  void CellUpdateOver(Cell&, int index, float n) override {
    char place[16];
    std::snprintf(place, sizeof place, "%.2f", 1 - n);
    log.push_back("place " + Num(index) + " " + place);
  }
  void CellMoveBeforeCallBack(Cell&, Cell* other) override {
    log.push_back("before " + std::string(other ? "other" : "null"));
  }
  Lines Take() { return std::exchange(log, {}); }

 private:
  static std::string Num(int i) { return std::to_string(i); }
};

class ScrollerCells : public test::ScrollerFixture {
 protected:
  void Make(int items, float interval = 0.2f, bool loop = false, bool with_cell = true) {
    auto o = Node("cells", {500, 500}, root_);
    cells_ = o->AddComponent<LoggedCells>();
    container_ = Node("Container", {500, 500}, o);
    auto kiton = Node("item_cell", {500, 500}, o);
    if (with_cell) kiton->AddComponent<GalleryCell>();
    kiton->SetActive(false);
    cells_->kiton = kiton;
    kiton_ = kiton;
    cells_->m_CellContainer = container_->transform();
    cells_->m_CellInterval = interval;
    cells_->m_Loop = loop;
    std::vector<std::shared_ptr<ItemData>> data;
    for (int i = 0; i < items; ++i)
      data.push_back(std::make_shared<ItemData>("Cell " + std::to_string(i)));
    cells_->UpdateContents(data);
  }

  std::shared_ptr<LoggedCells> cells_;
  std::shared_ptr<host::SceneObject> container_;
  std::shared_ptr<host::SceneObject> kiton_;
};

TEST_F(ScrollerCells, LayoutPassPlacesCellsFromTheFirstIndex) {
  struct Case {
    float position;
    Lines expected;
  } cases[] = {
      // q = -2.5: first index -2 at 0.1; item 0 at 0.5, indices -2 and -1 hidden.
      {0,
       {"hide -2", "hide -1", "show 0", "place 0 0.50", "show 1", "place 1 0.70", "show 2",
        "place 2 0.90"}},
      // q = -2.25: first index -2 at 0.05.
      {0.25f,
       {"hide -2", "hide -1", "show 0", "place 0 0.45", "show 1", "place 1 0.65", "show 2",
        "place 2 0.85"}},
      // The last item runs out before the span ends.
      {8,
       {"show 6", "place 6 0.10", "show 7", "place 7 0.30", "show 8", "place 8 0.50", "show 9",
        "place 9 0.70", "hide 10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    Make(10);
    cells_->Take();
    cells_->UpdatePosition(c.position, true, -1);
    EXPECT_EQ(cells_->Take(), c.expected);
    EXPECT_EQ(cells_->pool.size(), 5u);
  }
}

TEST_F(ScrollerCells, CellsSitAlongTheAxisAndShowTheirItem) {
  Make(10);
  int shown = 0;
  for (const auto& cell : cells_->pool) {
    if (!cell->IsVisible()) continue;
    ++shown;
    // Local place S/2 - S * p with S = 1, so item 0 at 0.5 sits at 0.
    const float p = 0.5f + 0.2f * cell->Index;
    EXPECT_NEAR(cell->transform()->localPosition().y, 0.5f - p, 1e-5) << cell->Index;
    EXPECT_EQ(cell->transform()->parent(), container_->transform());
    EXPECT_EQ(cell->Context, cells_->Context);
  }
  EXPECT_EQ(shown, 3);
  cells_->Context->SetScrollDirection(ScrollDirection::Horizontal);
  cells_->UpdatePosition(0);
  for (const auto& cell : cells_->pool) {
    if (cell->IsVisible() && cell->Index == 1) {
      EXPECT_NEAR(cell->transform()->localPosition().x, 0.2f, 1e-5);
    }
  }
}

TEST_F(ScrollerCells, LoopWrapsIndicesRoundTheItems) {
  Make(3, 0.2f, true);
  EXPECT_EQ(cells_->Take(),
            (Lines{"show 1", "place 1 0.10", "show 2", "place 2 0.30", "show 0", "place 0 0.50",
                   "show 1", "place 1 0.70", "show 2", "place 2 0.90"}));
}

TEST_F(ScrollerCells, ForcedPassReshowsEveryCellAndUnforcedOnlyChangedOnes) {
  Make(10);
  cells_->Take();
  cells_->UpdatePosition(0);
  // Nothing changed: no show, but the hide hook runs again for the hidden cells.
  EXPECT_EQ(cells_->Take(),
            (Lines{"hide -2", "hide -1", "place 0 0.50", "place 1 0.70", "place 2 0.90"}));
  cells_->UpdatePosition(1);
  EXPECT_EQ(cells_->Take(), (Lines{"hide -1", "place 0 0.30", "place 1 0.50", "place 2 0.70",
                                   "show 3", "place 3 0.90"}));
  cells_->Refresh(2);
  EXPECT_EQ(cells_->Take(),
            (Lines{"before null", "hide -1", "show 0", "place 0 0.30", "show 1", "place 1 0.50",
                   "show 2", "place 2 0.70", "show 3", "place 3 0.90"}));
  // A hidden cell is shown again even with the same index.
  for (const auto& cell : cells_->pool)
    if (cell->Index == 1) cell->SetVisible(false);
  cells_->UpdatePosition(1);
  const Lines again = cells_->Take();
  EXPECT_NE(std::find(again.begin(), again.end(), "show 1"), again.end());
  EXPECT_EQ(std::count_if(again.begin(), again.end(),
                          [](const std::string& l) { return l.rfind("show", 0) == 0; }),
            1);
}

// With an interval that does not divide the span, a later pass needs one cell more than the
// first made; the pool grew only when the shortfall exceeded its size, so the span's last cell
// was missing.
TEST_F(ScrollerCells, PoolGrowsByAnyShortfall) {
  Make(10, 0.3f);
  EXPECT_EQ(cells_->pool.size(), 3u);  // 0.2, 0.5, 0.8
  cells_->Take();
  cells_->UpdatePosition(0.5f);  // first at 0.05: 0.05, 0.35, 0.65, 0.95
  EXPECT_EQ(cells_->pool.size(), 4u);
  EXPECT_EQ(cells_->Take(),
            (Lines{"hide -1", "place 0 0.35", "place 1 0.65", "show 2", "place 2 0.95"}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ScrollerCells, TemplateWithoutACellReportsTheError) {
  Make(10, 0.2f, false, false);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "ScrollerCell<ItemData, Context> component not found in item_cell.");
  EXPECT_TRUE(cells_->pool.empty());
  EXPECT_TRUE(cells_->Take().empty());
}

TEST(ScrollerIndex, CircularKeepsTheSignOfTheDividend) {
  struct Case {
    int i, size, out;
  } cases[] = {{-1, 3, 2}, {-3, 3, 0}, {-4, 3, 2}, {-2, 3, 1}, {4, 3, 1}, {2, 0, 0}, {-1, -2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(ScrollerIndex::Circular(c.i, c.size), c.out);
  }
}

}  // namespace
}  // namespace orv
