#include "engine/scene/a_star_find_path.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/q_log.h"
#include "engine/scene/scene_config.h"
#include "tests/support/grid_search.h"

namespace orv {
namespace {

using Route = std::vector<AStarPoint>;

// A grid drawn as rows (row y, character x): '.' free, '#' stored block, 'm' free in the stored
// byte but blocked in the mark layer, 'o' obstruction, '9' block and shadow.
struct Drawn {
  SharedZoneGrid grid;
  int width = 0;
  int height = 0;
  std::vector<AStarPoint> marks;
};

Drawn Draw(const std::vector<std::string>& rows) {
  Drawn d;
  d.height = static_cast<int>(rows.size());
  d.width = static_cast<int>(rows[0].size());
  d.grid = std::make_shared<ZoneGrid>(d.width, std::vector<uint8_t>(d.height, 0));
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      uint8_t& z = (*d.grid)[x][y];
      switch (rows[y][x]) {
        case '#':
          z = SceneConfig::ZONE_TYPE_BLOCK;
          break;
        case 'o':
          z = SceneConfig::ZONE_TYPE_OBSTRUCTION;
          break;
        case '9':
          z = 9;
          break;
        case 'm':
          d.marks.emplace_back(x, y);
          break;
        default:
          break;
      }
    }
  }
  return d;
}

class AStarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    observer_ = QLog::AddObserver([this](int level, std::string_view text) {
      logs_.push_back(std::to_string(level) + " " + std::string(text));
    });
  }
  void TearDown() override { QLog::RemoveObserver(observer_); }

  void Load(const std::vector<std::string>& rows) {
    Drawn d = Draw(rows);
    finder_.init(d.grid, d.width, d.height);
    for (const AStarPoint& p : d.marks) finder_.SetBlock(p.x, p.y, true, false);
  }
  // The turning points of a search, or "none" when it failed.
  std::string Search(AStarPoint s, AStarPoint e, float range = 0, bool use_orignal = false) {
    if (!finder_.FindWay(s, e, use_orignal)) return "none";
    Route route;
    finder_.GenerateInflexPoint(route, range);
    std::string out;
    for (const AStarPoint& p : route)
      out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return out;
  }
  int Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : logs_) n += l.find(text) != std::string::npos;
    return n;
  }

  AStarFindPath finder_;
  std::vector<std::string> logs_;
  int observer_ = 0;
};

TEST_F(AStarTest, RoutesAreTheirTurningPointsEndFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    AStarPoint s, e;
    float range;
    std::string want;
  };
  const Case cases[] = {
      {"straight", {"....."}, {0, 0}, {4, 0}, 0, "(4,0)(0,0)"},
      // The corner is cut diagonally (one free side is enough), each turn is a turning cell.
      {"corner", {"...", "##.", "##.", "##.", "##."}, {0, 0}, {2, 4}, 0, "(2,4)(2,1)(1,0)(0,0)"},
      {"adjacent", {".."}, {0, 0}, {1, 0}, 0, ""},
      {"end within range", {"......"}, {0, 0}, {3, 0}, 5, "(0,0)(0,0)"},
      // Range 2 stops the route at the farthest cell back still within 2 of the end.
      {"shortened by range", {".........."}, {0, 0}, {9, 0}, 2, "(7,0)(0,0)"},
      // Diagonal gap: refused for an ordinary cell, taken when it is the end.
      {"gap to the end", {".#", "#."}, {0, 0}, {1, 1}, 0, ""},
      {"gap before the end", {".#.", "#..", "..."}, {0, 0}, {2, 2}, 0, "none"},
      {"start equals end", {"..."}, {1, 0}, {1, 0}, 0, "none"},
      {"end outside", {"..."}, {0, 0}, {3, 0}, 0, "none"},
      {"end stored block", {"..#"}, {0, 0}, {2, 0}, 0, "none"},
      {"end block and shadow", {"..9"}, {0, 0}, {2, 0}, 0, "none"},
      // A start blocked only by the mark layer is accepted; such an end is never reached.
      {"start marked", {"m.."}, {0, 0}, {2, 0}, 0, "(2,0)(0,0)"},
      {"end marked", {"..m"}, {0, 0}, {2, 0}, 0, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.rows);
    EXPECT_EQ(Search(c.s, c.e, c.range), c.want);
  }
}

TEST_F(AStarTest, StoredBytesAloneCountWithUseOriginal) {
  Load({".m.", ".m.", "..m"});
  EXPECT_EQ(Search({0, 0}, {2, 2}, 0, false), "none");
  EXPECT_EQ(Search({0, 0}, {2, 2}, 0, true), "(2,2)(0,0)");
  // Obstruction cells block only while the switch is on, also as ends.
  Load({".o."});
  EXPECT_EQ(Search({0, 0}, {2, 0}), "(2,0)(0,0)");
  finder_.ObstructionAreaOpenBlock = true;
  EXPECT_EQ(Search({0, 0}, {2, 0}), "none");
  EXPECT_EQ(Search({0, 0}, {1, 0}), "none");
}

TEST_F(AStarTest, ATurnCostsTheTurnPenalty) {
  Load({"...", "##.", "##.", "##.", "##."});
  ASSERT_NE(Search({0, 0}, {2, 4}), "none");
  struct Node {
    int x, y, g;
  };
  // (2,1): straight then a turning diagonal; (2,2): a turn again; (2,3): straight on, no penalty.
  const Node nodes[] = {{1, 0, 10000},
                        {2, 1, 10000 + 14142 + 5001},
                        {2, 2, 29143 + 10000 + 5001},
                        {2, 3, 44144 + 10000}};
  for (const Node& n : nodes) {
    SCOPED_TRACE(std::to_string(n.x) + "," + std::to_string(n.y));
    EXPECT_EQ(finder_.NodeAt(n.x, n.y)->g, n.g);
  }
  EXPECT_EQ(finder_.ParentOf(*finder_.NodeAt(2, 4)), AStarPoint(2, 3));
}

TEST_F(AStarTest, EqualRoutesKeepTheFirstFound) {
  // Around a blocked centre the two halves cost the same; the upper one is pushed first and the
  // heap hands it out first, so the end's parent is (1, 0).
  Load({"...", ".#.", "..."});
  ASSERT_EQ(Search({0, 1}, {2, 1}), "(2,1)(0,1)");
  EXPECT_EQ(finder_.ParentOf(*finder_.NodeAt(2, 1)), AStarPoint(1, 0));
}

TEST_F(AStarTest, ConnectPointsJumpWithoutTurnPenalty) {
  Load({"..#..", "..#..", "..#.."});
  EXPECT_EQ(Search({0, 1}, {4, 1}), "none");
  finder_.AddConnectPoint({1, 1}, {3, 1});
  EXPECT_TRUE(finder_.IsConnectPoint({1, 1}, {3, 1}));
  EXPECT_FALSE(finder_.IsConnectPoint({1, 1}, {3, 2}));
  EXPECT_EQ(Search({0, 1}, {4, 1}), "(4,1)(3,1)(1,1)(0,1)");
  EXPECT_EQ(finder_.NodeAt(3, 1)->g, 20000);

  // A target outside the grid is refused; a new grid clears the links.
  finder_.AddConnectPoint({1, 0}, {9, 0});
  EXPECT_FALSE(finder_.IsConnectPoint({1, 0}, {9, 0}));
  Load({"..#..", "..#..", "..#.."});
  EXPECT_FALSE(finder_.IsConnectPoint({1, 1}, {3, 1}));
  EXPECT_EQ(Search({0, 1}, {4, 1}), "none");
}

TEST_F(AStarTest, CellReadsAndWrites) {
  Load({".9", ".."});
  EXPECT_EQ(finder_.GetZoneInfo(1, 0, true), 9);
  EXPECT_EQ(finder_.GetZoneInfo(5, 0, true), SceneConfig::ZONE_TYPE_BLOCK);
  EXPECT_EQ(finder_.GetZoneInfo(-1, 0, false), SceneConfig::ZONE_TYPE_BLOCK);
  EXPECT_FALSE(finder_.SetBlock(2, 0, true, false));
  // Mark only: the stored byte stays.
  EXPECT_TRUE(finder_.SetBlock(0, 1, true, false));
  EXPECT_EQ(finder_.GetZoneInfo(0, 1, true), 0);
  EXPECT_EQ(finder_.GetZoneInfo(0, 1, false), 1);
  // Gear: the stored byte gains the block bit, and freeing clears every bit.
  EXPECT_TRUE(finder_.SetBlock(1, 1, true, true));
  EXPECT_EQ(finder_.GetZoneInfo(1, 1, true), 1);
  EXPECT_TRUE(finder_.SetBlock(1, 0, false, true));
  EXPECT_EQ(finder_.GetZoneInfo(1, 0, false), 0);

  AStarFindPath fresh;
  EXPECT_EQ(fresh.GetZoneInfo(0, 0, false), SceneConfig::ZONE_TYPE_BLOCK);
  EXPECT_FALSE(fresh.SetBlock(0, 0, true, false));
  EXPECT_FALSE(fresh.FindWay({0, 0}, {1, 0}, false));
}

TEST_F(AStarTest, ArraysAreAllocatedOnceAndGrowOnlyWhenNeeded) {
  const std::string alloc = "KeyPath: AStar AllocNewArray.";
  Load({"...."});
  EXPECT_EQ(Count(alloc + " For better performance, this should be executed only one time !!! "
                          "width=300, height=260"),
            1);
  EXPECT_EQ(finder_.AllocatedWidth(), 300);
  EXPECT_EQ(finder_.AllocatedHeight(), 260);

  // A wider grid enlarges that side only.
  auto wide = std::make_shared<ZoneGrid>(400, std::vector<uint8_t>(10, 0));
  finder_.init(wide, 400, 10);
  EXPECT_EQ(Count("width=400, height=260"), 1);

  // Same size or smaller: no new arrays; the mark layer and the obstruction switch are reset.
  finder_.SetBlock(0, 0, true, false);
  finder_.ObstructionAreaOpenBlock = true;
  finder_.init(wide, 400, 10);
  Load({"..."});
  EXPECT_EQ(Count(alloc), 2);
  EXPECT_EQ(finder_.GetZoneInfo(0, 0, false), 0);
  EXPECT_FALSE(finder_.ObstructionAreaOpenBlock);

  // Raised sizes take effect at the next grid, lowered ones never.
  finder_.SetMaxMapSize(100, 100);
  EXPECT_EQ(Count("SetMaxMapSize: maxWidth = 400, maxHeight = 260"), 1);
  finder_.SetMaxMapSize(500, 100);
  EXPECT_EQ(finder_.MapWidth(), 500);
  EXPECT_EQ(finder_.AllocatedWidth(), 400);
  Load({"..."});
  EXPECT_EQ(Count("width=500, height=260"), 1);
}

TEST_F(AStarTest, MaxMapSizeBeforeTheFirstGridIsExactAndChecked) {
  AStarFindPath f;
  f.SetMaxMapSize(64, 32);
  EXPECT_EQ(Count("SetMaxMapSize: maxWidth = 64, maxHeight = 32"), 1);
  auto grid = std::make_shared<ZoneGrid>(10, std::vector<uint8_t>(40, 0));
  f.init(grid, 10, 40);
  EXPECT_EQ(f.AllocatedWidth(), 64);
  EXPECT_EQ(f.AllocatedHeight(), 40);

  // Sizes below 1 are refused; each side is capped at the map reader's limit.
  AStarFindPath g;
  g.SetMaxMapSize(0, 10);
  g.SetMaxMapSize(10, -3);
  EXPECT_EQ(Count("SetMaxMapSize: refused"), 2);
  EXPECT_EQ(g.MapWidth(), 300);
  g.SetMaxMapSize(100000, 2);
  EXPECT_EQ(g.MapWidth(), AStarFindPath::kMaxMapSide);
  EXPECT_EQ(g.MapHeight(), 2);
}

// A downloaded map of 4096 x 4096 cells used to make the path finder allocate ~750 MB of search
// arrays; it is refused now, and an allocation size beyond the budget falls back to the grid.
TEST_F(AStarTest, SearchArraysStayWithinTheirBudget) {
  const std::string over = "more than the 64 MiB allowed";
  AStarFindPath f;
  auto huge = std::make_shared<ZoneGrid>(4096, std::vector<uint8_t>(4096, 0));
  EXPECT_FALSE(f.init(huge, 4096, 4096));
  EXPECT_EQ(Count("AStar: refused a grid of 4096 x 4096 cells"), 1);
  EXPECT_EQ(Count(over), 1);
  EXPECT_EQ(f.AllocatedWidth(), 0);
  EXPECT_FALSE(f.IsInit());
  EXPECT_EQ(f.GetZoneInfo(0, 0, false), SceneConfig::ZONE_TYPE_BLOCK);
  EXPECT_FALSE(f.FindWay({0, 0}, {1, 1}, false));

  // A grid that fits is taken afterwards, at the allocation size.
  auto small = std::make_shared<ZoneGrid>(20, std::vector<uint8_t>(10, 0));
  EXPECT_TRUE(f.init(small, 20, 10));
  EXPECT_TRUE(f.FindWay({0, 0}, {19, 9}, false));
  EXPECT_EQ(f.AllocatedWidth(), 300);

  // An allocation size past the budget is cut to the grid, with an error.
  AStarFindPath g;
  g.SetMaxMapSize(4096, 4096);
  EXPECT_TRUE(g.init(small, 20, 10));
  EXPECT_EQ(Count(over), 2);
  EXPECT_EQ(g.AllocatedWidth(), 20);
  EXPECT_EQ(g.AllocatedHeight(), 10);
}

// The route held in the nodes, start first; empty when the chain does not reach the start.
Route Chain(const AStarFindPath& f, AStarPoint s) {
  Route r = f.RouteCells();
  return !r.empty() && r.front() == s ? r : Route{};
}

TEST_F(AStarTest, RandomGridsAgreeWithReferenceSearches) {
  std::mt19937 rng(20261227);
  int reached = 0, open_grids = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int w = 2 + static_cast<int>(rng() % 30), h = 2 + static_cast<int>(rng() % 30);
    const bool open = round % 5 == 0;
    const double share = open ? 0.0 : 0.05 * static_cast<double>(rng() % 9);
    auto grid = std::make_shared<ZoneGrid>(test::RandomZoneGrid(w, h, share, rng()));
    finder_.init(grid, w, h);
    const AStarPoint s(static_cast<int>(rng() % w), static_cast<int>(rng() % h));
    const AStarPoint e(static_cast<int>(rng() % w), static_cast<int>(rng() % h));
    (*grid)[s.x][s.y] = 0;
    (*grid)[e.x][e.y] = 0;
    if (s == e) continue;
    test::GridProblem problem{w, h, [&](int x, int y) { return (*grid)[x][y] != 0; }};

    const bool found = finder_.FindWay(s, e, false);
    ASSERT_EQ(found, test::FloodReaches(problem, s.x, s.y, e.x, e.y));
    const auto best = test::TextbookAStar(problem, s.x, s.y, e.x, e.y);
    ASSERT_EQ(found, best.has_value());
    if (!found) continue;
    ++reached;

    const Route route = Chain(finder_, s);
    ASSERT_GE(route.size(), 2u);
    int64_t cost = 0;
    for (size_t i = 1; i < route.size(); ++i) {
      const AStarPoint a = route[i - 1], b = route[i];
      const int dx = b.x - a.x, dy = b.y - a.y;
      ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0));
      ASSERT_FALSE(problem.blocked(b.x, b.y));
      if (dx != 0 && dy != 0 && !(b == e)) {
        ASSERT_FALSE(problem.blocked(b.x, a.y) && problem.blocked(a.x, b.y));
      }
      cost += dx != 0 && dy != 0 ? 14142 : 10000;
    }
    // Turn penalties may buy a longer route; on an open grid there is always a shortest one
    // with a single turn.
    EXPECT_GE(cost, *best);
    if (open) {
      ++open_grids;
      EXPECT_EQ(cost, *best);
    }
  }
  EXPECT_GT(reached, 100);
  EXPECT_GT(open_grids, 30);
}

}  // namespace
}  // namespace orv
