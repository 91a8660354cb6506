#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/image/image_codec.h"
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

// The demo runs to its own quit with the loading panel up; the places checked are the panel's
// layout on the demo's 1080 x 1920 screen (rows from the top).
// Before the game has started, the picture shows the update's loading panel.
TEST(OrvClient, ScreenshotDuringTheUpdateShowsTheLoadingPanel) {
  test::TempDir root;
  const fs::path shot = root.path() / "shot.png";
  test::CommandResult r = test::RunCommand(
      ORV_CLIENT_BIN, {"--package", ORV_DEMO_PACKAGE, "--data", (root.path() / "data").string(),
                       "--frames", "25", "--screenshot", shot.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("orv-client: screenshot saved to " + shot.string()), std::string::npos);
  std::ifstream in(shot, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto picture = host::image::Decode(bytes);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 1080);
  ASSERT_EQ(picture->height, 1920);
  auto at = [&](int x, int y) {
    const uint8_t* p = &picture->rgba[(static_cast<size_t>(y) * picture->width + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto bright_in = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto c = at(x, y);
        n += c[0] > 200 && c[1] > 200 && c[2] > 200;
      }
    return n;
  };
  const auto backdrop = at(540, 960);
  EXPECT_NE(backdrop, (std::array<int, 3>{0, 0, 0}));  // the loading backdrop
  EXPECT_NE(at(540, 310), backdrop);                   // the logo
  EXPECT_NE(at(540, 1785), backdrop);                  // the progress bar
  // The progress text under the bar's tip line has ink; the empty middle has none.
  EXPECT_GT(bright_in(440, 1710, 640, 1765), 50);
  EXPECT_EQ(bright_in(440, 900, 640, 955), 0);
}

// The game closes the loading panel once it has started; the picture at quit shows the window
// authored in its bundle: its frame, title bar, button, slider and list cells in the atlas's
// colours, and the ink of its labels.
TEST(OrvClient, ScreenshotAtQuitShowsTheDemoWindow) {
  test::TempDir root;
  const fs::path shot = root.path() / "shot.png";
  test::CommandResult r = test::RunCommand(
      ORV_CLIENT_BIN, {"--package", ORV_DEMO_PACKAGE, "--data", (root.path() / "data").string(),
                       "--seconds", "60", "--screenshot", shot.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("orv-client: screenshot saved to " + shot.string()), std::string::npos);
  std::ifstream in(shot, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto picture = host::image::Decode(bytes);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 1080);
  ASSERT_EQ(picture->height, 1920);
  auto at = [&](int x, int y) {
    const uint8_t* p = &picture->rgba[(static_cast<size_t>(y) * picture->width + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Within `d` of the atlas colour in each channel.
  auto near = [&](int x, int y, std::array<int, 3> c, int d = 24) {
    const auto p = at(x, y);
    for (int i = 0; i < 3; ++i)
      if (std::abs(p[i] - c[i]) > d) return false;
    return true;
  };
  auto bright_in = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto c = at(x, y);
        n += c[0] > 200 && c[1] > 200 && c[2] > 200;
      }
    return n;
  };
  EXPECT_TRUE(near(145, 1187, {34, 40, 64})) << "the frame's inside";
  EXPECT_TRUE(near(237, 342, {120, 60, 40})) << "the title bar";
  EXPECT_TRUE(near(376, 679, {46, 110, 200})) << "the button's face";
  EXPECT_TRUE(near(396, 993, {90, 200, 90})) << "the slider's fill up to its value";
  EXPECT_TRUE(near(780, 993, {60, 60, 70})) << "the slider's track past it";
  EXPECT_TRUE(near(264, 1299, {70, 80, 120})) << "a list cell";
  EXPECT_GT(bright_in(402, 688, 676, 728), 300) << "the button's label";
  EXPECT_GT(bright_in(264, 1332, 382, 1365), 100) << "the first cell's label";
  EXPECT_FALSE(near(540, 100, {255, 255, 255}, 10)) << "no white canvas over the screen";
}

}  // namespace
}  // namespace orv
