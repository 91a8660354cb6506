/*
 * Checks how map files are turned into a walk grid, by building the files in memory and feeding
 * their bytes to a new loader. A test typically starts from a small valid description, changes one
 * thing, has the writer serialise it and then looks at both the grid and the captured log lines.
 * Both are needed, because a legal map of size zero also leaves the grid empty and only the log
 * tells it from a refusal.
 */
#include "engine/scene/terrain_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/foundation/log_capture.h"
#include "tools/orv-scene/map_file_writer.h"

namespace orv {
namespace {

using tools::MapFileSpec;

constexpr const char* kError = "TerrainLoader AnalyseFileToMgr Error ! Please check the map file!";

// A 48 x 32 map (3 x 2 cells) with a recognisable grid and one record of every kind.
MapFileSpec SmallMap() {
  MapFileSpec spec;
  spec.scene.map_width = 48;
  spec.scene.map_height = 32;
  spec.scene.tile_path = "tiles/a";
  spec.minimap.minimap_path = "mini";
  spec.background.base_map = "bg";
  spec.grid = {"12v", "4.8"};
  TileSpriteBase sprite;
  sprite.name = "tree";
  sprite.scale_x = 1.5f;
  spec.tile_sprites = {sprite};
  WaterObjectBase water;
  water.texture_name = "lake";
  water.water_grid_list = "1,2";
  spec.water = {water};
  return spec;
}

// The log capture is a member, so it is already listening when the constructor body runs
// loadMapFile. Loading from a member initialiser ahead of it would lose the lines the tests look
// for.
struct Loaded {
  TerrainLoader loader;
  test::LogCapture log;
  explicit Loaded(const std::vector<uint8_t>& file) { loader.loadMapFile(file); }
  bool HasGrid() const { return loader.mask_width > 0 && !loader.m_v->empty(); }
  bool NoGrid() const {
    return loader.mask_width == 0 && loader.mask_height == 0 && loader.m_v->empty();
  }
};

// 48 / 16 gives 3 columns and 32 / 16 gives 2 rows. The size asserts guard the indexing below, but
// a fatal assert returns only from this helper, so the calling test still goes on to its next
// check.
void ExpectSmallGrid(const TerrainLoader& loader) {
  ASSERT_EQ(loader.mask_width, 3);
  ASSERT_EQ(loader.mask_height, 2);
  const ZoneGrid& g = *loader.m_v;
  // Cell (x, y) is column x, byte y.
  EXPECT_EQ(g[0][0], 1);
  EXPECT_EQ(g[1][0], 2);
  // The third character of the first grid string is 'v', which reads as 31: digits come first,
  // then letters from a = 10. The '.' in the second string reads as an empty cell.
  EXPECT_EQ(g[2][0], 31);
  EXPECT_EQ(g[0][1], 4);
  EXPECT_EQ(g[1][1], 0);
  EXPECT_EQ(g[2][1], 8);
}

// 1000 / 16 is 62.5, so 63 columns, and a height of 1 still takes a whole cell. 65536 / 16 is
// exactly 4096, the largest side accepted; one unit more is refused in a later test.
TEST(TerrainLoader, GridSizeIsMapSizeOverSixteenRoundedUp) {
  struct Case {
    int width, height, columns, rows;
  } cases[] = {
      {1000, 600, 63, 38}, {0, 0, 0, 0}, {16, 16, 1, 1}, {17, 1, 2, 1}, {65536, 16, 4096, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    MapFileSpec spec;
    spec.scene.map_width = c.width;
    spec.scene.map_height = c.height;
    Loaded l(tools::WriteMapFile(spec));
    EXPECT_EQ(l.loader.mask_width, c.columns);
    EXPECT_EQ(l.loader.mask_height, c.rows);
    ASSERT_EQ(l.loader.m_v->size(), size_t(c.columns));
    for (const auto& column : *l.loader.m_v) EXPECT_EQ(column.size(), size_t(c.rows));
    EXPECT_FALSE(l.log.Contains(kError));
  }
}

// Every record kind before the grid is stepped over with its own layout: a wrong width for any of
// them shifts the grid or runs the reader off the end.
TEST(TerrainLoader, StepsOverEveryRecordToTheGrid) {
  struct Case {
    const char* name;
    void (*edit)(MapFileSpec&);
  } cases[] = {
      {"one of each", [](MapFileSpec&) {}},
      // The 0xEE filler would read as a negative string length if the entries were not skipped.
      {"grid_count 3 skips 48 bytes", [](MapFileSpec& s) { s.scene.grid_count = 3; }},
      {"particles use the sprite layout",
       [](MapFileSpec& s) {
         s.particles = {s.tile_sprites[0], s.tile_sprites[0]};
       }},
      {"empty strings take only their length",
       [](MapFileSpec& s) {
         s.scene.tile_path.reset();
         s.minimap.minimap_path = "";
         s.background.base_map.reset();
         s.tile_sprites[0].name = "";
         s.water[0] = WaterObjectBase{};
       }},
      {"negative counts mean none",
       [](MapFileSpec& s) {
         s.tile_sprites.clear();
         s.water.clear();
         // The negative counts must reach the file as set here. The lists are emptied too, since a
         // loader that reads no records would take leftover record bytes for the grid.
         s.keep_counts = true;
         s.scene.tile_sprite_count = -4;
         s.scene.water_count = -1;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapFileSpec spec = SmallMap();
    c.edit(spec);
    Loaded l(tools::WriteMapFile(spec));
    ExpectSmallGrid(l.loader);
    EXPECT_FALSE(l.log.Contains(kError));
  }
}

TEST(TerrainLoader, RefusesOtherFormatsAndVersionsWithTheirWarnings) {
  struct Case {
    uint32_t fourcc, version;
    const char* warning;
  } cases[] = {
      {0x50414D53, 11, "TerrianFile Format Error!"},  // "SMAP": the letters reversed
      {0x534D4150, 10, "TerrianFile Need Update!"},
      {0x534D4150, 12, "TerrianFile Need Update!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning + std::to_string(c.version));
    MapFileSpec spec = SmallMap();
    spec.fourcc = c.fourcc;
    spec.version = c.version;
    Loaded l(tools::WriteMapFile(spec));
    EXPECT_TRUE(l.log.Contains(c.warning));
    EXPECT_TRUE(l.NoGrid());
  }
}

TEST(TerrainLoader, EmptyFileIsReportedAndLeavesNoGrid) {
  Loaded l({});
  EXPECT_TRUE(l.log.Contains("No map file set!"));
  EXPECT_TRUE(l.NoGrid());
  TerrainLoader direct;
  test::LogCapture log;
  std::string failure;
  // Called directly, the parser returns false but leaves the failure text empty, and its log line
  // differs from the one loadMapFile gives.
  EXPECT_FALSE(direct.AnalyseFileToMgr({}, &failure));
  EXPECT_TRUE(log.Contains("Can't Find Terrain Data!"));
  EXPECT_TRUE(failure.empty());
}

TEST(TerrainLoader, ShortGridSectionLeavesTheMissingCellsEmpty) {
  MapFileSpec spec = SmallMap();
  spec.grid = {"777", "777"};
  // Cells are stored one byte each, column by column, two to a column here, so three bytes fill
  // (0, 0), (0, 1) and (1, 0). The rest stay 0 and the map still loads without an error.
  spec.grid_bytes = 3;  // column 0 whole, column 1 half
  Loaded l(tools::WriteMapFile(spec));
  ASSERT_EQ(l.loader.mask_width, 3);
  const ZoneGrid& g = *l.loader.m_v;
  EXPECT_EQ(g[0][0], 7);
  EXPECT_EQ(g[0][1], 7);
  EXPECT_EQ(g[1][0], 7);
  EXPECT_EQ(g[1][1], 0);
  EXPECT_EQ(g[2][0], 0);
  EXPECT_EQ(g[2][1], 0);
  EXPECT_FALSE(l.log.Contains(kError));
}

// Damaged files and sizes that would size buffers from outside data: each is one error line and
// no grid, and nothing is allocated from a length before it is checked.
TEST(TerrainLoader, RefusesDamagedFilesAndUncheckedSizes) {
  const MapFileSpec base = SmallMap();
  const auto body = tools::WriteMapBody(base);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  cases.push_back({"header shorter than 12 bytes", {0x50, 0x41, 0x4D, 0x53, 11, 0, 0}});
  // The last cut removes more than the six grid bytes, so it reaches the records. Losing grid
  // bytes alone would be accepted as a short grid.
  for (size_t cut : {size_t(2), size_t(30), body.size() - 20}) {
    MapFileSpec s = base;
    s.truncate_body = cut;
    cases.push_back({"records cut short", tools::WriteMapFile(s)});
  }
  {
    MapFileSpec s = base;
    s.keep_counts = true;
    s.scene.tile_sprite_count = 0x7FFFFFFF;
    cases.push_back({"a huge record count over a short body", tools::WriteMapFile(s)});
  }
  // One byte past the limit. A smaller length that is merely wrong fails at inflation with a
  // warning instead, as the next test shows.
  cases.push_back(
      {"stated length over 64 MiB", tools::WrapMapBody(body, 0x534D4150, 11, (64u << 20) + 1)});
  for (auto [w, h] : {std::pair{-16, 32}, std::pair{48, -1}}) {
    MapFileSpec s = base;
    s.scene.map_width = w;
    s.scene.map_height = h;
    cases.push_back({"negative map size", tools::WriteMapFile(s)});
  }
  // 65537 / 16 rounds up to 4097 columns, one too many, and 0x7FFFFFF0 / 16 is 134217727 rows. No
  // grid bytes are written, but a short grid is tolerated, so the refusal has to come from the
  // size.
  for (auto [w, h] : {std::pair{65537, 16}, std::pair{16, 0x7FFFFFF0}}) {
    MapFileSpec s = base;
    s.scene.map_width = w;
    s.scene.map_height = h;
    s.grid.clear();
    s.grid_bytes = 0;
    cases.push_back({"grid over 4096 x 4096", tools::WriteMapFile(s)});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l(c.file);
    EXPECT_EQ(l.log.Count(kError), 1);
    EXPECT_TRUE(l.NoGrid());
  }
}

// A body that does not inflate used to be logged at error level (by the inflater), which opens
// the alert window; it is a warning now, and no grid.
TEST(TerrainLoader, ABodyThatDoesNotInflateIsOnlyAWarning) {
  const MapFileSpec base = SmallMap();
  const auto body = tools::WriteMapBody(base);
  const uint32_t real = static_cast<uint32_t>(body.size());
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  auto cut = tools::WriteMapFile(base);
  cut.resize(cut.size() - 5);
  cases.emplace_back("deflated body cut short", cut);
  auto bare = tools::WriteMapFile(base);
  bare.resize(12);
  cases.emplace_back("no body at all", bare);
  // The stated length has to match the inflated size exactly; one byte either way is a failure.
  cases.emplace_back("stated length larger than the body",
                     tools::WrapMapBody(body, 0x534D4150, 11, real + 1));
  cases.emplace_back("stated length smaller than the body",
                     tools::WrapMapBody(body, 0x534D4150, 11, real - 1));
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    std::vector<int> levels;
    // The observer pushes into a local vector, so it has to be removed before that vector goes out
    // of scope. Level 1 is the error level counted below.
    const int id = QLog::AddObserver([&](int level, std::string_view) { levels.push_back(level); });
    Loaded l(file);
    QLog::RemoveObserver(id);
    EXPECT_TRUE(l.NoGrid());
    EXPECT_EQ(l.log.Count("the map body does not inflate"), 1);
    EXPECT_FALSE(l.log.Contains(kError));
    EXPECT_EQ(std::count(levels.begin(), levels.end(), 1), 0) << "no error-level line";
  }
}

}  // namespace
}  // namespace orv
