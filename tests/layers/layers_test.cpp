// The floors of layers.txt hold: no engine file includes a header of a floor above its own, host/
// includes nothing of engine/, and no product code (engine/, host/, app/) includes tests/. Every
// climbing include is one failure naming the file, the line and the two floors.

// GCC 12 warns inside its own <regex> when building with the address sanitizer (a false
// "may be used uninitialized" in the automaton's states).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The floor names of a layers file, ground first: the first word of every line that is not a
// comment.
std::vector<std::string> ReadFloors(const fs::path& file) {
  std::vector<std::string> floors;
  std::ifstream in(file);
  std::string line;
  static const std::regex kFloor(R"(^([a-z_]+)[ \t])");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, kFloor)) floors.push_back(m[1]);
  }
  return floors;
}

// Every climbing include below root, one message each.
std::vector<std::string> ClimbingIncludes(const fs::path& root,
                                          const std::vector<std::string>& floors) {
  std::map<std::string, size_t> rank;
  for (size_t i = 0; i < floors.size(); ++i) rank[floors[i]] = i;
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> errors;
  for (const char* top : {"engine", "host", "app"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      // engine/<floor>/...: the file's own floor.
      std::optional<std::string> own;
      if (std::string(top) == "engine") {
        const auto slash = rel.find('/', 7);
        own = slash == std::string::npos ? std::string() : rel.substr(7, slash - 7);
        if (!rank.contains(*own)) {
          errors.push_back(rel + ": in no floor of layers.txt");
          continue;
        }
      }
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string inc = m[1];
        const std::string where = rel + ":" + std::to_string(n) + ": includes " + inc;
        if (inc.starts_with("tests/")) {
          errors.push_back(where + ": product code (" + top + ") may not include tests/");
        } else if (inc.starts_with("engine/")) {
          const auto slash = inc.find('/', 7);
          const std::string floor = slash == std::string::npos ? "" : inc.substr(7, slash - 7);
          if (!own) {
            if (std::string(top) == "host")
              errors.push_back(where + ": host (the ground) may not include engine/" + floor);
          } else if (!rank.contains(floor)) {
            errors.push_back(where + ": engine/" + floor + " is no floor of layers.txt");
          } else if (rank[floor] > rank[*own]) {
            errors.push_back(where + ": floor " + *own + " (" + std::to_string(rank[*own]) +
                             ") may not include floor " + floor + " (" +
                             std::to_string(rank[floor]) + ")");
          }
        }
      }
    }
  }
  std::sort(errors.begin(), errors.end());
  return errors;
}

TEST(LayersTest, NoIncludeClimbs) {
  const fs::path root = ORV_SOURCE_DIR;
  const auto floors = ReadFloors(root / "layers.txt");
  ASSERT_GE(floors.size(), 2u);
  EXPECT_EQ(floors.front(), "log");
  EXPECT_EQ(floors.back(), "driver");
  // Every folder of engine/ is a floor.
  for (const auto& entry : fs::directory_iterator(root / "engine")) {
    if (entry.is_directory()) {
      EXPECT_NE(std::find(floors.begin(), floors.end(), entry.path().filename().string()),
                floors.end())
          << entry.path() << " is in no floor of layers.txt";
    }
  }
  const auto errors = ClimbingIncludes(root, floors);
  std::ostringstream all;
  for (const auto& e : errors) all << e << "\n";
  EXPECT_TRUE(errors.empty()) << errors.size() << " climbing includes:\n" << all.str();
}

TEST(LayersTest, ReportsEachClimbWithFileLineAndFloors) {
  test::TempDir dir;
  dir.Write("layers.txt", "# comment line\nlow   the ground floor\nhigh  the top floor\n");
  dir.Write("engine/low/a.h", "#pragma once\n#include \"engine/low/b.h\"\n#include \"engine/high/c.h\"\n");
  dir.Write("engine/low/b.h", "#pragma once\n");
  dir.Write("engine/high/c.h", "#pragma once\n#include \"engine/low/b.h\"\n");
  dir.Write("engine/odd/d.cpp", "\n");
  dir.Write("engine/high/e.cpp", "  #  include \"engine/gone/x.h\"\n");
  dir.Write("host/x/y.cpp", "#include <vector>\n#include \"engine/low/b.h\"\n");
  dir.Write("app/m.cpp", "#include \"engine/high/c.h\"\n#include \"tests/support/z.h\"\n");
  const auto floors = ReadFloors(dir.path() / "layers.txt");
  ASSERT_EQ(floors, (std::vector<std::string>{"low", "high"}));
  const auto errors = ClimbingIncludes(dir.path(), floors);
  EXPECT_EQ(errors,
            (std::vector<std::string>{
                "app/m.cpp:2: includes tests/support/z.h: product code (app) may not include "
                "tests/",
                "engine/high/e.cpp:1: includes engine/gone/x.h: engine/gone is no floor of "
                "layers.txt",
                "engine/low/a.h:3: includes engine/high/c.h: floor low (0) may not include floor "
                "high (1)",
                "engine/odd/d.cpp: in no floor of layers.txt",
                "host/x/y.cpp:2: includes engine/low/b.h: host (the ground) may not include "
                "engine/low",
            }));
}

}  // namespace
}  // namespace orv
