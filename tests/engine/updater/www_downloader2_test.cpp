#include "engine/updater/www_downloader2.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/client_info.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "host/files/app_paths.h"
#include "tests/engine/updater/www_downloader2_test_util.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::Scenario;

constexpr int kVersion = 7;

std::string Body(std::size_t n, char seed = 'a') {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 8191) % 23);
  return s;
}

class WWWDownloader2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    ClientInfo::resRoot = server_.Url("/main");
    ClientInfo::resRootBak = server_.Url("/bak");
    ClientInfo::remoteResVersion = kVersion;
    ClientInfo::bOpenUrlRewrite = false;
    CommonProxy::ResDownloadTimeoutSecond = 30;
  }
  void TearDown() override {
    dl_.reset();
    ClientInfo::resRoot.clear();
    ClientInfo::resRootBak.clear();
    ClientInfo::remoteResVersion = 0;
  }

  WWWDownloader2& Make(host::Files* files = nullptr) {
    WWWDownloader2::Hooks hooks;
    hooks.files = files;
    hooks.update_res = [this](const std::string& p, int v, const std::string& m) {
      return rows_.Update(p, v, m);
    };
    hooks.forget_rows = [this](const std::vector<std::string>& p) { return rows_.Forget(p); };
    hooks.on_piece = [this](int64_t n) {
      if (on_piece_) on_piece_(n);
    };
    dl_ = std::make_unique<WWWDownloader2>(std::move(hooks));
    return *dl_;
  }

  // The server path that the download URL of `path` names.
  std::string RouteOf(const std::string& path, bool bak = false) {
    std::string url = ClientInfo::GetHTTPDownloadPath(path, kVersion, bak);
    url = url.substr(server_.Url().size());
    return url.substr(0, url.find('?'));
  }
  void Serve(const std::string& path, Scenario s, bool bak = false) {
    server_.Route(RouteOf(path, bak), std::move(s));
  }
  DownResInfo Request(const std::string& path, const std::string& body, int version = kVersion) {
    DownResInfo r;
    r.Path = CommonProxy::NormalizePath(path);
    r.md5 = CommonProxy::MD5Buffer(body);
    r.version = version;
    r.size = static_cast<int32_t>(body.size());
    r.OutputPath = Util::GetWritablePath(path);
    return r;
  }
  DownResInfo Fetch(const DownResInfo& r) {
    dl_->StartRequestGetEx(r);
    std::optional<DownResInfo> got;
    EXPECT_TRUE(test::WaitUntil([&] { return (got = dl_->TakeFinished()).has_value(); }));
    return got.value_or(DownResInfo{});
  }
  std::string Read(const std::string& full) {
    std::ifstream in(full, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<test::RecordedRequest> Hits(const std::string& path, bool bak = false) {
    return server_.Requests(RouteOf(path, bak));
  }

  test::TempDir dir_;
  test::HttpServer server_;
  test::FakeRows rows_;
  std::function<void(int64_t)> on_piece_;
  std::unique_ptr<WWWDownloader2> dl_;
};

TEST_F(WWWDownloader2Test, InMemoryUpToTheLimitResumeOneByteMore) {
  struct Case {
    std::size_t size;
    bool resume;
  } cases[] = {{10485760, false}, {10485761, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = "/big/f" + std::to_string(c.size) + ".bin";
    const std::string body = Body(c.size);
    Serve(path, {.body = body});
    Make().Start(1);
    DownResInfo got = Fetch(Request(path, body));
    ASSERT_EQ(got.Result, DownloadResult::SUCCESS) << got.Path;
    // Both roads keep the queue's retries: a large file is not fetched once only.
    EXPECT_EQ(got.RetryTime, 0);
    EXPECT_EQ(got.Buffer.size(), c.resume ? 0u : c.size);
    EXPECT_EQ(Read(Util::GetWritablePath(path)), body);
    EXPECT_EQ(rows_.Get(got.Path), (test::FakeRows::Row{kVersion, CommonProxy::MD5Buffer(body)}));
    EXPECT_FALSE(fs::exists(Util::GetWritablePath(path) + ".part"));
    EXPECT_FALSE(fs::exists(Util::GetWritablePath(path) + ".version"));
    EXPECT_EQ(dl_->GetDownloadSizeForProgress(), static_cast<int>(c.size));
  }
}

TEST_F(WWWDownloader2Test, StopDuringResumeKeepsPartialAndNextRequestSendsRange) {
  const std::string path = "/res/large.bin";
  const std::string body = Body(10485760 + 300000);
  Serve(path, {.body = body});
  WWWDownloader2& dl = Make();
  const std::string target = Util::GetWritablePath(path);
  dir_.Write("persistent/res/large.bin", "old");
  bool stop_once = true;
  on_piece_ = [&](int64_t written) {
    if (stop_once && written >= 1 << 20) {
      stop_once = false;
      dl.SetThreadStartFlag(false);
    }
  };
  dl.Start(1);
  DownResInfo first = Fetch(Request(path, body));
  EXPECT_EQ(first.Result, DownloadResult::FAILED);
  const auto partial = static_cast<std::size_t>(fs::file_size(target + ".part"));
  EXPECT_GE(partial, 1u << 20);
  EXPECT_LT(partial, body.size());
  EXPECT_EQ(Read(target + ".version"), std::to_string(kVersion));
  EXPECT_EQ(Read(target), "old");  // the live file is untouched while the part grows
  EXPECT_FALSE(rows_.Get("/res/large.bin"));

  ASSERT_TRUE(test::WaitUntil([&] { return dl.threadTotalNumber() == 0; }));
  dl.Start(1);
  DownResInfo second = Fetch(Request(path, body));
  ASSERT_EQ(second.Result, DownloadResult::SUCCESS);
  auto hits = Hits(path);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_FALSE(hits[0].Header("Range"));
  EXPECT_EQ(hits[1].Header("Range").value_or(""), "bytes=" + std::to_string(partial) + "-");
  EXPECT_EQ(Read(target), body);
  // The progress counts the prefix found on disk again; the network bytes count it once.
  EXPECT_EQ(dl.GetDownloadSizeForProgress(), static_cast<int>(partial + body.size()));
  EXPECT_EQ(dl.GetDownloadSizeFetched(), static_cast<int>(body.size()));
  EXPECT_FALSE(fs::exists(target + ".part"));
  EXPECT_FALSE(fs::exists(target + ".version"));
}

TEST_F(WWWDownloader2Test, PartialOfAnotherVersionRestartsFromZero) {
  const std::string path = "/res/v.bin";
  const std::string body = Body(10485760 + 10);
  Serve(path, {.body = body});
  dir_.Write("persistent/res/v.bin.part", body.substr(0, 5000));
  dir_.Write("persistent/res/v.bin.version", "6");
  Make().Start(1);
  ASSERT_EQ(Fetch(Request(path, body)).Result, DownloadResult::SUCCESS);
  auto hits = Hits(path);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FALSE(hits[0].Header("Range"));
  EXPECT_EQ(Read(Util::GetWritablePath(path)), body);
}

// A resume answered 200 (a server that ignores Range) appended the whole body to the partial file
// and failed its MD5 on every attempt: a 200 is the whole file, written from the start.
TEST_F(WWWDownloader2Test, ResumeAnswered200IsWrittenFromTheStart) {
  const std::string path = "/res/r.bin";
  const std::string body = Body(10485760 + 10);
  Serve(path, {.body = body, .honour_range = false});
  dir_.Write("persistent/res/r.bin", "old good file");
  dir_.Write("persistent/res/r.bin.part", body.substr(0, 4096));
  dir_.Write("persistent/res/r.bin.version", std::to_string(kVersion));
  rows_.Set("/res/r.bin", 3, "oldmd5");
  Make().Start(1);
  DownResInfo got = Fetch(Request(path, body));
  EXPECT_EQ(got.Result, DownloadResult::SUCCESS);
  EXPECT_EQ(Hits(path)[0].Header("Range").value_or(""), "bytes=4096-");
  const std::string target = Util::GetWritablePath(path);
  EXPECT_EQ(Read(target), body);
  EXPECT_FALSE(fs::exists(target + ".part"));
  EXPECT_FALSE(fs::exists(target + ".version"));
  EXPECT_EQ(rows_.Get("/res/r.bin"), (test::FakeRows::Row{kVersion, CommonProxy::MD5Buffer(body)}));
  EXPECT_EQ(dl_->GetDownloadSizeForProgress(), static_cast<int>(body.size()));
  // The prefix on disk was counted by the batch from its start: the network bytes leave it out.
  EXPECT_EQ(dl_->GetDownloadSizeFetched(), static_cast<int>(body.size() - 4096));
}

// The time-out bounded the whole transfer, so a file on a slow link failed on every attempt. It
// bounds the wait for the server and every silence: a slow, steady transfer runs past it, one
// that stops sending fails. Both roads, with a 2 s time-out (the stall check samples each second),
// all cases at once.
TEST_F(WWWDownloader2Test, TimeOutIsAStallLimitNotATransferLimit) {
  CommonProxy::ResDownloadTimeoutSecond = 2;
  const int saved_limit = WWWDownloader2::sizeAllowResumeDownload;
  WWWDownloader2::sizeAllowResumeDownload = 4096;  // bodies above it take the resume road
  const std::string small = Body(1500), large = Body(6000);
  struct Case {
    std::string path;
    const std::string& body;
    Scenario scenario;
    DownloadResult result;
  } cases[] = {
      {"/slow/small.bin",
       small,
       {.body = small, .piece_bytes = 50, .pace_ms = 100},
       DownloadResult::SUCCESS},
      {"/slow/large.bin",
       large,
       {.body = large, .piece_bytes = 200, .pace_ms = 100},
       DownloadResult::SUCCESS},
      {"/stall/large.bin", large, {.body = large, .stall_after = 0}, DownloadResult::FAILED},
      {"/stall/small.bin", small, {.body = small, .delay_ms = 60000}, DownloadResult::FAILED},
  };
  WWWDownloader2& dl = Make();
  dl.Start(4);
  for (auto& c : cases) {
    Serve(c.path, c.scenario);
    dl.StartRequestGetEx(Request(c.path, c.body));
  }
  std::map<std::string, DownloadResult> results;
  ASSERT_TRUE(test::WaitUntil([&] {
    while (auto got = dl.TakeFinished()) results[got->Path] = got->Result;
    return results.size() == std::size(cases);
  }));
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(results[c.path], c.result);
    if (c.result == DownloadResult::SUCCESS) {
      EXPECT_EQ(Read(Util::GetWritablePath(c.path)), c.body);
    } else {
      EXPECT_FALSE(fs::exists(Util::GetWritablePath(c.path)));
    }
  }
  WWWDownloader2::sizeAllowResumeDownload = saved_limit;
}

TEST_F(WWWDownloader2Test, CompletePartialIsNotRequestedAgain) {
  const std::string path = "/res/done.bin";
  const std::string body = Body(10485760 + 1);
  dir_.Write("persistent/res/done.bin.part", body);
  dir_.Write("persistent/res/done.bin.version", std::to_string(kVersion));
  Make().Start(1);
  EXPECT_EQ(Fetch(Request(path, body)).Result, DownloadResult::SUCCESS);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(Read(Util::GetWritablePath(path)), body);
}

TEST_F(WWWDownloader2Test, RetryComesFromBackupRoot) {
  const std::string path = "/ui/a.txt";
  Serve(path, {.status = 500}, false);
  Serve(path, {.body = "fresh"}, true);
  Make().Start(1);
  DownResInfo r = Request(path, "fresh");
  EXPECT_EQ(Fetch(r).Result, DownloadResult::FAILED);
  r.RetryTime = 1;
  EXPECT_EQ(Fetch(r).Result, DownloadResult::SUCCESS);
  EXPECT_EQ(Hits(path, false).size(), 1u);
  EXPECT_EQ(Hits(path, true).size(), 1u);
}

TEST_F(WWWDownloader2Test, Md5MismatchWritesNothing) {
  const std::string path = "/ui/m.txt";
  Serve(path, {.body = "tampered"});
  dir_.Write("persistent/ui/m.txt", "old");
  Make().Start(1);
  DownResInfo r = Request(path, "expected");
  EXPECT_EQ(Fetch(r).Result, DownloadResult::MD5_NOT_MATCH);
  EXPECT_EQ(Read(r.OutputPath), "old");
  EXPECT_EQ(rows_.Count(), 0u);
}

// A failed row write used to be reported as success: the file was then never recorded.
TEST_F(WWWDownloader2Test, FailedRowWriteFailsTheFile) {
  const std::string path = "/ui/db.txt";
  Serve(path, {.body = "x"});
  rows_.SetFailing(true);
  Make().Start(1);
  EXPECT_EQ(Fetch(Request(path, "x")).Result, DownloadResult::FAILED);
  EXPECT_EQ(dl_->GetDownloadSizeForProgress(), 0);
}

TEST_F(WWWDownloader2Test, ZipPackageIsWrittenButNotRecorded) {
  const std::string path = "/zip/p1.zip";
  Serve(path, {.body = "PK"});
  Make().Start(1);
  DownResInfo r = Request(path, "PK");
  r.FileType = FileType::ZipFile;
  EXPECT_EQ(Fetch(r).Result, DownloadResult::SUCCESS);
  EXPECT_EQ(Read(r.OutputPath), "PK");
  EXPECT_EQ(rows_.Count(), 0u);
}

TEST_F(WWWDownloader2Test, SchemeAllowList) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {{"http://a/b", true},  {"https://a/b", true},    {"HTTP://a/b", true},
               {"HtTpS://a", true},   {"file:///etc/x", false}, {"FILE:///x", false},
               {"ftp://a/b", false},  {"httpx://a", false},     {"", false},
               {"/local/path", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(WWWDownloader2::IsAllowedUrl(c.url), c.allowed);
  }
  ClientInfo::resRoot = "file:///etc";
  test::SafeLog log;
  Make().Start(1);
  EXPECT_EQ(Fetch(Request("/x.txt", "x")).Result, DownloadResult::FAILED);
  EXPECT_TRUE(log.Has("[KeyPath Error] Web Request is FileWebRequest Error: file:///etc"));
}

// The worker count started at 2, so Start(1) and Start(2) ran no worker at all.
TEST_F(WWWDownloader2Test, WorkerCountStartsAtZero) {
  test::SafeLog log;
  WWWDownloader2& dl = Make();
  dl.Start(1);
  EXPECT_EQ(dl.threadTotalNumber(), 1);
  EXPECT_TRUE(log.Has("WWWDownloader2 Start With 1 Thread totalnum:1"));
  dl.Start(6);
  EXPECT_EQ(dl.threadTotalNumber(), 6);
  dl.SetThreadStartFlag(false);
  ASSERT_TRUE(test::WaitUntil([&] { return dl.threadTotalNumber() == 0; }));
  EXPECT_FALSE(dl.HasRunningWorkers());
  // Requests queued while no worker runs wait for the next Start.
  Serve("/w.txt", {.body = "w"});
  dl.StartRequestGetEx(Request("/w.txt", "w"));
  dl.Start(6);
  EXPECT_EQ(dl.threadTotalNumber(), 6);
  std::optional<DownResInfo> got;
  ASSERT_TRUE(test::WaitUntil([&] { return (got = dl.TakeFinished()).has_value(); }));
  EXPECT_EQ(got->Result, DownloadResult::SUCCESS);
  // A Start right after a stop used to count a worker that was ending and start none.
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    dl.SetThreadStartFlag(false);
    dl.Start(1);
    dl.StartRequestGetEx(Request("/w.txt", "w"));
    ASSERT_TRUE(test::WaitUntil([&] { return (got = dl.TakeFinished()).has_value(); }, 5000));
  }
}

// A kill at any write or rename of a 3-file batch leaves each file old with its old row or new
// with its new row.
TEST_F(WWWDownloader2Test, KillAtEveryWriteAndRenameLeavesOldOrNew) {
  const std::vector<std::string> paths = {"/k/a.txt", "/k/b.txt", "/k/c.txt"};
  for (const auto& p : paths) Serve(p, {.body = "new " + p});
  auto run = [&](host::Files* files) {
    for (const auto& p : paths) {
      dir_.Write("persistent" + p, "old " + p);
      rows_.Set(p, 1, CommonProxy::MD5Buffer("old " + p));
    }
    Make(files).Start(1);
    for (const auto& p : paths) dl_->StartRequestGetEx(Request(p, "new " + p));
    int results = 0;
    EXPECT_TRUE(test::WaitUntil([&] {
      while (dl_->TakeFinished()) ++results;
      return results == 3;
    }));
    dl_.reset();
  };
  test::DyingFiles counting;
  run(&counting);
  // One write and one rename per file, one batch flush per commit group (how the three files
  // fall into groups depends on timing, so the count is taken, not assumed).
  const int total = counting.ops();
  ASSERT_GE(total, 7);
  ASSERT_LE(total, 9);
  for (const auto& p : paths) EXPECT_EQ(Read(Util::GetWritablePath(p)), "new " + p);
  for (int die_at = 1; die_at <= total; ++die_at) {
    SCOPED_TRACE(die_at);
    test::DyingFiles dying(die_at);
    run(&dying);
    int fresh = 0;
    for (const auto& p : paths) {
      const std::string content = Read(Util::GetWritablePath(p));
      // A file being replaced loses its row first: no row, or the row of the bytes there.
      auto row = rows_.Get(p);
      const bool is_new = content == "new " + p;
      EXPECT_TRUE(is_new || content == "old " + p) << p << ": " << content;
      if (!row) continue;
      EXPECT_EQ(row->version, is_new ? kVersion : 1) << p;
      EXPECT_EQ(row->md5, CommonProxy::MD5Buffer(content)) << p;
      fresh += is_new;
    }
    if (die_at == 1) {
      EXPECT_EQ(fresh, 0);  // the first write dies: nothing new lands
    }
  }
}

}  // namespace
}  // namespace orv
