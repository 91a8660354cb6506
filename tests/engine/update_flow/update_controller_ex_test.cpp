// A whole update over loopback, driven frame by frame through the controller on the stepped clock
// with the real pieces behind it: the configuration request, the download bookkeeping, the
// thread-pool downloader writing files and database rows, the commit and the reload hand-over.
#include "engine/updater/update_controller_ex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/client_info.h"
#include "engine/core/common_proxy.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "engine/updater/download_manager.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_error_state.h"
#include "engine/updater/www_downloader2.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "host/http/http_client.h"
#include "host/loop/host.h"
#include "host/loop/routine.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::RecordedRequest;
using test::Scenario;

constexpr int kPackaged = 100;
constexpr int kRemote = 101;

std::string Md5(const std::string& s) { return CommonProxy::MD5Buffer(std::string_view(s)); }

std::string Entry(const std::string& body, int version) {
  return "{\"priority\":0,\"md5\":\"" + Md5(body) + "\",\"version\":" + std::to_string(version) +
         ",\"size\":" + std::to_string(body.size()) + "}";
}

class UpdateOverLoopbackTest : public ::testing::Test {
 protected:
  // Packaged: a.txt and b.txt at version 100. The server's version 101 changes a.txt and adds
  // c.txt; b.txt stays.
  const std::string old_a = "packaged a";
  const std::string new_a = "downloaded a, version 101";
  const std::string b = "packaged b";
  const std::string c = "new file c";
  std::string remote_list, remain_list = "[]";

  void SetUp() override {
    host::Host::Reset();
    host::AppPaths::SetUnder(dir.str());
    Util::Initpath();
    CommonProxy::ClearSlots();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    // The driver's routine slot: routines resumed by the host frame loop.
    CommonProxy::StartYieldletFuncFun = [](host::Routine r) {
      return host::RoutineScheduler::Start(nullptr, std::move(r));
    };
    Package("version/version.txt", std::to_string(kPackaged));
    Package("version/level.txt", "20");
    Package("a.txt", old_a);
    Package("b.txt", b);
    Package("pack/rawpack/local_res.json",
            "{\"/a.txt\":" + Entry(old_a, kPackaged) + ",\"/b.txt\":" + Entry(b, kPackaged) + "}");
    remote_list = "{\"/a.txt\":" + Entry(new_a, kRemote) + ",\"/b.txt\":" + Entry(b, kPackaged) +
                  ",\"/c.txt\":" + Entry(c, kRemote) + "}";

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
    ClientInfo::ConfigUrl = server.Url("/config");
    ClientInfo::ConfigUrl2 = server.Url("/config_bak");

    ServeConfig("/config");
    ServeConfig("/config_bak");
    for (const char* root : {"/res", "/bak"}) {
      Serve(root, "/a.txt", new_a);
      Serve(root, "/b.txt", b);
      Serve(root, "/c.txt", c);
      Serve(root, "/version/remote/android_remote_file.json", remote_list);
      Serve(root, "/version/remote/android_remain_file.json", remain_list);
    }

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
    dir.Write("streaming/" + rel, bytes);
  }
  std::string Writable(const std::string& rel) { return dir.Read("persistent/" + rel); }

  // The server path that the download URL of `path` under `root` names.
  std::string RouteOf(const std::string& root, const std::string& path) {
    const std::string saved_root = ClientInfo::resRoot;
    const int saved_version = ClientInfo::remoteResVersion;
    ClientInfo::resRoot = server.Url(root);
    ClientInfo::remoteResVersion = kRemote;
    std::string url = Util::GetHTTPDownloadPath(path, kRemote, false);
    ClientInfo::resRoot = saved_root;
    ClientInfo::remoteResVersion = saved_version;
    url = url.substr(server.Url().size());
    return url.substr(0, url.find('?'));
  }
  void Serve(const std::string& root, const std::string& path, const std::string& body) {
    server.Route(RouteOf(root, path), Scenario{.status = 200, .body = body});
  }
  std::vector<RecordedRequest> Downloads() {
    std::vector<RecordedRequest> out;
    for (auto& r : server.Requests()) {
      if (r.path.rfind("/config", 0) != 0) out.push_back(r);
    }
    return out;
  }

  // Version `served_version` (101 unless a test moves it) to a client that asks from 100, with the
  // difference list `diff` (a.txt and c.txt by default); "nothing to do" to one that has it.
  void ServeConfig(const std::string& path) {
    server.Route(path, [this](const RecordedRequest& req) {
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
                              "\nMobileTable.res_root = '" + server.Url("/res") +
                              "'\nMobileTable.res_root_bak = '" + server.Url("/bak") + "'\n";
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
  bool RunUntil(const std::function<bool()>& done, int max_frames = 3000) {
    for (int i = 0; i < max_frames; ++i) {
      if (done()) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  int ConfigRequestsWith(const std::string& query_part) {
    int n = 0;
    for (auto& r : server.Requests()) {
      n += r.path.rfind("/config", 0) == 0 && r.Query().find(query_part) != std::string::npos;
    }
    return n;
  }

  int served_version = kRemote;
  std::string diff;       // empty: a.txt and c.txt at 101
  bool list_md5s = true;  // the reply gives the MD5s of the two version lists
  test::TempDir dir;
  test::HttpServer server;
  std::shared_ptr<host::ScriptedActivity> activity;
  std::shared_ptr<UILoadPanel> panel;
  int reloads = 0;
};

TEST_F(UpdateOverLoopbackTest, UpdatesThenASecondRunDownloadsNothing) {
  ASSERT_TRUE(RunUntil([&] { return reloads > 0 || C().IsUpdateError(); })) << State();
  ASSERT_EQ(State(), "UpdateFinish");
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(C().isUpdateFinish);
  EXPECT_TRUE(C().bHasUpdate);
  EXPECT_GE(ConfigRequestsWith("local_res_version=100"), 1);

  // Exactly the changed files and the two version lists were fetched, each once, from the main
  // root; the unchanged b.txt was not.
  std::vector<std::string> fetched;
  for (auto& r : Downloads()) fetched.push_back(r.path);
  std::sort(fetched.begin(), fetched.end());
  std::vector<std::string> expect = {RouteOf("/res", "/a.txt"), RouteOf("/res", "/c.txt"),
                                     RouteOf("/res", "/version/remote/android_remain_file.json"),
                                     RouteOf("/res", "/version/remote/android_remote_file.json")};
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(fetched, expect);

  // Files, rows, lists and the committed version.
  EXPECT_EQ(Writable("a.txt"), new_a);
  EXPECT_EQ(Writable("c.txt"), c);
  EXPECT_EQ(Writable("version/remote/android_remote_file.json"), remote_list);
  EXPECT_FALSE(fs::exists(Util::GetWritablePath("b.txt")));
  sqlite3* db = R().info_db();
  EXPECT_EQ(ResService::GetLocalDBResVersion(db, "/a.txt"), kRemote);
  EXPECT_EQ(ResService::GetLocalResMd5(db, "/a.txt").value_or(""), Md5(new_a));
  EXPECT_EQ(ResService::GetLocalDBResVersion(db, "/c.txt"), kRemote);
  EXPECT_EQ(ResService::GetLocalDBResVersion(db, "/b.txt"), 0);
  EXPECT_EQ(ResService::GetLocalDBResVersion(db, "/version/remote/android_remote_file.json"),
            kRemote);
  EXPECT_EQ(R().GetRemoteResVersion("/a.txt"), kRemote);  // the downloaded remote list is loaded
  EXPECT_EQ(R().GetRemoteResVersion("/b.txt"), kPackaged);
  for (const char* p : {"/a.txt", "/b.txt", "/c.txt"}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(R().CheckIsNeedUpdate(p));
  }
  EXPECT_EQ(FileHelperEx::ReadAllText("/a.txt"), new_a);
  EXPECT_EQ(R().GetGlobalVersion(), kRemote);
  EXPECT_EQ(ClientInfo::localResVersion(), kRemote);
  EXPECT_EQ(R().GetOriginVersion(), kPackaged);

  // The finished flow is not ticked again: the reload started once.
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(reloads, 1);

  // A new start on the same data asks with the committed version and downloads nothing.
  EndProcess();
  server.ClearRequests();
  reloads = 0;
  StartProcess();
  ASSERT_TRUE(RunUntil([&] { return reloads > 0 || C().IsUpdateError(); })) << State();
  EXPECT_EQ(State(), "UpdateFinish");
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(C().bHasUpdate);
  EXPECT_GE(ConfigRequestsWith("local_res_version=101"), 1);
  EXPECT_EQ(ConfigRequestsWith("local_res_version=100"), 0);
  EXPECT_TRUE(Downloads().empty());
  EXPECT_EQ(R().GetGlobalVersion(), kRemote);
  EXPECT_EQ(Writable("a.txt"), new_a);
}

// The reply's list MD5s are optional, yet a reply without them failed every update (the lists were
// checked against an empty MD5): they are fetched unchecked and the update completes.
TEST_F(UpdateOverLoopbackTest, AReplyWithoutListMd5sCompletes) {
  list_md5s = false;
  ASSERT_TRUE(RunUntil([&] { return reloads > 0 || C().IsUpdateError(); })) << State();
  EXPECT_EQ(State(), "UpdateFinish");
  EXPECT_EQ(Writable("version/remote/android_remote_file.json"), remote_list);
  EXPECT_EQ(R().GetRemoteResVersion("/c.txt"), kRemote);
  EXPECT_EQ(ClientInfo::localResVersion(), kRemote);
}

// The pending list and the temp version outlived the update they belonged to.
TEST_F(UpdateOverLoopbackTest, ACommitLeavesNoPendingList) {
  LuaScriptMgr::Instance().DoString("ConfigTable = {EngineModule = {download_store_count = 1}}");
  const std::string pending = Util::GetWritablePath(DownloadManager::kPendingList);
  bool stored = false;
  ASSERT_TRUE(RunUntil([&] {
    stored = stored || fs::exists(pending);
    return reloads > 0 || C().IsUpdateError();
  })) << State();
  ASSERT_EQ(State(), "UpdateFinish");
  EXPECT_TRUE(stored);  // the download kept its pending list while it ran
  EXPECT_FALSE(fs::exists(pending));
  EXPECT_EQ(R().GetTempVersion(), kRemote);
  EXPECT_EQ(R().GetTempVersion(), R().GetGlobalVersion());  // an update to come starts afresh
}

// Killed during version 101 after a.txt@101 was in place; the server then moves to 102, whose
// list gives a.txt back at the packaged copy (100, its MD5). The update completed to 102 and the
// game still read a.txt of 101: a committed version reads no copy its list disagrees with.
TEST_F(UpdateOverLoopbackTest, AnAbandonedVersionDoesNotShadowTheListedPackagedCopy) {
  for (const char* root : {"/res", "/bak"}) {
    server.Route(RouteOf(root, "/c.txt"), Scenario{.status = 404});
  }
  ASSERT_TRUE(RunUntil([&] { return C().IsUpdateError(); })) << State();
  ASSERT_TRUE(RunUntil(
      [&] { return ResService::GetLocalDBResVersion(R().info_db(), "/a.txt") == kRemote; }));
  ASSERT_EQ(Writable("a.txt"), new_a);
  EndProcess();  // the kill

  constexpr int kMoved = 102;
  const std::string c2 = "new file c, version 102";
  served_version = kMoved;
  diff = "{\"/c.txt\":" + Entry(c2, kMoved) + "}";
  remote_list = "{\"/a.txt\":" + Entry(old_a, kPackaged) + ",\"/b.txt\":" + Entry(b, kPackaged) +
                ",\"/c.txt\":" + Entry(c2, kMoved) + "}";
  for (const char* root : {"/res", "/bak"}) {
    Serve(root, "/c.txt", c2);
    Serve(root, "/version/remote/android_remote_file.json", remote_list);
  }
  reloads = 0;
  StartProcess();
  ASSERT_TRUE(RunUntil([&] { return reloads > 0 || C().IsUpdateError(); })) << State();
  ASSERT_EQ(State(), "UpdateFinish");
  EXPECT_EQ(ClientInfo::localResVersion(), kMoved);
  EXPECT_EQ(FileHelperEx::ReadAllText("/c.txt"), c2);
  EXPECT_EQ(R().GetLocalResourceStatus("/a.txt"), LocalResourceStatus::READ_KEELSTORE);
  auto bytes = R().ReadFileWithVersion("/a.txt");
  EXPECT_EQ(std::string(bytes ? std::string(bytes->begin(), bytes->end()) : ""), old_a);
  EXPECT_FALSE(R().CheckIsNeedUpdate("/a.txt"));
  EXPECT_FALSE(fs::exists(Util::GetWritablePath("a.txt")));
}

// A changed file whose bytes do not match the listed MD5 (on the main and the backup root) ends
// the update with code 31, keeps nothing of it and commits nothing.
TEST_F(UpdateOverLoopbackTest, Md5MismatchGivesCode31AndCommitsNothing) {
  for (const char* root : {"/res", "/bak"}) Serve(root, "/a.txt", "tampered bytes");
  ASSERT_TRUE(RunUntil([&] { return reloads > 0 || C().IsUpdateError(); })) << State();
  ASSERT_TRUE(C().IsUpdateError());
  EXPECT_EQ(C().update_error().GetUpdateError(), LoadingError::LS_MD5_NOT_MATCH);
  EXPECT_EQ(reloads, 0);
  EXPECT_FALSE(fs::exists(Util::GetWritablePath("a.txt")));
  EXPECT_EQ(ResService::GetLocalDBResVersion(R().info_db(), "/a.txt"), 0);
  EXPECT_EQ(R().GetGlobalVersion(), kPackaged);
  EXPECT_EQ(FileHelperEx::ReadAllText("/a.txt"), old_a);  // the packaged copy is still current
}

}  // namespace
}  // namespace orv
