// Kills in the middle of a whole update over loopback: a first run "crashes" (its process ends at
// the N-th write, flush or rename) and a second run on the real file system completes the update.
// After each run every file with a row matches the row's MD5, and the new version is committed
// only with every one of its files in place. A power cut is simulated too: at the N-th write,
// flush or rename (the database's own included) every change the disk would not keep is undone.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/update_flow/loopback_update_fixture.h"
#include "tests/support/crash_child.h"

namespace orv {
namespace {

using host::FileOp;
using test::kRemote;
using test::Md5;

// Crash points per kind at most; a longer run is stepped over with a stride (first and last
// always in).
constexpr int kPointsPerKind = 8;

class UpdateCrashPointsTest : public test::UpdateOverLoopbackTest {
 protected:
  // The engine runs only in child processes and the server in a process of its own: the test
  // process starts no thread, so each fork copies a quiet process (a thread busy in the allocator
  // at the fork would leave its lock held in the child).
  UpdateCrashPointsTest() : UpdateOverLoopbackTest(false) {}

  void SetUp() override {
    int port_pipe[2], stop_pipe[2];
    ASSERT_EQ(::pipe(port_pipe), 0);
    ASSERT_EQ(::pipe(stop_pipe), 0);
    std::fflush(nullptr);
    server_pid_ = ::fork();
    ASSERT_GE(server_pid_, 0);
    if (server_pid_ == 0) {
      ::close(port_pipe[0]);
      ::close(stop_pipe[1]);
      server = std::make_unique<test::HttpServer>();
      PackageUpdate(dir.str() + "/server");
      ServeRoutes();
      const int port = server->port();
      [[maybe_unused]] ssize_t w = ::write(port_pipe[1], &port, sizeof port);
      char c;
      [[maybe_unused]] ssize_t r = ::read(stop_pipe[0], &c, 1);  // until the test process ends it
      std::_Exit(0);
    }
    ::close(port_pipe[1]);
    ::close(stop_pipe[0]);
    stop_server_ = stop_pipe[1];
    int port = 0;
    ASSERT_EQ(::read(port_pipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(port_pipe[0]);
    served_at_ = "http://127.0.0.1:" + std::to_string(port);
  }
  void TearDown() override {
    if (stop_server_ >= 0) ::close(stop_server_);
    if (server_pid_ > 0) ::waitpid(server_pid_, nullptr, 0);
  }

  bool RunUpdate() {
    StartEngine();
    const bool ended = RunUntil([&] { return reloads > 0 || C().IsUpdateError(); });
    EndProcess();
    return ended;
  }

  // The files with rows match them; a committed 101 has all its files.
  void ExpectConsistent(bool expect_committed) {
    StartEngine();
    sqlite3* db = R().info_db();
    for (const std::string p : {"/a.txt", "/c.txt", "/version/remote/android_remote_file.json",
                                "/version/remote/android_remain_file.json"}) {
      SCOPED_TRACE(p);
      const auto md5 = ResService::GetLocalResMd5(db, p);
      if (md5 && !md5->empty()) {
        EXPECT_EQ(Md5(Writable(p.substr(1))), *md5);
      }
    }
    const bool committed = R().GetGlobalVersion() == kRemote;
    if (committed) {
      EXPECT_EQ(Writable("a.txt"), new_a);
      EXPECT_EQ(Writable("c.txt"), c);
      EXPECT_EQ(Writable("version/remote/android_remote_file.json"), remote_list);
      EXPECT_EQ(ResService::GetLocalResMd5(db, "/a.txt").value_or(""), Md5(new_a));
      EXPECT_EQ(ResService::GetLocalResMd5(db, "/c.txt").value_or(""), Md5(c));
    }
    if (expect_committed) {
      EXPECT_TRUE(committed);
    }
    EndProcess();
  }

  pid_t server_pid_ = -1;
  int stop_server_ = -1;
  int data_dirs_ = 0;
  std::string NextDataDir() { return dir.str() + "/run" + std::to_string(data_dirs_++); }
};

TEST_F(UpdateCrashPointsTest, AKillAtAnyWriteFlushOrRenameLeavesConsistentFilesAndTheRerunCommits) {
  PackageUpdate(NextDataDir());
  const test::ChildRun counting = test::RunInChild(host::kDurableOps, 0, [&] {
    RunUpdate();
    ExpectConsistent(true);
    return true;
  });
  ASSERT_TRUE(counting.ok);

  struct Kind {
    const char* name;
    FileOp ops;
  };
  const Kind kinds[] = {{"write", FileOp::kWrite},
                        {"flush", FileOp::kSync | FileOp::kSyncFiles | FileOp::kSyncDir},
                        {"rename", FileOp::kRename}};
  int points = 0;
  for (const Kind& kind : kinds) {
    PackageUpdate(NextDataDir());
    const int total = test::RunInChild(kind.ops, 0, [&] { return RunUpdate(); }).ops;
    ASSERT_GT(total, 0) << kind.name;
    const int stride = std::max(1, (total + kPointsPerKind - 1) / kPointsPerKind);
    std::vector<int> at;
    for (int n = 1; n <= total; n += stride) at.push_back(n);
    if (at.back() != total) at.push_back(total);
    for (int n : at) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(n) + " of " +
                   std::to_string(total));
      PackageUpdate(NextDataDir());
      // How files fall into commit groups varies a little from run to run, and so the count of
      // flushes: a run that ends before its point is killed once it has done all its work.
      EXPECT_TRUE(test::RunInChild(kind.ops, n, [&] {
                    RunUpdate();
                    std::_Exit(host::FailingFiles::kCrashExitCode);
                    return false;
                  }).crashed);
      EXPECT_TRUE(test::RunInChild(host::kDurableOps, 0, [&] {
                    ExpectConsistent(false);
                    const bool ended = RunUpdate();
                    ExpectConsistent(true);
                    return ended;
                  }).ok);
      ++points;
    }
  }
  EXPECT_GE(points, 3);
}

// A kill keeps what the kernel has cached; a power cut keeps only what was flushed, so it shows a
// wrong order of flushes. Every point of the whole update.
TEST_F(UpdateCrashPointsTest, APowerCutAtAnyPointLeavesNoTornFileAndTheRerunCommits) {
  constexpr auto kCut = host::FailingFiles::Effect::kPowerCut;
  PackageUpdate(NextDataDir());
  const int total = test::RunInChild(host::kDurableOps, 0, [&] { return RunUpdate(); }, kCut).ops;
  ASSERT_GT(total, 0);
  // Point total + 1 (and a point that a run ends before, since threads make the count vary a
  // little): the cut comes once the run has done all its work.
  for (int n = 1; n <= total + 1; ++n) {
    SCOPED_TRACE("power cut at " + std::to_string(n) + " of " + std::to_string(total));
    PackageUpdate(NextDataDir());
    EXPECT_TRUE(test::RunInChild(host::kDurableOps, n, [&] {
                  RunUpdate();
                  dynamic_cast<host::FailingFiles&>(host::Files::Current()).CutPowerNow();
                  return false;
                }, kCut).crashed);
    EXPECT_TRUE(test::RunInChild(host::kDurableOps, 0, [&] {
                  ExpectConsistent(false);
                  const bool ended = RunUpdate();
                  ExpectConsistent(true);
                  return ended;
                }).ok);
  }
}

}  // namespace
}  // namespace orv
