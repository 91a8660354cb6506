// A whole update over loopback, driven frame by frame through the controller on the stepped clock
// with the real pieces behind it: the configuration request, the download bookkeeping, the
// thread-pool downloader writing files and database rows, the commit and the reload hand-over.
#include "engine/updater/update_controller_ex.h"

#include <gtest/gtest.h>

#include "tests/engine/update_flow/loopback_update_fixture.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::Entry;
using test::kPackaged;
using test::kRemote;
using test::Md5;
using test::Scenario;
using UpdateOverLoopbackTest = test::UpdateOverLoopbackTest;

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
  server->ClearRequests();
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
    server->Route(RouteOf(root, "/c.txt"), Scenario{.status = 404});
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
