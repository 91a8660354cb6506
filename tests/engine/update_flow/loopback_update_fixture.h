#pragma once
// A whole update over loopback, driven frame by frame on the stepped clock with the real pieces
// behind it: the configuration request, the download bookkeeping, the thread-pool downloader
// writing files and database rows, the commit and the reload hand-over. ServeUpdate() scripts the
// server (packaged a.txt and b.txt at 100; version 101 changes a.txt and adds c.txt);
// StartEngine() points the engine at the data folder and starts the client process on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/client_info.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "engine/updater/download_manager.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"
#include "engine/updater/update_error_state.h"
#include "engine/updater/www_downloader2.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "host/http/http_client.h"
#include "host/loop/host.h"
#include "host/loop/routine.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

namespace fs = std::filesystem;

constexpr int kPackaged = 100;
constexpr int kRemote = 101;

inline std::string Md5(const std::string& s) { return CommonProxy::MD5Buffer(std::string_view(s)); }

inline std::string Entry(const std::string& body, int version) {
  return "{\"priority\":0,\"md5\":\"" + Md5(body) + "\",\"version\":" + std::to_string(version) +
         ",\"size\":" + std::to_string(body.size()) + "}";
}

class UpdateOverLoopbackTest : public ::testing::Test {
 protected:
  explicit UpdateOverLoopbackTest(bool with_server = true)
      : server(with_server ? std::make_unique<test::HttpServer>() : nullptr) {}

  // Packaged: a.txt and b.txt at version 100. The server's version 101 changes a.txt and adds
  // c.txt; b.txt stays.
  const std::string old_a = "packaged a";
  const std::string new_a = "downloaded a, version 101";
  const std::string b = "packaged b";
  const std::string c = "new file c";
  std::string remote_list, remain_list = "[]";

  void SetUp() override {
    ServeUpdate();
    StartEngine();
  }

  // The packaged files under `base` and the server's routes. Touches no engine state but the
  // download URL rule, so a child process may start the engine on them.
  void ServeUpdate(const std::string& base = {}) {
    PackageUpdate(base);
    ServeRoutes();
  }
  // The packaged files of the update under `base` (the fixture's folder when empty).
  void PackageUpdate(const std::string& base = {}) {
    base_ = base.empty() ? dir.str() : base;
    Package("version/version.txt", std::to_string(kPackaged));
    Package("version/level.txt", "20");
    Package("a.txt", old_a);
    Package("b.txt", b);
    Package("pack/rawpack/local_res.json",
            "{\"/a.txt\":" + Entry(old_a, kPackaged) + ",\"/b.txt\":" + Entry(b, kPackaged) + "}");
    remote_list = "{\"/a.txt\":" + Entry(new_a, kRemote) + ",\"/b.txt\":" + Entry(b, kPackaged) +
                  ",\"/c.txt\":" + Entry(c, kRemote) + "}";
  }
  // The configuration and resource routes of the update.
  void ServeRoutes() {
    ServeConfig("/config");
    ServeConfig("/config_bak");
    for (const char* root : {"/res", "/bak"}) {
      Serve(root, "/a.txt", new_a);
      Serve(root, "/b.txt", b);
      Serve(root, "/c.txt", c);
      Serve(root, "/version/remote/android_remote_file.json", remote_list);
      Serve(root, "/version/remote/android_remain_file.json", remain_list);
    }
  }

  // The engine's roots and settings on the data of ServeUpdate, then a start of the client.
  void StartEngine() {
    host::Host::Reset();
    host::AppPaths::SetUnder(base_);
    Util::Initpath();
    CommonProxy::ClearSlots();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    // The driver's routine slot: routines resumed by the host frame loop.
    CommonProxy::StartYieldletFuncFun = [](host::Routine r) {
      return host::RoutineScheduler::Start(nullptr, std::move(r));
    };
    activity = std::make_shared<host::ScriptedActivity>();
    activity->Answer("checkSDCardUsable", true);
    activity->Answer("getSDCardAvailaleSize", int64_t{1} << 40);
    activity->Answer("isWifiConnected", true);
    activity->Answer("is2GConnected", false);
    activity->Answer("is3GConnected", false);
    activity->Answer("is4GConnected", false);
    activity->Answer("CallPlatformFunc", std::string("ch1"));
    host::Activity::Install(activity);
    ClientInfo::bSkipUpdate = false;
    ClientInfo::DitchName = "demo";
    ClientInfo::IsOpenDllUpdate = false;
    ClientInfo::bOpenUrlRewrite = false;
    ClientInfo::UpdateOption = ForceUpdateOption::NO_UPDATE;
    ClientInfo::ConfigUrl = Url("/config");
    ClientInfo::ConfigUrl2 = Url("/config_bak");

    WWWDownloader2::InstallAsResServiceDownloader();
    StartProcess();
  }

  void TearDown() override {
    EndProcess();
    UpdateControllerEx::hooks = {};
    ResService::SetDownloaderFactory(nullptr);
    host::Host::Reset();
    host::Activity::Install(nullptr);
    CommonProxy::ClearSlots();
    ClientInfo::resRoot.clear();
    ClientInfo::resRootBak.clear();
    ClientInfo::remoteResVersion = 0;
    host::http::PolledRequest::CloseIdleConnections();
  }

  // What a start of the client does before the update: the store opens the data on disk, the
  // loading panel opens, the controller is made and shows the panel.
  void StartProcess() {
    ResService::Instance().Reset();
    ClientInfo::LuaStateProvider = [] { return LuaScriptMgr::Instance().L(); };
    UpdateControllerEx::hooks = {};
    UpdateControllerEx::hooks.StartReload = [this] { ++reloads; };
    panel = UILoadPanel::OpenLoadingView(nullptr, nullptr);
    C().Init();
    C().ToShowPanel();
  }
  void EndProcess() {
    UpdateControllerEx::DestroyInstance();
    DownloadManager::DestroyInstance();
    ResService::DestroyInstance();
    ClientInfo::LuaStateProvider = nullptr;
    LuaScriptMgr::DestroyInstance();
    if (panel) panel->OnClose();
    panel.reset();
    host::Host::Reset();
  }

  UpdateControllerEx& C() { return UpdateControllerEx::Instance(); }
  ResService& R() { return ResService::Instance(); }
  std::string State() { return C().CurrentStateName(); }
  void Package(const std::string& rel, const std::string& bytes) {
    const fs::path p = fs::path(base_) / "streaming" / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Writable(const std::string& rel) {
    std::ifstream in(fs::path(base_) / "persistent" / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The server path that the download URL of `path` under `root` names.
  std::string RouteOf(const std::string& root, const std::string& path) {
    const std::string saved_root = ClientInfo::resRoot;
    const int saved_version = ClientInfo::remoteResVersion;
    ClientInfo::resRoot = Url(root);
    ClientInfo::remoteResVersion = kRemote;
    std::string url = ClientInfo::GetHTTPDownloadPath(path, kRemote, false);
    ClientInfo::resRoot = saved_root;
    ClientInfo::remoteResVersion = saved_version;
    url = url.substr(Url().size());
    return url.substr(0, url.find('?'));
  }
  void Serve(const std::string& root, const std::string& path, const std::string& body) {
    server->Route(RouteOf(root, path), Scenario{.status = 200, .body = body});
  }
  std::vector<RecordedRequest> Downloads() {
    std::vector<RecordedRequest> out;
    for (auto& r : server->Requests()) {
      if (r.path.rfind("/config", 0) != 0) out.push_back(r);
    }
    return out;
  }

  // Version `served_version` (101 unless a test moves it) to a client that asks from 100, with the
  // difference list `diff` (a.txt and c.txt by default); "nothing to do" to one that has it.
  void ServeConfig(const std::string& path) {
    server->Route(path, [this](const RecordedRequest& req) {
      const bool old =
          req.Query().find("local_res_version=" + std::to_string(kPackaged)) != std::string::npos;
      const std::string list = !old           ? "{}"
                               : diff.empty() ? "{\"/a.txt\":" + Entry(new_a, kRemote) +
                                                    ",\"/c.txt\":" + Entry(c, kRemote) + "}"
                                              : diff;
      const int size = old ? static_cast<int>(new_a.size() + c.size()) : 0;
      std::string json = "{\"status\":0,\"zip_mode\":0,\"diff_file_list\":{\"list\":" + list +
                         ",\"size\":" + std::to_string(size) + ",\"file_type\":0}";
      if (list_md5s) {
        json += ",\"remote_file_md5\":\"" + Md5(remote_list) +
                "\",\"remote_file_size\":" + std::to_string(remote_list.size()) +
                ",\"remain_file_md5\":\"" + Md5(remain_list) +
                "\",\"remain_file_size\":" + std::to_string(remain_list.size());
      }
      json += "}";
      const std::string lua = "MobileTable.remote_version = " + std::to_string(served_version) +
                              "\nMobileTable.res_root = '" + Url("/res") +
                              "'\nMobileTable.res_root_bak = '" + Url("/bak") + "'\n";
      return Scenario{.status = 200,
                      .body = "velmoro_json_start:" + json +
                              "velmoro_json_end\nvelmoro_lua_start:" + lua + "velmoro_lua_end",
                      .content_type = "text/plain"};
    });
  }

  // One frame of the driver on the stepped clock: the host loop (routines, the HTTP routine
  // road, the panel), the store's download queue, the batch bookkeeping, then the controller.
  void Frame() {
    constexpr float kDt = 0.02f;
    host::Host::Frame(kDt);
    R().Update(kDt);
    DownloadManager::Instance().Update();
    C().Update(kDt);
  }
  // Frames until `done`; between frames the loopback server and the download workers get a
  // moment of real time (their I/O is the only thing not on the stepped clock).
  // At least `max_frames` frames, and on a loaded machine (sanitizers, parallel tests) as many more
  // as fit in a minute: the loopback work runs on threads that a busy machine starves.
  bool RunUntil(const std::function<bool()>& done, int max_frames = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < max_frames || std::chrono::steady_clock::now() < deadline; ++i) {
      if (done()) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  int ConfigRequestsWith(const std::string& query_part) {
    int n = 0;
    for (auto& r : server->Requests()) {
      n += r.path.rfind("/config", 0) == 0 && r.Query().find(query_part) != std::string::npos;
    }
    return n;
  }

  int served_version = kRemote;
  std::string diff;       // empty: a.txt and c.txt at 101
  bool list_md5s = true;  // the reply gives the MD5s of the two version lists
  test::TempDir dir;
  std::string base_;  // the data folder: dir unless ServeUpdate was given another
  // The loopback server; none in a fixture made without one, which serves from elsewhere (a
  // server process) and sets served_at_.
  std::unique_ptr<test::HttpServer> server;
  std::string served_at_;
  std::string Url(std::string_view path = "") const {
    return server ? server->Url(path) : served_at_ + std::string(path);
  }
  std::shared_ptr<host::ScriptedActivity> activity;
  std::shared_ptr<UILoadPanel> panel;
  int reloads = 0;
};

}  // namespace orv::test
