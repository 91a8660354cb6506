#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStopped = "orv-client: engine stopped on an error: ";

std::string LastLine(const test::CommandResult& r) {
  auto lines = r.ErrLines();
  return lines.empty() ? std::string() : lines.back();
}

// The runner on the demo package, in real time, on a data folder of the test.
test::CommandResult RunClient(const std::string& package, const fs::path& data) {
  return test::RunCommand(ORV_CLIENT_BIN,
                          {"--package", package, "--data", data.string(), "--seconds", "60"});
}

// A package refused at game start left the runner idling with status 0.
TEST(OrvClient, DamagedPackageEndsTheRunWithStatusOneAndTheCauseLast) {
  test::TempDir root;
  fs::copy(ORV_DEMO_PACKAGE, root.path() / "pkg", fs::copy_options::recursive);
  fs::copy(ORV_DEMO_SERVER, root.path() / "pkg-server", fs::copy_options::recursive);
  fs::resize_file(root.path() / "pkg" / "scriptspak" / "android" / "core.pak", 30);

  test::CommandResult r = RunClient((root.path() / "pkg").string(), root.path() / "data");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(LastLine(r),
            std::string(kStopped) + "script package core.pak is damaged: it is truncated");
  EXPECT_NE(r.out.find("[keypath] xClientProxy_OnQuitGame_end"), std::string::npos);
}

TEST(OrvClient, UpdateErrorEndsTheRunWithStatusOneAndTheCauseLast) {
  test::TempDir root;
  fs::copy(ORV_DEMO_PACKAGE, root.path() / "pkg", fs::copy_options::recursive);
  // The configuration server says it failed to make the configuration.
  root.Write("pkg-server/config_reply.txt",
             "velmoro_json_start:{\"status\": 1, \"zip_mode\": 0, \"diff_file_list\": {}}"
             "velmoro_json_end\nvelmoro_lua_start:MobileTable = {}velmoro_lua_end\n");
  test::CommandResult r = RunClient((root.path() / "pkg").string(), root.path() / "data");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(LastLine(r).starts_with(std::string(kStopped) + "update stopped: ")) << LastLine(r);
}

}  // namespace
}  // namespace orv
