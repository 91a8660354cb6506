// The driver is the engine's top floor: it includes every subsystem, and no subsystem includes
// it. The rest of the engine reaches the driver only through the service slots of CommonProxy.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orv {
namespace {

namespace fs = std::filesystem;

// Every `#include "engine/driver/..."` in a source of engine/ outside engine/driver/.
std::vector<std::string> DriverIncludesBelowTheDriver(const fs::path& engine) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(engine)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), engine);
    if (*rel.begin() == "driver") continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const auto at = line.find("#include \"engine/driver/");
      if (at != std::string::npos && line.find_first_not_of(" \t") == at) {
        found.push_back("engine/" + rel.generic_string() + ":" + std::to_string(n) + ": " + line);
      }
    }
  }
  return found;
}

TEST(DriverLayering, NoSubsystemIncludesTheDriver) {
  const fs::path engine = fs::path(ORV_SOURCE_DIR) / "engine";
  ASSERT_TRUE(fs::is_directory(engine / "driver"));
  const auto found = DriverIncludesBelowTheDriver(engine);
  std::string listing;
  for (const auto& f : found) listing += f + "\n";
  EXPECT_TRUE(found.empty()) << "subsystems including the driver:\n" << listing;
}

}  // namespace
}  // namespace orv
