#include "engine/resources/res_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/lua_loader.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/assets_dependencies.h"
#include "engine/resources/sql_tools.h"
#include "host/files/app_paths.h"
#include "host/loop/host.h"
#include "tests/support/held_downloader.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class LogCapture {
 public:
  LogCapture() {
    id_ = QLog::AddObserver([this](int, std::string_view text) {
      std::lock_guard<std::mutex> g(m_);
      lines_.emplace_back(text);
    });
  }
  ~LogCapture() { QLog::RemoveObserver(id_); }
  int Count(std::string_view needle) {
    std::lock_guard<std::mutex> g(m_);
    int n = 0;
    for (auto& l : lines_) n += l.find(needle) != std::string::npos;
    return n;
  }
  bool Has(std::string_view needle) { return Count(needle) > 0; }

 private:
  int id_;
  std::mutex m_;
  std::vector<std::string> lines_;
};

using ScriptedDownloader = test::HeldDownloader;

// A data root (packaged and writable copies, the info database), the service with scripted
// downloaders and a frame loop that resumes its routines.
class ResServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    CommonConst::BackGDownloadCntPerF = 10;
    ResService::DestroyInstance();
    ResService::SetDownloaderFactory([this](DownloaderRole role) {
      auto d = std::make_unique<ScriptedDownloader>();
      (role == DownloaderRole::Foreground ? fore_ : back_) = d.get();
      return d;
    });
    ResService::SetRoutineRunner(
        [this](ResService::RoutineStep step) {
          if (step()) return 0;
          routines_[++next_routine_] = std::move(step);
          return next_routine_;
        },
        [this](int h) { routines_.erase(h); });
  }
  void TearDown() override {
    ResService::DestroyInstance();
    ResService::SetDownloaderFactory(nullptr);
    ResService::SetRoutineRunner(nullptr, nullptr);
    CommonProxy::ClearSlots();
    CommonProxy::BResReadOutSide = false;
  }

  ResService& S() { return ResService::Instance(); }
  void Package(const std::string& rel, const std::string& bytes) {
    dir_.Write("streaming/" + rel, bytes);
  }
  void Writable(const std::string& rel, const std::string& bytes) {
    dir_.Write("persistent/" + rel, bytes);
  }
  void PackageList(const std::string& json) { Package("pack/rawpack/local_res.json", json); }
  void RemoteList(const std::string& json) {
    Writable("version/remote/android_remote_file.json", json);
  }
  // A start of the client: the store opens its data and hooks up the script packages.
  void Boot() {
    S().Reset({&LuaLoader::SetInstancePakReader, &LuaLoader::SetInstancePakRefusedHandler});
  }
  void Row(const std::string& path, int version) {
    ASSERT_TRUE(SQLTools::UpdateRes(S().info_db(), path, version, "m"));
  }
  // One engine frame: the routines, then the service's frame step.
  void Frame() {
    RunRoutines();
    S().Update(0.033f);
  }
  void RunRoutines() {
    for (auto it = routines_.begin(); it != routines_.end();) {
      it = it->second() ? routines_.erase(it) : std::next(it);
    }
  }
  static std::string Text(const std::optional<std::vector<uint8_t>>& b) {
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
  }
  DownloadFileCompleteCallback Record(std::vector<std::string>& log, const std::string& tag) {
    return [&log, tag](const DownResInfo& r) {
      log.push_back(tag + ":" + r.Path + ":" + DownloadResultName(r.Result));
    };
  }

  test::TempDir dir_;
  ScriptedDownloader* fore_ = nullptr;
  ScriptedDownloader* back_ = nullptr;
  std::map<int, ResService::RoutineStep> routines_;
  int next_routine_ = 0;
};

std::string Entry(const std::string& path, int version, int size = 10) {
  return "\"" + path + "\":{\"size\":" + std::to_string(size) +
         ",\"version\":" + std::to_string(version) + ",\"md5\":\"md5_" + path + "\"}";
}

// The status rule (newest of database and package) and the needs-update rule (database version
// whenever it is not 0) differ on purpose; the versioned read follows the status.
TEST_F(ResServiceTest, StatusNeedsUpdateAndVersionedReadTable) {
  struct Case {
    int db, pkg, remote;
    bool writable, read_outside;
    LocalResourceStatus status;
    bool needs_update;
    const char* read;
  };
  using S_ = LocalResourceStatus;
  const Case cases[] = {
      {0, 0, 0, false, false, S_::RESOURCE_NOT_FOUND, false, "<none>"},
      {0, 0, 5, true, false, S_::RESOURCE_NOT_FOUND, true, "<none>"},
      {5, 7, 6, true, false, S_::READ_KEELSTORE, true, "pkg"},
      {7, 5, 7, true, false, S_::READ_PERSISTENTDATA, false, "dl"},
      {3, 3, 3, true, false, S_::READ_PERSISTENTDATA, false, "dl"},
      {0, 3, 4, false, false, S_::READ_KEELSTORE, true, "pkg"},
      {4, 0, 5, true, false, S_::READ_PERSISTENTDATA, true, "dl"},
      {0, 0, 0, true, true, S_::READ_PERSISTENTDATA, false, "dl"},
      {0, 2, 0, false, true, S_::READ_KEELSTORE, false, "pkg"},
      {5, 0, 6, false, true, S_::RESOURCE_NOT_FOUND, true, "<none>"},
      {3, 7, 0, true, true, S_::READ_PERSISTENTDATA, false, "dl"},
  };
  int n = 0;
  std::string package = "{", remote = "{";
  for (const Case& c : cases) {
    const std::string path = "/res/f" + std::to_string(n++) + ".txt";
    if (c.pkg) {
      package += (package.size() > 1 ? "," : "") + Entry(path, c.pkg);
      Package(path.substr(1), "pkg");
    }
    if (c.remote) remote += (remote.size() > 1 ? "," : "") + Entry(path, c.remote);
    if (c.writable) Writable(path.substr(1), "dl");
  }
  PackageList(package + "}");
  RemoteList(remote + "}");
  Boot();
  n = 0;
  for (const Case& c : cases) {
    const std::string path = "res/f" + std::to_string(n++) + ".txt";  // not yet normalised
    if (c.db) Row("/" + path, c.db);
  }
  n = 0;
  for (const Case& c : cases) {
    const std::string path = "res/f" + std::to_string(n++) + ".txt";
    SCOPED_TRACE(path);
    S().set_BResReadOutSide(c.read_outside);
    EXPECT_EQ(S().GetLocalResourceStatus(path), c.status);
    EXPECT_EQ(S().CheckIsNeedUpdate(path), c.needs_update);
    EXPECT_EQ(Text(S().ReadFileWithVersion(path)), c.read);
    const std::string where = S().GetFilePathWithVersion(path);
    if (std::string(c.read) == "<none>" && !c.read_outside) {
      EXPECT_EQ(where, "");
    } else if (std::string(c.read) == "dl") {
      EXPECT_EQ(where, Util::GetWritablePath(path));
    } else if (std::string(c.read) == "pkg") {
      EXPECT_EQ(where, Util::GetReadOnlyPath(path));
    }
  }
}

TEST_F(ResServiceTest, PathsAreNormalisedInOnePass) {
  PackageList("{" + Entry("/a/b", 4) + "," + Entry("/a//c", 6) + "}");
  Boot();
  EXPECT_EQ(S().GetLocalJsonResVersion("a//b"), 4);
  EXPECT_EQ(S().GetLocalJsonResVersion("/a/b"), 4);
  EXPECT_EQ(S().GetLocalJsonResVersion("a/b"), 4);
  // Three slashes keep two after the one pass.
  EXPECT_EQ(S().GetLocalJsonResVersion("a///c"), 6);
  EXPECT_EQ(S().GetResLoadInfo("a//b").m_name, "/a/b");
}

TEST_F(ResServiceTest, FreshDatabaseMeansFirstRunAndClientValuesRoundTrip) {
  Package("version/version.txt", "1203\n");
  Boot();
  ASSERT_NE(S().info_db(), nullptr);
  EXPECT_TRUE(fs::exists(dir_.path() / "persistent/pack/rawpack/update_res.orvdb"));
  EXPECT_TRUE(S().CheckFirstEnterGame());
  EXPECT_EQ(S().GetGlobalVersion(), 1203);  // local_version 0: the packaged version
  S().SetGlobalVersion(1300);
  EXPECT_EQ(S().GetGlobalVersion(), 1300);
  S().SetFirstEnterGameFlag(false);
  EXPECT_FALSE(S().CheckFirstEnterGame());
  S().SetInstallNumber(2);
  S().SetInstallNumber(-1);
  EXPECT_EQ(S().getInstallNumber(), 2);
  S().SetOriginVersion(11);
  S().SetOriginLevel(12);
  S().SetLocalLevel(13);
  EXPECT_EQ(S().GetOriginVersion(), 11);
  EXPECT_EQ(S().GetOriginLevel(), 12);
  EXPECT_EQ(S().GetLocalLevel(), 13);
  EXPECT_FALSE(S().NeverDownloadSqlite());
  S().OnUpdateFinish();
  EXPECT_TRUE(S().NeverDownloadSqlite());
}

TEST_F(ResServiceTest, TempVersionMemoSkipsRepeatedWrites) {
  Boot();
  S().SetTempVersion(-1);  // first access of the run: written
  EXPECT_EQ(SQLTools::GetClientInfo(S().info_db(), "tmp_version"), -1);
  SQLTools::SetClientInfo(S().info_db(), "tmp_version", 9);  // behind the memo's back
  S().SetTempVersion(-1);                                    // equal to the memo: skipped
  EXPECT_EQ(SQLTools::GetClientInfo(S().info_db(), "tmp_version"), 9);
  EXPECT_EQ(S().GetTempVersion(), 9);  // a read refreshes the memo
  S().SetTempVersion(-1);
  EXPECT_EQ(SQLTools::GetClientInfo(S().info_db(), "tmp_version"), -1);
}

TEST_F(ResServiceTest, WithoutDatabaseVersionsReadZero) {
  Writable("pack/rawpack", "a file where the database's directory should be");
  PackageList("{" + Entry("/x", 2) + "}");
  LogCapture log;
  Boot();
  EXPECT_TRUE(log.Has("open info db error"));
  EXPECT_EQ(S().info_db(), nullptr);
  EXPECT_EQ(S().GetLocalResourceStatus("x"), LocalResourceStatus::READ_KEELSTORE);
  EXPECT_FALSE(S().UpdateRes("/x", 3, "m"));
  EXPECT_EQ(S().GetTempVersion(), 0);
}

// The unzip worker read the lists while the main thread could replace them; a snapshot keeps the
// lists it was taken with.
TEST_F(ResServiceTest, ASnapshotKeepsItsListsAcrossAReload) {
  RemoteList("{" + Entry("/a", 3) + "}");
  Boot();
  ResService::VersionSnapshot snapshot = S().Snapshot();
  RemoteList("{\"/a\":{\"size\":1,\"version\":4,\"md5\":\"new\"}}");
  S().ReloadRemoteVersionJson();
  EXPECT_EQ(S().GetRemoteResMd5("/a"), "new");
  EXPECT_EQ(snapshot.GetRemoteResMd5("/a"), "md5_/a");
  EXPECT_EQ(snapshot.GetRemoteResVersion("/a"), 3);
  Row("/a", 3);
  EXPECT_FALSE(snapshot.CheckIsNeedUpdate("/a"));
  EXPECT_TRUE(S().CheckIsNeedUpdate("/a"));
}

// Reset and CloseAllDB closed the shared connection under a worker writing its row. Every write
// that reported success is in the database afterwards (none lost in a reopen), and a write after
// the close fails cleanly.
TEST_F(ResServiceTest, ClosingTheDatabaseWaitsForAWorkersRow) {
  Boot();
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::vector<std::pair<std::string, bool>> writes;  // the worker's own, read after the join
  std::thread worker([&] {
    for (int i = 0;; ++i) {
      const bool closed = stop.load();  // set only once the close has returned
      const std::string path = "/w" + std::to_string(i);
      writes.emplace_back(path, S().UpdateRes(path, i + 1, "m" + std::to_string(i)));
      written.store(i + 1);
      if (closed) break;
    }
  });
  // Each reopen comes after a few more of the worker's writes, so the two interleave.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int i = 0; i < 20; ++i) {
    while (written.load() < 3 * (i + 1) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    S().Reset();
  }
  S().CloseAllDB();
  stop.store(true);
  worker.join();
  EXPECT_FALSE(S().UpdateRes("/late", 1, "m"));  // no connection: the write fails cleanly

  ASSERT_FALSE(writes.empty());
  EXPECT_FALSE(writes.back().second);  // the last write came after the close
  S().Reset();
  int kept = 0;
  for (size_t i = 0; i < writes.size(); ++i) {
    const auto& [path, ok] = writes[i];
    if (!ok) continue;
    SCOPED_TRACE(path);
    ++kept;
    EXPECT_EQ(ResService::GetLocalDBResVersion(S().info_db(), path), static_cast<int>(i) + 1);
    EXPECT_EQ(ResService::GetLocalResMd5(S().info_db(), path), "m" + std::to_string(i));
  }
  EXPECT_GT(kept, 0);
  EXPECT_EQ(ResService::GetLocalDBResVersion(S().info_db(), "/late"), 0);
}

// The three version lists as the update server and the package hold them, typed in from their
// description: a JSON map of normalised path to {"size", "version", "md5"}, members in any order,
// and the remaining files as a JSON array of paths. Lookups normalise the path they are given.
TEST_F(ResServiceTest, VersionListsWrittenFromTheirDescription) {
  PackageList(R"({
  "/gui/ui/login.assetpk": {"size": 1234, "version": 100, "md5": "00112233445566778899aabbccddeeff"},
  "/scriptspak/android/game.pak": {"size": 77, "version": 100, "md5": "ffeeddccbbaa99887766554433221100"}
})");
  RemoteList(R"({
  "/gui/ui/login.assetpk": {"size": 1300, "version": 101, "md5": "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f"},
  "/scene/map/701.assetpk": {"md5": "abababababababababababababababab", "version": 99, "size": 5}
})");
  Writable("version/remote/android_remain_file.json",
           R"(["/scene/map/701.assetpk", "/sound/bgm.assetpk"])");
  Boot();
  EXPECT_EQ(S().GetLocalJsonResVersion("/gui/ui/login.assetpk"), 100);
  EXPECT_EQ(S().GetLocalJsonResVersion("scriptspak/android/game.pak"), 100);
  EXPECT_EQ(S().GetLocalJsonResVersion("/absent"), 0);
  EXPECT_EQ(S().GetRemoteResVersion("gui/ui/login.assetpk"), 101);
  EXPECT_EQ(S().GetRemoteResSize("/gui/ui/login.assetpk"), 1300);
  EXPECT_EQ(S().GetRemoteResMd5("/gui/ui/login.assetpk"), "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f");
  EXPECT_EQ(S().GetRemoteResVersion("/scene/map/701.assetpk"), 99);  // members in any order
  EXPECT_EQ(S().GetRemoteResSize("/scene/map/701.assetpk"), 5);
  S().ReloadRemainFileJson();
  EXPECT_EQ(S().remainFileList(),
            (std::vector<std::string>{"/scene/map/701.assetpk", "/sound/bgm.assetpk"}));
}

// Remote lists come from outside: a key that would leave the data root is refused.
TEST_F(ResServiceTest, RemoteListKeysLeavingTheDataRootAreRefused) {
  RemoteList("{" + Entry("/ok.txt", 3) + "," + Entry("/../../etc/passwd", 3) + "," +
             Entry("/a/../../b", 3) + "}");
  Writable("version/remote/android_remain_file.json", R"(["/ok.txt", "/../x", "/ok2.txt"])");
  LogCapture log;
  Boot();
  EXPECT_EQ(S().GetRemoteResVersion("/ok.txt"), 3);
  EXPECT_EQ(S().GetRemoteResVersion("/../../etc/passwd"), 0);
  EXPECT_EQ(S().GetRemoteResVersion("/a/../../b"), 0);
  S().ReloadRemainFileJson();
  EXPECT_EQ(S().remainFileList(), (std::vector<std::string>{"/ok.txt", "/ok2.txt"}));
  EXPECT_TRUE(log.Has("refuses"));
}

TEST_F(ResServiceTest, ListsAndPriorityListReadTheirFiles) {
  RemoteList("{" + Entry("/r.txt", 3, 77) + "}");
  Boot();
  EXPECT_EQ(S().GetRemoteResMd5("r.txt"), "md5_/r.txt");
  EXPECT_EQ(S().GetRemoteResSize("r.txt"), 77);
  EXPECT_EQ(S().GetRemoteResMd5("absent"), "");
  LogCapture log;
  EXPECT_EQ(S().ReadResPriorityList(), std::vector<std::string>{});
  Writable("misc/android/res_priority.json", R"(["/p1", "/p2"])");
  EXPECT_EQ(S().ReadResPriorityList(), (std::vector<std::string>{"/p1", "/p2"}));
  EXPECT_TRUE(log.Has("===>> read res_priority.json complete"));
  Writable("misc/android/res_priority.json", R"({"not": "an array"})");
  EXPECT_FALSE(S().ReadResPriorityList());
  EXPECT_TRUE(log.Has("===>> run into catch with error: "));
}

TEST_F(ResServiceTest, BatchEnsureFileListKeepsOnlyOutdatedPaths) {
  RemoteList("{" + Entry("/a", 3, 100) + "," + Entry("/b", 3, 200) + "," + Entry("/c", 3, 400) +
             "}");
  Boot();
  Row("/b", 3);
  std::vector<std::string> out{"keep"};
  EXPECT_EQ(S().BatchEnsureFileList({"a", "b", "c", "d"}, out), 500);
  EXPECT_EQ(out, (std::vector<std::string>{"keep", "/a", "/c"}));
}

// A long list takes the one-statement scan of recorded versions; it must agree with the
// per-path rule (database version when not 0, else the package version).
TEST_F(ResServiceTest, BatchEnsureFileListLongListAgreesWithThePerPathRule) {
  std::string remote = "{", package = "{";
  std::vector<std::string> files;
  for (int i = 0; i < 300; ++i) {
    const std::string p = "/long/" + std::to_string(i);
    remote += (i ? "," : "") + Entry(p, 3, 1);
    package += (i ? "," : "") + Entry(p, i % 3 == 0 ? 3 : 1);
    files.push_back(p.substr(1));
  }
  RemoteList(remote + "}");
  PackageList(package + "}");
  Boot();
  for (int i = 0; i < 300; i += 2) Row("/long/" + std::to_string(i), i % 4 == 0 ? 3 : 2);
  std::vector<std::string> expected;
  for (const auto& f : files)
    if (S().CheckIsNeedUpdate(f)) expected.push_back("/" + f);
  std::vector<std::string> out;
  EXPECT_EQ(S().BatchEnsureFileList(files, out), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(expected.empty());
}

TEST_F(ResServiceTest, UpdateResDataWritesTheFileThenItsRow) {
  Boot();
  EXPECT_TRUE(S().UpdateResData("d/e.txt", 4, "m4", {'h', 'i'}));
  EXPECT_EQ(dir_.Read("persistent/d/e.txt"), "hi");
  EXPECT_EQ(ResService::GetLocalDBResVersion(S().info_db(), "/d/e.txt"), 4);
  EXPECT_EQ(ResService::GetLocalResMd5(S().info_db(), "/d/e.txt"), "m4");
  // The destination cannot be written: no row, reported as failure.
  Writable("blocked", "a file where a directory should be");
  LogCapture log;
  EXPECT_FALSE(S().UpdateResData("blocked/f.txt", 4, "m4", {'x'}));
  EXPECT_TRUE(log.Has("write to file failed path[blocked/f.txt]"));
  EXPECT_EQ(ResService::GetLocalDBResVersion(S().info_db(), "/blocked/f.txt"), 0);
}

TEST_F(ResServiceTest, ResLoadInfoCachesAndReportsMissingResources) {
  PackageList("{" + Entry("/p.txt", 2) + "}");
  Package("p.txt", "pkg");
  Boot();
  auto info = S().GetResLoadInfo("p.txt");
  EXPECT_TRUE(info.Exist());
  EXPECT_EQ(info.GetPathForRead(), Util::GetReadOnlyPath("/p.txt"));
  EXPECT_EQ(Text(info.GetData()), "pkg");
  fs::remove(dir_.path() / "streaming/p.txt");
  EXPECT_EQ(Text(info.GetData()), "pkg");  // cached
  EXPECT_EQ(info.ToString(), "\nres_name:/p.txt,\nres_status:READ_KEELSTORE");

  LogCapture log;
  auto missing = S().GetResLoadInfo("nothing");
  EXPECT_FALSE(missing.Exist());
  EXPECT_EQ(missing.GetPathForRead(), "");
  EXPECT_EQ(missing.GetPathForLoadfromfile(), "");
  EXPECT_FALSE(missing.GetData());
  EXPECT_TRUE(log.Has("ResLoadInfo.GetPathForRead  error  res not exist!\tres[/nothing]"));
  EXPECT_TRUE(log.Has("ResLoadInfo.GetPathForLoadfromfile  error  res not exist!\tres[/nothing]"));
  EXPECT_TRUE(log.Has("ResLoadInfo.GetData  error  res not exist!\tres[/nothing]"));
}

// Names from scripts and layouts (a window's layout, an atlas) become resource paths: one that
// climbs out of the data root is not there, in either read mode.
TEST_F(ResServiceTest, PathsLeavingTheDataRootAreNotThere) {
  Writable("gui/secret.txt", "secret");
  Boot();
  for (bool outside : {false, true}) {
    SCOPED_TRACE(outside);
    S().set_BResReadOutSide(outside);
    LogCapture log;
    const std::string path = "/assetbundle/android/gui/ui/../../../gui/secret.txt";
    EXPECT_FALSE(S().GetResLoadInfo(path).Exist());
    EXPECT_FALSE(S().ReadFileWithVersion(path));
    EXPECT_TRUE(log.Has("ResService refuses path"));
  }
  S().set_BResReadOutSide(false);
}

TEST_F(ResServiceTest, ScriptPackagesComeThroughTheVersionedRead) {
  Boot();
  LogCapture log;
  EXPECT_FALSE(LuaLoader::Instance().LoadPak());
  EXPECT_TRUE(
      log.Has("[KeyPath]ResService->ReadFileWithVersion: Local resource "
              "/scriptspak/android/config.pak not found"));
}

TEST_F(ResServiceTest, DependencyListsComeThroughTheVersionedRead) {
  const std::string path = AssetsDependencies::UISettingPath();
  EXPECT_EQ(path, "/misc/android/ui_setting.txt");
  EXPECT_EQ(AssetsDependencies::SceneSettingPath(), "/misc/android/scene_setting.txt");
  EXPECT_EQ(AssetsDependencies::EffectSettingPath(), "/misc/android/effect_setting.txt");
  PackageList("{" + Entry(path, 1) + "}");
  Package(path.substr(1),
          R"({"dependenciesDictionary":{"UIMain":{"dependenciesinfoDic":{"Atlas":["old"]}}}})");
  Boot();
  auto deps = AssetsDependencies::ReadWithVersion(path);
  ASSERT_TRUE(deps);
  EXPECT_EQ(deps->Get("UIMain").GetDependencies(DependenciesType::Atlas),
            std::vector<std::string>{"old"});
  // A download of a newer list wins.
  Writable(path.substr(1),
           R"({"dependenciesDictionary":{"UIMain":{"dependenciesinfoDic":{"Atlas":["new"]}}}})");
  Row(path, 2);
  deps = AssetsDependencies::ReadWithVersion(path);
  ASSERT_TRUE(deps);
  EXPECT_EQ(deps->Get("UIMain").GetDependencies(DependenciesType::Atlas),
            std::vector<std::string>{"new"});
  EXPECT_FALSE(AssetsDependencies::ReadWithVersion(AssetsDependencies::SceneSettingPath()));
}

// --- Download queue -----------------------------------------------------------------------------

class DownloadQueueTest : public ResServiceTest {
 protected:
  void SetUp() override {
    ResServiceTest::SetUp();
    std::string remote = "{";
    for (int i = 0; i < 10; ++i) remote += (i ? "," : "") + Entry("/f" + std::to_string(i), 2);
    RemoteList(remote + "}");
    Boot();
    S().Start();
    ASSERT_NE(fore_, nullptr);
  }
};

TEST_F(DownloadQueueTest, TwoCallersOfOnePathShareOneDownload) {
  std::vector<std::string> calls;
  S().CreateNewLoadQuest("f1", 3, Record(calls, "first"));
  S().CreateNewLoadQuest("/f1", 3, Record(calls, "second"));
  Frame();
  Frame();
  ASSERT_EQ(fore_->Paths(), std::vector<std::string>{"/f1"});
  const DownResInfo& sent = fore_->requests[0];
  EXPECT_EQ(sent.version, 2);
  EXPECT_EQ(sent.md5, "md5_/f1");
  EXPECT_EQ(sent.OutputPath, Util::GetWritablePath("/f1"));
  fore_->Finish("/f1", DownloadResult::SUCCESS);
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"first:/f1:SUCCESS", "second:/f1:SUCCESS"}));
  EXPECT_FALSE(S().IsQueued("f1"));
  EXPECT_EQ(S().InFlightCount(), 0u);
}

TEST_F(DownloadQueueTest, AnUrgentAskPromotesABackgroundRequestOnce) {
  std::vector<std::string> calls;
  S().CreateNewLoadQuest("f1", 7, Record(calls, "a"));
  EXPECT_EQ(S().BackgroundWaiting(), 1u);
  S().CreateNewLoadQuest("f1", 3, Record(calls, "b"));
  EXPECT_EQ(S().BackgroundWaiting(), 0u);
  EXPECT_EQ(S().ForegroundWaiting(), 1u);
  S().CreateNewLoadQuest("f1", 3, Record(calls, "c"));
  EXPECT_EQ(S().ForegroundWaiting(), 1u);
  Frame();
  Frame();
  EXPECT_EQ(fore_->Paths(), std::vector<std::string>{"/f1"});
  fore_->Finish("/f1", DownloadResult::SUCCESS);
  Frame();
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(DownloadQueueTest, LowestPriorityFirstThenArrival) {
  S().CreateNewLoadQuest("f1", 5, {});
  S().CreateNewLoadQuest("f2", 0, {});
  S().CreateNewLoadQuest("f3", 5, {});
  Frame();
  EXPECT_EQ(fore_->Paths(), std::vector<std::string>{"/f2"});  // one dispatch per frame
  Frame();
  Frame();
  EXPECT_EQ(fore_->Paths(), (std::vector<std::string>{"/f2", "/f1", "/f3"}));
  EXPECT_EQ(S().CombineLoadPriority(2) >> 56, 2u);
  EXPECT_LT(S().CombineLoadPriority(0), S().CombineLoadPriority(1));
}

TEST_F(DownloadQueueTest, FourAttemptsThenOneFailedCallback) {
  std::vector<std::string> calls;
  std::vector<int> retry_times;
  LogCapture log;
  S().CreateNewLoadQuest("f4", 2, Record(calls, "cb"));
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt > 0) Frame();  // the failure is taken in, the request waits again
    Frame();
    ASSERT_EQ(fore_->requests.size(), 1u) << "attempt " << attempt;
    retry_times.push_back(fore_->requests[0].RetryTime);
    fore_->Finish("/f4", DownloadResult::FAILED);
    EXPECT_TRUE(calls.empty() || attempt == 3);
  }
  Frame();
  EXPECT_EQ(retry_times, (std::vector<int>{0, 1, 2, 3}));  // from 1 on: the backup root
  EXPECT_EQ(calls, std::vector<std::string>{"cb:/f4:FAILED"});
  EXPECT_EQ(log.Count("[key-path] Retry_Download_Resource: /f4"), 3);
  Frame();
  EXPECT_TRUE(fore_->requests.empty());
}

TEST_F(DownloadQueueTest, AtMostSixInFlight) {
  for (int i = 0; i < 8; ++i) S().CreateNewLoadQuest("f" + std::to_string(i), 1, {});
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(fore_->requests.size(), 6u);
  EXPECT_EQ(S().InFlightCount(), 6u);
  fore_->Finish("/f0", DownloadResult::SUCCESS);
  Frame();  // the result is taken after this frame's dispatch
  EXPECT_EQ(fore_->requests.size(), 5u);
  Frame();
  EXPECT_EQ(fore_->requests.size(), 6u);
  EXPECT_EQ(fore_->requests.back().Path, "/f6");
}

// The stop used to fail every caller, also those whose requests it keeps: a bundle whose file
// then arrived ended in an invalid batch, and a level-pack download during play kept the package
// from being marked full. Only the dropped foreground requests fail; the kept ones (in flight,
// finished in the finish queue, waiting in the background list) keep their callbacks.
TEST_F(DownloadQueueTest, StopFailsOnlyTheDroppedForegroundCallers) {
  std::vector<std::string> calls;
  S().CreateNewLoadQuest("f1", 1, Record(calls, "flight"));
  S().CreateNewLoadQuest("f4", 1, Record(calls, "finished"));
  S().CreateNewLoadQuest("f5", 1, Record(calls, "retry"));
  Frame();
  Frame();
  Frame();
  ASSERT_EQ(S().InFlightCount(), 3u);
  S().CreateNewLoadQuest("f2", 1, Record(calls, "fore"));
  S().CreateNewLoadQuest("f3", 7, Record(calls, "back"));
  // Finished but not yet drained: a success is kept, a failure with retries left is dropped.
  DownResInfo done;
  done.Path = "/f4";
  done.Result = DownloadResult::SUCCESS;
  S().HttpDownloadComplete(done);
  DownResInfo failed;
  failed.Path = "/f5";
  failed.Result = DownloadResult::TIME_OUT;
  S().HttpDownloadComplete(failed);
  S().StopDownloadOrWriteFile();
  EXPECT_FALSE(fore_->running);
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"fore:/f2:FAILED", "retry:/f5:FAILED"}));
  EXPECT_EQ(S().ForegroundWaiting(), 0u);
  EXPECT_EQ(S().BackgroundWaiting(), 1u);
  EXPECT_TRUE(S().IsQueued("/f3"));
  calls.clear();
  fore_->Finish("/f1", DownloadResult::SUCCESS);
  Frame();
  Frame();
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"finished:/f4:SUCCESS", "flight:/f1:SUCCESS"}));
  EXPECT_EQ(S().InFlightCount(), 0u);
  // The dropped path is free again: asked anew it is queued, not taken as still in flight.
  S().CreateNewLoadQuest("f5", 1, Record(calls, "again"));
  EXPECT_EQ(S().ForegroundWaiting(), 1u);
}

// A request in flight whose caller the stop dropped earlier still finishes with the store's line.
TEST_F(DownloadQueueTest, AFinishedRequestWithoutCallersLogsTheCallbackError) {
  S().CreateNewLoadQuest("f1", 1, {});
  Frame();
  LogCapture log;
  DownResInfo stray;
  stray.Path = "/f9";
  stray.Result = DownloadResult::SUCCESS;
  S().HttpDownloadComplete(stray);
  Frame();
  EXPECT_TRUE(log.Has("[key-path] ResService callback error, not in callback queue  /f9"));
}

// A request handed over before the threads were stopped waited for a later dispatch; while its
// caller waits the downloader gets workers again.
TEST_F(DownloadQueueTest, AStopAfterTheHandOverStillServesAWaitingCaller) {
  std::vector<std::string> calls;
  S().CreateNewLoadQuest("f1", 1, Record(calls, "cb"));
  Frame();
  S().StopDownloadThread();
  EXPECT_FALSE(fore_->running);
  Frame();
  EXPECT_TRUE(fore_->running);
  fore_->Finish("/f1", DownloadResult::SUCCESS);
  Frame();
  EXPECT_EQ(calls, std::vector<std::string>{"cb:/f1:SUCCESS"});
}

// After the update stops the workers, later requests (bundle loader, silent download) must still
// be served: the downloader gets workers again when a request is handed over.
TEST_F(DownloadQueueTest, WorkersStartOnDemandAfterAStop) {
  EXPECT_EQ(fore_->starts, 1);
  EXPECT_EQ(fore_->last_thread_num, 6);
  S().StopDownloadThread();
  S().CreateNewLoadQuest("f1", 1, {});
  Frame();
  EXPECT_TRUE(fore_->running);
  EXPECT_EQ(fore_->starts, 2);
  EXPECT_EQ(fore_->Paths(), std::vector<std::string>{"/f1"});
}

TEST_F(DownloadQueueTest, BackgroundRequestsWaitForTheBackgroundDownloader) {
  S().CreateNewLoadQuest("f1", 7, {});
  Frame();
  Frame();
  EXPECT_TRUE(fore_->requests.empty());
  EXPECT_EQ(S().BackgroundWaiting(), 1u);
  S().StartDownLoadResSilence(4);
  ASSERT_NE(back_, nullptr);
  EXPECT_EQ(back_->last_thread_num, 4);
  S().Update(0);
  EXPECT_EQ(back_->Paths(), std::vector<std::string>{"/f1"});
  EXPECT_EQ(S().BackgroundWaiting(), 0u);
}

// A silent start with no thread count left background requests unserved for ever.
TEST_F(DownloadQueueTest, SilentStartWithoutThreadsStillServes) {
  S().CreateNewLoadQuest("f1", 7, {});
  S().StartDownLoadResSilence(0);
  ASSERT_NE(back_, nullptr);
  EXPECT_EQ(back_->last_thread_num, 1);
  S().Update(0);
  EXPECT_EQ(back_->Paths(), std::vector<std::string>{"/f1"});
}

TEST_F(DownloadQueueTest, OrvdbFilesGoToTheDataDatabasePath) {
  LogCapture log;
  S().CreateNewLoadQuest("db/one.orvdb", 1, {});
  S().CreateNewLoadQuest("db/two.orvdb", 1, {});
  Frame();
  ASSERT_EQ(fore_->requests.size(), 1u);
  EXPECT_EQ(fore_->requests[0].OutputPath,
            Util::GetWritablePath("pack/dbpack/android_data_res.orvdb"));
  EXPECT_TRUE(log.Has("res end with 'orvdb', download to other path. res[/db/one.orvdb]"));
  EXPECT_TRUE(log.Has(
      "there are more than one orvdb to download. last[/db/one.orvdb]\tcurrent[/db/two.orvdb]"));
}

TEST_F(DownloadQueueTest, APathLeavingTheDataRootFailsWithoutADownload) {
  std::vector<std::string> calls;
  S().CreateNewLoadQuest("../outside.txt", 1, Record(calls, "cb"));
  Frame();
  EXPECT_TRUE(fore_->requests.empty());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find(":FAILED"), std::string::npos);
}

TEST_F(DownloadQueueTest, NothingRunsBeforeStart) {
  ResService::DestroyInstance();
  Boot();
  S().CreateNewLoadQuest("f1", 1, {});
  S().Update(0);
  EXPECT_TRUE(fore_->requests.empty());
  S().Start();
  S().Update(0);
  EXPECT_EQ(fore_->requests.size(), 1u);
}

// --- Silent background download --------------------------------------------------------------

TEST_F(DownloadQueueTest, SilentRoutineOrderAndSpacingFrameByFrame) {
  CommonConst::BackGDownloadCntPerF = 2;
  Writable("version/remote/android_remain_file.json", R"(["/f1", "/f2", "/f1", "/gui/f3", "/f4"])");
  Writable("misc/android/res_priority.json", R"(["/f4"])");
  RemoteList("{" + Entry("/f1", 2) + "," + Entry("/f2", 2) + "," + Entry("/gui/f3", 2) + "," +
             Entry("/f4", 2) + "}");
  S().ReloadRemoteVersionJson();
  Row("/f2", 2);  // already current: never queued
  LogCapture log;
  S().StartDownLoadResSilence(4);  // frame 1: waits
  EXPECT_TRUE(S().silence_download_list().empty());
  // Frame-by-frame: which paths are queued after each frame's routine step.
  std::vector<std::vector<std::string>> queued;
  const std::vector<std::string> all = {"/f4", "/f1", "/f2", "/gui/f3"};
  for (int frame = 2; frame <= 10; ++frame) {
    RunRoutines();
    std::vector<std::string> q;
    for (auto& p : all)
      if (S().IsQueued(p)) q.push_back(p);
    queued.push_back(q);
    if (frame == 2) {
      EXPECT_EQ(S().silence_download_list(), all);
      EXPECT_TRUE(log.Has("CheckRes ex:"));
      EXPECT_TRUE(log.Has("[keypath]silencedownload list count: 4"));
    }
    EXPECT_EQ(S().HasAllResDownloadCallback(), frame >= 10) << "frame " << frame;
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(queued, (std::vector<V>{{},
                                    {},
                                    {"/f4"},
                                    {"/f4"},
                                    {"/f4", "/f1"},
                                    {"/f4", "/f1"},
                                    {"/f4", "/f1"},  // /f2 is current
                                    {"/f4", "/f1"},
                                    {"/f4", "/f1", "/gui/f3"}}));
  EXPECT_TRUE(S().silence_download_list().empty());
  EXPECT_TRUE(routines_.empty());
  // Priorities: the priority-list path and the gui path 6, the rest 7; all in the background.
  EXPECT_EQ(S().BackgroundWaiting(), 3u);
  for (int i = 0; i < 3; ++i) S().Update(0);
  ASSERT_EQ(back_->requests.size(), 3u);
  EXPECT_EQ(back_->Paths(), (V{"/f4", "/gui/f3", "/f1"}));
  EXPECT_EQ(back_->requests[0].priority, 6);
  EXPECT_EQ(back_->requests[1].priority, 6);
  EXPECT_EQ(back_->requests[2].priority, 7);
  // All done: the package counts as full and the threads stop.
  for (auto& p : V{"/f4", "/gui/f3", "/f1"}) back_->Finish(p, DownloadResult::SUCCESS);
  for (int i = 0; i < 4; ++i) S().Update(0);
  EXPECT_FALSE(S().HasAllResDownloadCallback());
  EXPECT_TRUE(log.Has("ResService AllResDownLoad"));
  EXPECT_FALSE(back_->running);
}

TEST_F(DownloadQueueTest, SilentRoutineWithEmptyListsFinishesOnItsSecondFrame) {
  S().StartDownLoadResSilence(4);
  EXPECT_FALSE(S().HasAllResDownloadCallback());
  RunRoutines();
  EXPECT_TRUE(S().HasAllResDownloadCallback());
  EXPECT_TRUE(routines_.empty());
}

// Without an installed runner the routines run on the host's frame loop.
TEST_F(DownloadQueueTest, WithoutARunnerRoutinesRunOnTheHostLoop) {
  ResService::SetRoutineRunner(nullptr, nullptr);
  host::Host::Reset();
  S().StartDownLoadResSilence(4);
  EXPECT_FALSE(S().HasAllResDownloadCallback());
  host::Host::Frame(0.033);
  EXPECT_TRUE(S().HasAllResDownloadCallback());
  // A stopped routine does not run on.
  CommonConst::BackGDownloadCntPerF = 1;
  Writable("version/remote/android_remain_file.json", R"(["/f1"])");
  S().set_allResDownloadCallback(nullptr);
  S().StartDownLoadResSilence(4);
  host::Host::Frame(0.033);
  S().StopDownLoadResSilence();
  host::Host::Frame(0.033);
  host::Host::Frame(0.033);
  EXPECT_FALSE(S().IsQueued("/f1"));
  EXPECT_FALSE(S().HasAllResDownloadCallback());
  host::Host::Reset();
}

TEST_F(DownloadQueueTest, AFailedSilentDownloadKeepsThePackageNotFull) {
  Writable("version/remote/android_remain_file.json", R"(["/f1"])");
  CommonConst::BackGDownloadCntPerF = 1;
  S().StartDownLoadResSilence(4);
  RunRoutines();
  RunRoutines();
  EXPECT_TRUE(S().HasAllResDownloadCallback());
  S().Update(0);
  back_->Finish("/f1", DownloadResult::MD5_NOT_MATCH);
  S().m_download_max_retry_time = 0;
  LogCapture log;
  S().Update(0);
  EXPECT_TRUE(log.Has("[KeyPath] res download error  path[/f1]   error[MD5_NOT_MATCH]"));
  EXPECT_FALSE(S().HasAllResDownloadCallback());
  S().Update(0);
  EXPECT_FALSE(log.Has("ResService AllResDownLoad"));
}

TEST_F(DownloadQueueTest, RemainFileCheckOnePathPerFrame) {
  Writable("version/remote/android_remain_file.json", R"(["/f1", "/f2"])");
  S().ReloadRemainFileJson();
  Row("/f1", 2);
  LogCapture log;
  S().CheckRemainFileComplete();  // checks /f1
  EXPECT_FALSE(log.Has("file not download"));
  RunRoutines();  // /f2
  EXPECT_TRUE(log.Has("[KeyPath]CheckRemainFileCompleteCor file not download:  /f2"));
  EXPECT_FALSE(log.Has("[KeyPath]Check remian file download complete"));
  RunRoutines();
  EXPECT_TRUE(log.Has("[KeyPath]Check remian file download complete"));
  EXPECT_FALSE(log.Has("[KeyPath]Close remain file download"));
  Row("/f2", 2);
  S().CheckRemainFileComplete();
  RunRoutines();
  RunRoutines();
  EXPECT_TRUE(log.Has("[KeyPath]Close remain file download"));
}

}  // namespace
}  // namespace orv
