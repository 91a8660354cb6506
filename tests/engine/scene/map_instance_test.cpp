/*
 * Exercises MapInstance on small grids drawn as text and checks its answers about blocked cells,
 * straight lines, paths, connect points, the printed map and a terrain ray. A grid goes in through
 * CreateZoneInfo and a later one replaces it, so one test can use several in turn. Two layers
 * matter throughout: the last bool of IsBlock and FindWay is true to go by the stored zone bytes
 * alone and false to count block marks as well. SetBlock on a single point changes a mark, while
 * SetGearBlock and the segment and quadrilateral forms of SetBlock change the stored bytes.
 */
#include "engine/scene/map_instance.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_const.h"
#include "engine/scene/scene_config.h"
#include "host/physics/physics.h"
#include "host/scene/scene_object.h"
#include "tests/support/scene_world.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using host::Vector2;

// Rows (row y, character x): '.' 0, '#' 1, '9' block and shadow, 's' safe, 'o' obstruction.
SharedZoneGrid Grid(const std::vector<std::string>& rows) {
  // The width is read from the first row, so there must be at least one row and none may be
  // shorter than the first.
  const size_t w = rows[0].size(), h = rows.size();
  auto grid = std::make_shared<ZoneGrid>(w, std::vector<uint8_t>(h, 0));
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      // Text is indexed row first and the grid column first, so the indices swap: in {"so."} the
      // 'o' at rows[0][1] lands in (*grid)[1][0].
      const char c = rows[y][x];
      (*grid)[x][y] = c == '#'   ? 1
                      : c == '9' ? 9
                      : c == 's' ? SceneConfig::ZONE_TYPE_SAFE
                      : c == 'o' ? SceneConfig::ZONE_TYPE_OBSTRUCTION
                                 : 0;
    }
  }
  return grid;
}

class MapInstanceTest : public ::testing::Test {
 protected:
  // A failed ASSERT_TRUE returns from this helper only, so the calling test is marked failed but
  // runs on.
  void Load(const std::vector<std::string>& rows) {
    ASSERT_TRUE(map_.CreateZoneInfo(Grid(rows), static_cast<int>(rows[0].size()),
                                    static_cast<int>(rows.size())));
  }
  MapInstance map_;
};

// Truncation goes toward zero, so -0.5 reads as cell 0, which here is the blocked '#'. A write
// must tell -0.5 from 0 and is turned away.
TEST_F(MapInstanceTest, PositionsTruncateForReadsButNegativeWritesAreRefused) {
  Load({"#..", "..."});
  EXPECT_TRUE(map_.IsBlock(Vector2(-0.5f, 0.7f), false));
  EXPECT_EQ(map_.GetZoneInfo(Vector2(-0.5f, -0.5f), false), 1);
  // This is the free cell (1, 1); rounding would give (2, 2), a row past the grid.
  EXPECT_FALSE(map_.IsBlock(Vector2(1.9f, 1.9f), false));
  EXPECT_FALSE(map_.SetBlock(Vector2(-0.5f, 1), true));
  EXPECT_FALSE(map_.SetBlock(Vector2(3, 0), true));
  EXPECT_FALSE(map_.SetGearBlock(Vector2(0, 2.0f), true));
  // Coordinates that name no cell read as blocked and are never written.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 3e9 is finite but above 2147483647, so like NaN and infinity it has no defined conversion to a
  // 32-bit int and must be caught before one.
  for (Vector2 p : {Vector2(nan, 0), Vector2(0, inf), Vector2(3e9f, 0), Vector2(-3e9f, 0)}) {
    EXPECT_TRUE(map_.IsBlock(p, false));
    EXPECT_FALSE(map_.SetBlock(p, true));
  }
  EXPECT_FALSE(map_.IsBlock(Vector2(2.5f, 1.5f), false));

  MapInstance fresh;  // before any grid every cell is blocked and nothing is written
  EXPECT_TRUE(fresh.IsBlock(0, 0, false));
  EXPECT_FALSE(fresh.SetBlock(Vector2(0, 0), false));
}

TEST_F(MapInstanceTest, UnblockingFollowsTheOriginalByte) {
  struct Case {
    const char* what;
    char original;
    bool gear;
    bool blocked_after;
    uint8_t stored_after;
  };
  const Case cases[] = {
      {"block outright, mark", '#', false, true, 1},
      {"block outright, gear", '#', true, true, 1},
      {"block and shadow, mark", '9', false, true, 9},
      {"block and shadow, gear", '9', true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reloading gives each case a fresh byte, so what the previous case cleared does not carry
    // over.
    Load({std::string(1, c.original) + "."});
    const Vector2 p(0.5f, 0.5f);
    const bool done = c.gear ? map_.SetGearBlock(p, false) : map_.SetBlock(p, false);
    // True is expected in all four cases, even the three that leave the cell blocked: the result
    // does not say that the cell is now free.
    EXPECT_TRUE(done);
    EXPECT_EQ(map_.IsBlock(p, false), c.blocked_after);
    EXPECT_EQ(map_.GetZoneInfo(p, true), c.stored_after);
  }
  // Blocking a free cell by mark leaves the stored byte; by gear it adds the block bit.
  Load({"s."});
  ASSERT_TRUE(map_.SetBlock(Vector2(0, 0), true));
  EXPECT_EQ(map_.GetZoneInfo(0, 0, true), SceneConfig::ZONE_TYPE_SAFE);
  EXPECT_TRUE(map_.IsBlock(0, 0, false));
  // The mark is ignored here and the safe byte does not block, so the same cell reads free.
  EXPECT_FALSE(map_.IsBlock(0, 0, true));
  ASSERT_TRUE(map_.SetGearBlock(Vector2(1, 0), true));
  EXPECT_TRUE(map_.IsBlock(1, 0, true));
}

TEST_F(MapInstanceTest, GearBlockingWritesTheReadersGrid) {
  // The test keeps its own pointer to the grid, through which it can see what the map writes.
  auto grid = Grid({"...."});
  ASSERT_TRUE(map_.CreateZoneInfo(grid, 4, 1));
  map_.SetGearBlock(Vector2(2, 0), true);
  EXPECT_EQ((*grid)[2][0], 1);
  EXPECT_EQ(map_.m_v_original[2][0], 0);  // the copy keeps the grid as it arrived
  // A grid that does not hold its stated size is refused and the current one stays.
  EXPECT_FALSE(map_.CreateZoneInfo(Grid({".."}), 3, 1));
  EXPECT_FALSE(map_.CreateZoneInfo(nullptr, 0, 0));
  EXPECT_FALSE(map_.CreateZoneInfo(Grid({".."}), 2, 2));
  EXPECT_TRUE(map_.IsBlock(2, 0, false));
}

TEST_F(MapInstanceTest, StraightLineProbes) {
  Load({"....", "....", "...."});
  // Cell (3, 0) is free and inside the grid, yet the answer is (2, 0): the reach of 3 is an
  // exclusive limit.
  EXPECT_EQ(map_.FindStraightEnd(Vector2(0, 0), Vector2(1, 0), 3), Vector2(2, 0));
  // With no direction the start comes back as given, fractions included, and not cut to its cell.
  EXPECT_EQ(map_.FindStraightEnd(Vector2(0.3f, 0.7f), Vector2(0, 0), 3), Vector2(0.3f, 0.7f));
  EXPECT_TRUE(map_.IsStraightLine(Vector2(0.5f, 0.5f), Vector2(3.5f, 2.5f)));
  // A line leaving the grid stops at the last cell inside.
  EXPECT_FALSE(map_.IsStraightLine(Vector2(0.5f, 0.5f), Vector2(6.5f, 0.5f)));
  // IsStraightLine leaves its last reached cell in this field, so it has to be read before the
  // next probe.
  EXPECT_EQ(map_.mFindStraightEndPoint, Vector2(3, 0));
  EXPECT_TRUE(map_.IsStraightLine(Vector2(1.5f, 1.5f), Vector2(1.5f, 1.5f)));
  EXPECT_EQ(map_.mFindStraightEndPoint, Vector2(1, 1));
  // A direction that is not a number gives no endless probe.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(
      map_.FindStraightEnd(Vector2(1, 1), Vector2(nan, 0), std::numeric_limits<float>::infinity()),
      Vector2(1, 1));

  // Passing diagonally between two blocked cells stops before the gap; one free side is enough.
  Load({".#.", "#..", "..."});
  // The step from (0, 0) to (1, 1) passes between the blocked (1, 0) and (0, 1), so it fails
  // although both of its own cells are free.
  EXPECT_FALSE(map_.IsStraightLine(Vector2(0.5f, 0.5f), Vector2(2.5f, 2.5f)));
  EXPECT_EQ(map_.mFindStraightEndPoint, Vector2(0, 0));
  Load({"..", "#."});
  EXPECT_TRUE(map_.IsStraightLine(Vector2(0.5f, 0.5f), Vector2(1.5f, 1.5f)));
}

TEST_F(MapInstanceTest, PathsThroughBothForms) {
  Load({".....", ".###.", "....."});
  // The stale point shows that a search replaces the caller's list and does not append to it.
  std::vector<AStarPoint> list{{9, 9}};
  EXPECT_TRUE(map_.FindWay(AStarPoint(0, 1), AStarPoint(4, 1), list, 0, false));
  ASSERT_FALSE(list.empty());
  // The path runs backwards, from the goal at the front to the start at the back.
  EXPECT_EQ(list.front(), AStarPoint(4, 1));
  EXPECT_EQ(list.back(), AStarPoint(0, 1));
  EXPECT_FALSE(map_.FindWay(AStarPoint(0, 1), AStarPoint(2, 1), list, 0, false));
  EXPECT_TRUE(list.empty());

  EXPECT_TRUE(map_.FindWay(Vector2(0.5f, 1.5f), Vector2(4.2f, 1.9f), 0, false));
  EXPECT_EQ(map_.getPathLength(), static_cast<int>(map_.getPath().size()));
  EXPECT_EQ(map_.getPath().front(), AStarPoint(4, 1));
  // Start equal to end fails and leaves the list empty.
  EXPECT_FALSE(map_.FindWay(Vector2(0.5f, 0.5f), Vector2(0.9f, 0.1f), 0, false));
  // Both ends truncate to cell (0, 0), and the path of the previous search must not linger.
  EXPECT_EQ(map_.getPathLength(), 0);
  // Blocking the way around makes the mark layer decide, unless the stored bytes are asked for.
  map_.SetBlock(Vector2(2, 0), true);
  map_.SetBlock(Vector2(2, 2), true);
  // The wall already holds (2, 1), so the two marks close column 2 from top to bottom. The stored
  // bytes of (2, 0) and (2, 2) are still free, which lets the next search through.
  EXPECT_FALSE(map_.FindWay(Vector2(0, 1), Vector2(4, 1), 0, false));
  EXPECT_TRUE(map_.FindWay(Vector2(0, 1), Vector2(4, 1), 0, true));
}

TEST_F(MapInstanceTest, SegmentsAndQuadrilateralsGearBlockTheirCells) {
  Load({"......", "......", "......", "......"});
  map_.SetBlock(Vector2(0.5f, 0.5f), Vector2(4.5f, 0.5f), true);
  std::string row0;
  for (int x = 0; x < 6; ++x) row0 += map_.IsBlock(x, 0, true) ? '#' : '.';
  // A segment includes both end cells: 0 to 4 are blocked and 5 is not.
  EXPECT_EQ(row0, "#####.");
  map_.SetBlock(Vector2(0.5f, 0.5f), Vector2(4.5f, 0.5f), false);
  EXPECT_FALSE(map_.IsBlock(2, 0, true));

  // Unlike a segment's end, the far edges at 3 are left out, so corners 1 and 3 cover cells 1 and
  // 2 on each axis.
  map_.SetBlock(Vector2(1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3), true);
  std::string area;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) area += map_.IsBlock(x, y, true) ? '#' : '.';
    area += '/';
  }
  EXPECT_EQ(area, "....../.##.../.##.../....../");
  // Shapes far outside the grid or not finite change nothing and end.
  map_.SetBlock(Vector2(-1e9f, -1e9f), Vector2(-1e9f, 1e9f), Vector2(-2e9f, 1e9f),
                Vector2(-2e9f, -1e9f), true);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  map_.SetBlock(Vector2(nan, 0), Vector2(1, 1), Vector2(2, 2), Vector2(0, 2), true);
  map_.SetBlock(Vector2(0, 0), Vector2(nan, 3), true);
  // This is the cell the segment's end would name if NaN were turned into 0.
  EXPECT_FALSE(map_.IsBlock(0, 3, true));
}

TEST_F(MapInstanceTest, CellQueriesAndObstructionSwitch) {
  Load({"so."});
  EXPECT_TRUE(map_.IsSafeArea(Vector2(0, 0)));
  EXPECT_FALSE(map_.IsSafeArea(Vector2(1, 0)));
  EXPECT_TRUE(map_.IsObstructionArea(Vector2(1, 0)));
  EXPECT_FALSE(map_.IsBlock(1, 0, false));
  // The switch takes effect on the grid already loaded.
  map_.SetObstructionAreaBlock(true);
  EXPECT_TRUE(map_.IsBlock(1, 0, false));
  Load({"so."});  // every new grid switches it off
  EXPECT_FALSE(map_.IsBlock(1, 0, false));
}

TEST_F(MapInstanceTest, ConnectPointsNeedFreeEnds) {
  Load({"..#..", "..#.."});
  map_.AddConnectPoint(Vector2(1, 0), Vector2(2, 0));  // blocked target
  EXPECT_FALSE(map_.IsConnectPoint(Vector2(1, 0), Vector2(2, 0)));
  map_.AddConnectPoint(Vector2(1.5f, 0.5f), Vector2(3.5f, 0.5f));
  // The ends were added as (1.5, 0.5) and (3.5, 0.5) but are matched by cell.
  EXPECT_TRUE(map_.IsConnectPoint(Vector2(1, 0), Vector2(3, 0)));
  // Column 2 is blocked in both rows, so the connection from (1, 0) to (3, 0) is the one way
  // across.
  EXPECT_TRUE(map_.FindWay(Vector2(0, 0), Vector2(4, 0), 0, false));
  map_.AddConnectPoint(Vector2(1, 1), Vector2(40, 1));  // outside: read as blocked
  EXPECT_FALSE(map_.IsConnectPoint(Vector2(1, 1), Vector2(40, 1)));
}

TEST_F(MapInstanceTest, PrintModeDrawsThePathOnGetPath) {
  test::TempDir dir;
  const auto cwd = std::filesystem::current_path();
  // The map file is written to a relative path, so the test moves into its own directory first.
  std::filesystem::current_path(dir.path());
  Load({"s...", "o##.", "...."});
  ASSERT_TRUE(map_.FindWay(Vector2(0, 2), Vector2(3, 0), 0, false));
  map_.getPath();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / MapInstance::kPrintMapPath));
  map_.setPrintMap(true);
  const auto path = map_.getPath();
  std::string want;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // This repeats the loaded rows joined end to end, four characters each, and must change with
      // them: (1, 1) is index 5, a '#'.
      const char base = "s...o##....."[y * 4 + x];
      const bool on_path = std::find(path.begin(), path.end(), AStarPoint(x, y)) != path.end();
      // The path is tested first because it is drawn over the zone letter, as at a safe cell the
      // route crosses.
      want += on_path ? 'Q' : base == 's' ? 'S' : base == 'o' ? 'B' : base == '#' ? 'X' : ' ';
    }
    want += '\n';
  }
  EXPECT_EQ(dir.Read(MapInstance::kPrintMapPath), want);
  // The working directory belongs to the whole process, so later tests would inherit the change.
  std::filesystem::current_path(cwd);
}

TEST(MapInstanceTerrain, CastsStraightDownThroughTheLogicPoint) {
  test::SceneWorld world;
  world.terrain()->transform()->SetPosition({0, -2000, 0});  // out of reach of the cast
  const int saved = CommonConst::TerrainLayer;
  // The cast takes its layer from this global, which is why it is saved above and put back at the
  // end.
  CommonConst::TerrainLayer = test::SceneWorld::kTerrainLayer;
  auto post = host::SceneObject::Create("post");
  post->SetLayer(test::SceneWorld::kTerrainLayer);
  post->transform()->SetPosition({2, 0, 5});
  post->AddComponent<host::BoxCollider>()->SetSize({0.5f, 1, 0.5f});
  auto other = host::SceneObject::Create("other");  // not terrain
  other->transform()->SetPosition({5, 0, 2});
  other->AddComponent<host::BoxCollider>()->SetSize({0.5f, 1, 0.5f});

  MapInstance map;
  EXPECT_TRUE(map.canHitTerrain(10, 4));
  // The arguments are halved and swapped: 4 becomes x = 2 and 10 becomes z = 5, where the post
  // stands.
  EXPECT_EQ(map.mTerrainRayBegin, host::Vector3(2, 500, 5));
  EXPECT_EQ(map.mTerrainRayEnd, host::Vector3(2, -500, 5));
  // Swapping the arguments aims at (5, 2), where an equal box stands on another layer, so the miss
  // shows that the layer filters the cast.
  EXPECT_FALSE(map.canHitTerrain(4, 10));
  CommonConst::TerrainLayer = saved;
}

}  // namespace
}  // namespace orv
