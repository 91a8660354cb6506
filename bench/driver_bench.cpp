// The driver: frames from start to the Lua "start" on the demo (first run, with the update
// served by the runner's loopback server), and the driver's per-frame overhead once the game runs
// with an empty Lua "update", against an empty host frame.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "app/orv-client/client_core.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/driver/main_start.h"
#include "engine/driver/x_client_proxy.h"
#include "engine/log/q_log.h"
#include "engine/updater/update_controller_ex.h"
#include "host/files/app_paths.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

constexpr double kDt = 1.0 / 30;

// A fresh folder under the system's temporary directory, removed afterwards.
struct ScratchDir {
  ScratchDir() {
    static int n = 0;
    path = std::filesystem::temp_directory_path() /
           ("orv_driver_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
  std::filesystem::path path;
};

void BM_FramesToLuaStart(benchmark::State& state) {
  host::HostLog::SetConsoleEnabled(false);
  std::atomic<bool> started{false};
  int observer = QLog::AddObserver([&](int, std::string_view t) {
    if (t == "[demo] start") started = true;
  });
  int64_t frames_total = 0;
  for (auto _ : state) {
    ScratchDir data;
    started = false;
    app::ClientCore core({.package_dir = ORV_DEMO_PACKAGE,
                          .data_dir = data.str(),
                          .server_dir = ORV_DEMO_SERVER,
                          .real_time = false});
    const auto began = std::chrono::steady_clock::now();
    // A loaded machine (sanitized tests in parallel) can starve the download workers for a
    // while: the start is awaited up to a wall-clock minute, not a number of frames.
    const auto deadline = began + std::chrono::minutes(1);
    core.Boot();
    int frames = 0;
    while (!started && std::chrono::steady_clock::now() < deadline &&
           core.Frame(kDt) == app::StopReason::kRunning) {
      ++frames;
      // The downloads run on worker threads; a stepped frame leaves them a moment.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    frames_total += frames;
    if (!started) core.Shutdown();  // before a failed check ends the program
    if (!bench::Check(state, started.load(), "the game did not start")) break;
    // Wall time from boot to the Lua "start" (the shutdown is not counted).
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    core.Shutdown();
  }
  QLog::RemoveObserver(observer);
  state.counters["frames_to_start"] =
      benchmark::Counter(static_cast<double>(frames_total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FramesToLuaStart)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::SizeOr(3, 1))
    ->UseManualTime();

// An empty host frame: the yardstick.
void BM_EmptyHostFrame(benchmark::State& state) {
  host::Host::Reset();
  host::SceneObject::Create("MainCamera")->SetTag("MainCamera");
  for (auto _ : state) host::Host::Frame(kDt);
  host::Host::Shutdown();
  host::Host::Reset();
}
BENCHMARK(BM_EmptyHostFrame);

// The same frame with the driver running after the update, and an empty Lua "update".
void BM_DriverFrame(benchmark::State& state) {
  host::HostLog::SetConsoleEnabled(false);
  ScratchDir root;
  host::Host::Reset();
  host::AppPaths::SetUnder(root.str());
  host::SceneObject::Create("MainCamera")->SetTag("MainCamera");
  host::SceneObject::Create("MainStart")->AddComponent<MainStart>();
  for (int i = 0; i < 40; ++i) host::Host::Frame(kDt);   // start-up and every binding registered
  UpdateControllerEx::Instance().isUpdateFinish = true;  // as after the update
  LuaScriptMgr& lua = LuaScriptMgr::Instance();
  lua.DoString("function update(dt) end function fixedUpdate() end function lateUpdate() end");
  lua.SetLuaUpdateFun("update");
  lua.SetLuaFixedUpdateFun("fixedUpdate");
  lua.SetLuaLateUpdateFun("lateUpdate");
  bench::Check(state, xClientProxy::instance != nullptr && xClientProxy::instance->mBInit,
               "the driver did not start");
  for (auto _ : state) host::Host::Frame(kDt);
  host::Host::Shutdown();
  host::Host::Reset();
  xClientProxy::ResetEngine();
  QLog::Reset();
}
BENCHMARK(BM_DriverFrame);

}  // namespace
}  // namespace orv
