/*
 * Puts the process-wide state that the update flow touches into a known condition, so that a test
 * can step the controller frame by frame and see what it asked for. SetUp replaces the
 * controller's batch download and reload with recorders; a test then steps with Frame, reads State
 * and ends a pending batch by calling batch_done with the result it wants. The string helpers
 * build server replies for the config step. Singletons, hooks and ClientInfo fields are shared by
 * the whole process, so two of these tests cannot run at once in it.
 */
#pragma once
// The update flow on a stepped clock: a temporary data root with packaged version files, the
// resource store's info database, the Lua state, a scripted host activity (Wi-Fi, space, SD card),
// the loading panel and the controller with recording hooks.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/client_info.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "engine/updater/config_request_state.h"
#include "engine/updater/download_manager.h"
#include "engine/updater/file_download_state.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"
#include "engine/updater/update_error_state.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "host/http/http_client.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

class Logs {
 public:
  Logs() {
    id_ = QLog::AddObserver([this](int, std::string_view t) {
      std::lock_guard<std::mutex> g(m_);
      lines_.emplace_back(t);
    });
  }
  // The observer holds this, so it is removed before the mutex and the lines are destroyed.
  ~Logs() { QLog::RemoveObserver(id_); }
  int Count(std::string_view part) {
    std::lock_guard<std::mutex> g(m_);
    int n = 0;
    // Adds one per matching line, not per match: a line holding the text twice still counts once.
    for (auto& l : lines_) n += l.find(part) != std::string::npos;
    return n;
  }
  bool Has(std::string_view part) { return Count(part) > 0; }

 private:
  int id_;
  std::mutex m_;
  std::vector<std::string> lines_;
};

class UpdateFlowTest : public ::testing::Test {
 protected:
  // The order matters: the data root comes before the path setup, and Init comes last, once the
  // version files, activity, hooks and panel are in place.
  void SetUp() override {
    host::Host::Reset();
    host::AppPaths::SetUnder(dir.str());
    Util::Initpath();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    Package("version/version.txt", "100");
    Package("version/level.txt", "20");
    ResService::DestroyInstance();
    ResService::Instance().Reset();
    LuaScriptMgr::DestroyInstance();
    // Looks the manager up at each call instead of keeping a state pointer, which would dangle
    // after DestroyInstance.
    ClientInfo::LuaStateProvider = [] { return LuaScriptMgr::Instance().L(); };
    activity = std::make_shared<host::ScriptedActivity>();
    activity->Answer("checkSDCardUsable", true);
    // The int64_t is needed because 1 << 40 (1 TiB) does not fit a 32-bit int.
    activity->Answer("getSDCardAvailaleSize", int64_t{1} << 40);
    activity->Answer("isWifiConnected", true);
    activity->Answer("is2GConnected", false);
    activity->Answer("is3GConnected", false);
    activity->Answer("is4GConnected", false);
    activity->Answer("CallPlatformFunc", std::string("ch 1"));
    activity->Answer("popUpdateAlertView", host::ActivityValue{});
    host::Activity::Install(activity);
    ClientInfo::bSkipUpdate = false;
    ClientInfo::DitchName = "demo";
    ClientInfo::IsOpenDllUpdate = false;
    ClientInfo::UpdateOption = ForceUpdateOption::NO_UPDATE;
    UpdateControllerEx::hooks = {};
    // Records the batch and keeps its callback, so a batch with files stays pending until the test
    // calls batch_done. An empty list completes with SUCCESS inside this call. The two vectors
    // keep each batch, batch_done only the latest callback.
    UpdateControllerEx::hooks.AddBatchDownload = [this](std::shared_ptr<DiffFileList> list,
                                                        UpdateControllerEx::DownloadAllComplete cb,
                                                        FileType type) {
      batches.push_back(list);
      batch_types.push_back(type);
      batch_done = std::move(cb);
      if (list->Empty()) batch_done(DownloadResult::SUCCESS, {});
    };
    UpdateControllerEx::hooks.StartReload = [this] { ++reloads; };
    // Dropped here so that C() below builds a new controller with the hooks already set.
    UpdateControllerEx::DestroyInstance();
    panel = UILoadPanel::OpenLoadingView(nullptr, nullptr);
    C().Init();
  }
  void TearDown() override {
    UpdateControllerEx::DestroyInstance();
    // The hooks capture this fixture and are static, so they must not outlive it.
    UpdateControllerEx::hooks = {};
    DownloadManager::DestroyInstance();
    HttpAccessor::StartYieldletFunc = nullptr;
    host::Host::Reset();
    ResService::DestroyInstance();
    // Cleared before the Lua manager goes, since a later call to the provider would create a new
    // one through Instance().
    ClientInfo::LuaStateProvider = nullptr;
    LuaScriptMgr::DestroyInstance();
    host::Activity::Install(nullptr);
    CommonProxy::ClearSlots();
    host::http::PolledRequest::CloseIdleConnections();
  }

  UpdateControllerEx& C() { return UpdateControllerEx::Instance(); }
  ResService& R() { return ResService::Instance(); }
  ConfigRequestState& Config() { return C().config_request(); }
  void Package(const std::string& rel, const std::string& bytes) {
    dir.Write("streaming/" + rel, bytes);
  }
  void Writable(const std::string& rel, const std::string& bytes) {
    dir.Write("persistent/" + rel, bytes);
  }
  std::string State() { return C().CurrentStateName(); }
  // One frame of the driver: the host loop, then the controller.
  void Frame(float dt = 0.02f) {
    // Both get the same dt, and the host runs first, so what its loop delivers in this frame is
    // there for the controller's update.
    host::Host::Frame(dt);
    C().Update(dt);
  }
  // Runs the flow into "ConfigRequest" without any server (the request goes nowhere).
  void ToConfigRequest() {
    ClientInfo::ConfigUrl = "http://127.0.0.1:1/none";
    ClientInfo::ConfigUrl2 = "http://127.0.0.1:1/none2";
    C().ToShowPanel();
    Frame();
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(State(), "ConfigRequest");
  }
  // A reply body with the JSON and Lua parts.
  static std::string Reply(const std::string& json, const std::string& lua) {
    return "velmoro_json_start:" + json + "velmoro_json_end velmoro_lua_start:" + lua +
           "velmoro_lua_end";
  }
  static HttpRequestResult Result(int status, std::string body) {
    HttpRequestResult r;
    r.Status = status;
    r.Content = std::move(body);
    return r;
  }
  static std::string Json(int status, const std::string& list = "{}", int zip = 0) {
    // The list is pasted in raw and must be a JSON object. Its size field stays 0 whatever the
    // list holds.
    return "{\"status\":" + std::to_string(status) + ",\"zip_mode\":" + std::to_string(zip) +
           ",\"diff_file_list\":{\"list\":" + list +
           ",\"size\":0},\"remote_file_md5\":\"r5\",\"remote_file_size\":100,"
           "\"remain_file_md5\":\"m5\",\"remain_file_size\":50}";
  }
  static std::string Lua(int remote) {
    // Lua needs no separator between statements, so Lua(120) sets remote_version to 120 and then
    // res_root on one line.
    return "MobileTable.remote_version = " + std::to_string(remote) +
           " MobileTable.res_root = 'http://res/'";
  }
  LoadingError ErrorCode() { return C().update_error().GetUpdateError(); }

  TempDir dir;
  std::shared_ptr<host::ScriptedActivity> activity;
  std::shared_ptr<UILoadPanel> panel;
  std::vector<std::shared_ptr<DiffFileList>> batches;
  std::vector<FileType> batch_types;
  UpdateControllerEx::DownloadAllComplete batch_done;
  int reloads = 0;
};

}  // namespace orv::test
