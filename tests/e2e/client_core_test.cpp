#include "app/orv-client/client_core.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/orv-client/demo_server.h"
#include "engine/core/q_log.h"
#include "host/log/host_log.h"
#include "tests/support/temp_dir.h"

namespace orv::app {
namespace {

constexpr double kDt = 1.0 / 30;
constexpr int kMaxFrames = 3000;  // 100 s of game time: far beyond a good run

// Runs the demo on its package and update content with stepped frames and a fresh data folder,
// recording every engine and host log line in order (workers log too, hence the lock).
class ClientCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::HostLog::SetConsoleEnabled(false);
    observer_ = QLog::AddObserver([this](int, std::string_view t) { Add(t); });
    host_log_ = host::HostLog::Subscribe(
        [this](std::string_view t, std::string_view, host::LogType) { Add(t); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    host::HostLog::Unsubscribe(host_log_);
    host::HostLog::Reset();
  }

  void Add(std::string_view t) {
    std::lock_guard<std::mutex> g(mutex_);
    lines_.emplace_back(t);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(mutex_);
    return lines_;
  }
  int Count(std::string_view text) {
    int n = 0;
    for (const auto& l : Lines()) n += l.find(text) != std::string::npos;
    return n;
  }

  // One run to its end; the downloads and the HTTP workers are real threads, so each stepped
  // frame leaves them a moment.
  StopReason Run(const std::string& server_dir, int* resource_requests = nullptr,
                 std::string* error = nullptr) {
    {
      std::lock_guard<std::mutex> g(mutex_);
      lines_.clear();
    }
    ClientCore core({.package_dir = ORV_DEMO_PACKAGE,
                     .data_dir = data_.str(),
                     .server_dir = server_dir,
                     .real_time = false});
    EXPECT_TRUE(core.Boot()) << core.error();
    StopReason r = StopReason::kRunning;
    for (int i = 0; i < kMaxFrames && r == StopReason::kRunning; ++i) {
      r = core.Frame(kDt);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (resource_requests && core.server())
      *resource_requests = core.server()->resourceRequestCount();
    if (error) *error = core.error();
    core.Shutdown();
    return r;
  }

  // Each milestone found after the previous one.
  void ExpectInOrder(const std::vector<std::string>& milestones) {
    auto lines = Lines();
    size_t at = 0;
    for (const auto& m : milestones) {
      bool found = false;
      for (; at < lines.size(); ++at) {
        if (lines[at].find(m) != std::string::npos) {
          found = true;
          ++at;
          break;
        }
      }
      EXPECT_TRUE(found) << "missing, or out of order: " << m;
      if (!found) return;
    }
  }

  test::TempDir data_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
  int observer_ = 0;
  int host_log_ = 0;
};

TEST_F(ClientCoreTest, FirstRunUpdatesReloadsAndPlaysThenSecondRunDownloadsNothing) {
  int downloads = 0;
  ASSERT_EQ(Run(ORV_DEMO_SERVER, &downloads), StopReason::kQuitRequested);
  ExpectInOrder({"Init Engine point suc",
                 "[keypath] xClientProxy_FirstInit_end",
                 "[keypath] xClientProxy_Init_begin",
                 "Enter State: ShowLoadingPanel",
                 "Enter State: FirstTimeGame",
                 "Enter State: ConfigRequest",
                 "Enter State: FileDownload",
                 "Enter State: UpdateFinish",
                 "[keypath] xClientProxy_Reload_begin",
                 "LuaLoader Reload Pak",
                 "[key_stat] LuaScriptMgr.Start:",
                 "LoadMainLua",
                 "[demo] main.lua loaded",
                 "[demo] start",
                 "[demo] cookies saved and read back: runs=1",
                 "[demo] game logic: game package 2 (downloaded by the update)",
                 "[demo] OnCreateUiManager",
                 "[demo] update called",
                 "asking to quit",
                 "[keypath] xClientProxy_OnQuitGame_begin",
                 "[demo] Stop"});
  EXPECT_EQ(Count("[demo] Stop"), 1);
  EXPECT_EQ(Count("Enter State: UpdateError"), 0);
  EXPECT_GE(downloads, 2);  // the newer files and the remote lists
  // The configuration request carries the packaged resource level from the resource store.
  EXPECT_EQ(Count("StartMobileConfigReqGet"), Count("&level=20&"));
  EXPECT_GE(Count("&level=20&"), 1);
  EXPECT_TRUE(std::filesystem::exists(data_.path() / "scriptspak" / "android" / "game.pak"));

  ASSERT_EQ(Run(ORV_DEMO_SERVER, &downloads), StopReason::kQuitRequested);
  EXPECT_EQ(downloads, 0);
  EXPECT_EQ(Count("Enter State: FileDownload"), 0);
  ExpectInOrder({"Enter State: ConfigRequest", "Enter State: UpdateFinish",
                 "[demo] cookies saved and read back: runs=2",
                 "[demo] game logic: game package 2 (downloaded by the update)", "[demo] Stop"});
  EXPECT_EQ(Count("[demo] Stop"), 1);
}

TEST_F(ClientCoreTest, UpdateErrorStopsTheEngineWithAnError) {
  test::TempDir server;
  // The configuration server says it failed to make the configuration.
  server.Write("config_reply.txt",
               "velmoro_json_start:{\"status\": 1, \"zip_mode\": 0, \"diff_file_list\": {}}"
               "velmoro_json_end\nvelmoro_lua_start:MobileTable = {}velmoro_lua_end\n");
  EXPECT_EQ(Run(server.str()), StopReason::kEngineError);
  EXPECT_GE(Count("Enter State: UpdateError"), 1);
  EXPECT_EQ(Count("[demo] start"), 0);
}

// A package refused at game start used to leave the engine idling for ever.
TEST_F(ClientCoreTest, DamagedDownloadedPackageStopsTheRunAndIsForgotten) {
  ASSERT_EQ(Run(ORV_DEMO_SERVER), StopReason::kQuitRequested);
  const auto pak = data_.path() / "scriptspak" / "android" / "game.pak";
  ASSERT_TRUE(std::filesystem::exists(pak));
  std::filesystem::resize_file(pak, 100);

  std::string error;
  EXPECT_EQ(Run(ORV_DEMO_SERVER, nullptr, &error), StopReason::kEngineError);
  EXPECT_TRUE(error.starts_with("script package game.pak is damaged: ")) << error;
  ExpectInOrder({"LuaLoader Reload Pak", "/scriptspak/android/game.pak Reaad Faileddd",
                 "[keypath] The game cannot start: script package game.pak is damaged",
                 "[keypath] xClientProxy_OnQuitGame_begin",
                 "[keypath] xClientProxy_OnQuitGame_end"});
  EXPECT_EQ(Count("[demo] start"), 0);
  EXPECT_EQ(Count("its record is reset so the next update fetches it again"), 1);

  // Its record gone, the packaged copy serves until an update brings the file again.
  ASSERT_EQ(Run(ORV_DEMO_SERVER), StopReason::kQuitRequested);
  EXPECT_EQ(Count("[demo] game logic: game package 1 (packaged)"), 1);
}

}  // namespace
}  // namespace orv::app
