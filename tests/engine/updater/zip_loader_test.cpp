/*
 * Runs the zip loader on archives built in a temporary directory and checks the files it writes,
 * the rows it records and the one result each request gets. A test packs entries with MakeZip,
 * adjusts what counts as current or as the remote MD5, and calls Run, which queues the requests
 * and steps Update until all results are in. The fixture's hooks answer the loader from plain maps
 * and send rows to a fake database. The later tests slip a failing file layer under a separate
 * loader to see what a broken write, flush or rename leaves behind.
 */
#include "engine/updater/zip_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/net/http_accessor.h"
#include "host/files/app_paths.h"
#include "host/zip/zip_writer.h"
#include "tests/engine/updater/www_downloader2_test_util.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Result = ZipLoader::UnzipResult;
using Entries = std::vector<std::pair<std::string, std::string>>;

class ZipLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    loader_.SetHooks(MakeHooks());
  }
  ZipLoader::Hooks MakeHooks() {
    ZipLoader::Hooks hooks;
    // An entry counts as outdated unless the test lists it in current_, so by default all are
    // unpacked.
    hooks.need_update = [this](const std::string& p) { return !current_.count(p); };
    hooks.remote_md5 = [this](const std::string& p) {
      auto it = remote_md5_.find(p);
      return it == remote_md5_.end() ? std::string() : it->second;
    };
    // Fixed at 9, so new rows differ from the version 1 rows that the kill test seeds.
    hooks.remote_version = [](const std::string&) { return 9; };
    hooks.update_res = [this](const std::string& p, int v, const std::string& m) {
      return rows_.Update(p, v, m);
    };
    hooks.on_entry = [this](const std::string& name) {
      // Stops loader_ itself, so stop_at_ has no use in runs through another loader. It is
      // compared with the name as stored in the archive, "a.txt" and not "/a.txt".
      if (name == stop_at_) loader_.StopZipFile(true);
    };
    return hooks;
  }
  // Runs one request through a loader of its own over `files`.
  Result RunWith(host::Files* files, const std::string& package) {
    ZipLoader loader;
    ZipLoader::Hooks hooks = MakeHooks();
    hooks.files = files;
    loader.SetHooks(std::move(hooks));
    auto results = Run({{package}}, loader);
    // Waiting stands for "no result came", so the caller's comparison fails instead of an empty
    // vector being indexed.
    return results.empty() ? Result::Waiting : results[0];
  }

  // Writes a zip package under the writable root; every entry's MD5 becomes the remote one.
  void MakeZip(const std::string& rel, const Entries& entries) {
    const std::string full = Util::GetWritablePath(rel);
    fs::create_directories(fs::path(full).parent_path());
    std::string error;
    auto z = host::ZipWriter::Create(full, &error);
    ASSERT_TRUE(z) << error;
    for (const auto& [name, content] : entries) {
      ASSERT_TRUE(z->Add(name, content, &error)) << name << ": " << error;
      // Keys are normalized: entry "bad.txt" is stored as "/bad.txt". A test that wants a mismatch
      // overrides the value after MakeZip, which would otherwise overwrite it.
      remote_md5_[CommonProxy::NormalizePath(name)] = CommonProxy::MD5Buffer(content);
    }
    // A zip keeps its directory at the end, so the package is readable only once it has been
    // closed.
    ASSERT_TRUE(z->Close(&error)) << error;
  }
  std::vector<Result> Run(std::vector<std::vector<std::string>> requests) {
    return Run(std::move(requests), loader_);
  }
  std::vector<Result> Run(std::vector<std::vector<std::string>> requests, ZipLoader& loader) {
    std::vector<Result> results;
    for (auto& r : requests) {
      loader.UnzipFile(r, [&results](Result res) { results.push_back(res); });
    }
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a time-out the
    // short result list fails the caller's comparison.
    EXPECT_TRUE(test::WaitUntil([&] {
      const std::size_t before = results.size();
      loader.Update();  // one frame
      // Comparing the count around a single Update proves that a frame delivers one callback at
      // most, even when several requests are done.
      EXPECT_LE(results.size(), before + 1);
      return results.size() == requests.size();
    }));
    return results;
  }
  std::string Out(const std::string& rel) {
    std::ifstream in(Util::GetWritablePath(rel), std::ios::binary);
    // The marker tells an absent file from an empty one.
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
  }

  test::TempDir dir_;
  test::FakeRows rows_;
  std::set<std::string> current_;
  std::map<std::string, std::string> remote_md5_;
  std::string stop_at_;
  // Declared last and so destroyed first, while the maps and rows its hooks use still exist.
  ZipLoader loader_;
};

TEST_F(ZipLoaderTest, WritesAndRecordsOutdatedEntries) {
  MakeZip("pack/p1.zip", {{"ui/a.txt", "A"}, {"ui/", ""}, {"b.bin", std::string(300000, 'b')}});
  EXPECT_EQ(Run({{"pack/p1.zip"}}), (std::vector<Result>{Result::Success}));
  EXPECT_EQ(Out("ui/a.txt"), "A");
  EXPECT_EQ(Out("b.bin"), std::string(300000, 'b'));
  EXPECT_EQ(rows_.Get("/ui/a.txt"), (test::FakeRows::Row{9, CommonProxy::MD5Buffer("A")}));
  // Three entries but two rows: the directory entry "ui/" is not recorded.
  EXPECT_EQ(rows_.Count(), 2u);
  EXPECT_GT(loader_.GetUnzipBytes(0), 0);
  EXPECT_GE(loader_.WorkerStackSize(), static_cast<std::size_t>(HttpAccessor::threadStackSize));
}

TEST_F(ZipLoaderTest, AllCurrentWritesNothing) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}, {"b.txt", "B"}});
  // The MD5s still match here, so being current is the only reason for the entries to be skipped.
  current_ = {"/a.txt", "/b.txt"};
  EXPECT_EQ(Run({{"pack/p1.zip"}}), (std::vector<Result>{Result::Success}));
  EXPECT_EQ(Out("a.txt"), "<missing>");
  EXPECT_EQ(rows_.Count(), 0u);
}

TEST_F(ZipLoaderTest, BadMd5SkipsThatEntryOnly) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}, {"bad.txt", "tampered"}, {"c.txt", "C"}});
  // The archive holds "tampered" while the remote MD5 is that of other bytes. The entries on both
  // sides of it must still land, though the request reports the error.
  remote_md5_["/bad.txt"] = CommonProxy::MD5Buffer("expected");
  dir_.Write("persistent/bad.txt", "old");
  EXPECT_EQ(Run({{"pack/p1.zip"}}), (std::vector<Result>{Result::ResMd5Error}));
  EXPECT_EQ(Out("a.txt"), "A");
  EXPECT_EQ(Out("c.txt"), "C");
  EXPECT_EQ(Out("bad.txt"), "old");
  EXPECT_FALSE(rows_.Get("/bad.txt"));
  EXPECT_FALSE(fs::exists(Util::GetWritablePath("bad.txt") + ".tmp"));
}

TEST_F(ZipLoaderTest, DamagedOrMissingArchiveStopsTheRequest) {
  MakeZip("pack/good.zip", {{"g.txt", "G"}});
  // Starts with the signature of a zip entry, but no archive structure follows.
  dir_.Write("persistent/pack/bad.zip", "PK\x03\x04 this is not a zip archive");
  test::SafeLog log;
  EXPECT_EQ(Run({{"pack/bad.zip", "pack/good.zip"}, {"pack/none.zip"}}),
            (std::vector<Result>{Result::UnzipError, Result::UnzipError}));
  EXPECT_EQ(Out("g.txt"), "<missing>");  // archives after the damaged one are not opened
  EXPECT_TRUE(log.Has("ZipLoader unzip_error\tzip_file["));
}

// Entry names leaving the data root were written wherever they pointed (zip-slip).
TEST_F(ZipLoaderTest, EntryLeavingTheDataRootIsRefused) {
  // From the writable root, "../x" climbs to x beside it; "a/../../y" enters a, leaves it and
  // climbs once more, to y. Both targets lie directly under dir_, where the checks below look.
  MakeZip("pack/p1.zip", {{"../x", "escaped"}, {"a/../../y", "escaped"}, {"ok.txt", "ok"}});
  test::SafeLog log;
  EXPECT_EQ(Run({{"pack/p1.zip"}}), (std::vector<Result>{Result::ResWriteError}));
  EXPECT_FALSE(fs::exists(dir_.path() / "x"));
  EXPECT_FALSE(fs::exists(dir_.path() / "y"));
  EXPECT_EQ(Out("ok.txt"), "ok");
  EXPECT_EQ(log.Count("ZipLoader res_path_refused"), 2);
}

TEST_F(ZipLoaderTest, StopEndsBeforeTheNextEntryWithUserCancel) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}, {"b.txt", "B"}});
  MakeZip("pack/p2.zip", {{"c.txt", "C"}});
  // The hook raises the stop while a.txt is being handled; it takes effect before b.txt, and
  // p2.zip is not unpacked either.
  stop_at_ = "a.txt";
  EXPECT_EQ(Run({{"pack/p1.zip", "pack/p2.zip"}}), (std::vector<Result>{Result::UserCancel}));
  EXPECT_EQ(Out("a.txt"), "A");  // the entry under way finishes
  EXPECT_EQ(Out("b.txt"), "<missing>");
  EXPECT_EQ(Out("c.txt"), "<missing>");
  // The next request clears the stop flag.
  stop_at_.clear();
  EXPECT_EQ(Run({{"pack/p2.zip"}}), (std::vector<Result>{Result::Success}));
}

TEST_F(ZipLoaderTest, FailedRowWriteIsAWriteError) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}});
  // The bytes and their MD5 are fine, so the refused row alone must turn the result into an error.
  rows_.SetFailing(true);
  EXPECT_EQ(Run({{"pack/p1.zip"}}), (std::vector<Result>{Result::ResWriteError}));
}

// A file layer whose writes or renames fail for one target only.
class FailsFor : public host::Files {
 public:
  FailsFor(std::string target, bool at_rename) : target_(std::move(target)), rename_(at_rename) {}
  std::unique_ptr<host::FileWriter> Open(const std::string& path, OpenMode mode, int64_t* length,
                                         std::string* error) override {
    // Matches any path containing the target, so a temporary name such as "a.txt.tmp" fails too.
    if (!rename_ && path.find(target_) != std::string::npos) {
      *error = "disk says no";
      return nullptr;
    }
    return host::Files::Open(path, mode, length, error);
  }
  bool Rename(const std::string& from, const std::string& to, std::string* error) override {
    // Looks at the destination, because the source of a commit may carry a temporary name.
    if (rename_ && to.find(target_) != std::string::npos) {
      *error = "disk says no";
      return false;
    }
    return host::Files::Rename(from, to, error);
  }

 private:
  std::string target_;
  bool rename_;
};

// A write error or a failed commit left both loops, so the later archives of the request were
// never opened: it ends only its own archive.
TEST_F(ZipLoaderTest, AFailedArchiveDoesNotStopTheNextOne) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}});
  MakeZip("pack/p2.zip", {{"c.txt", "C"}});
  for (bool at_rename : {false, true}) {
    SCOPED_TRACE(at_rename ? "commit fails" : "write fails");
    // Removes what the first pass unpacked, or the second could pass on a leftover. On the first
    // pass there is no file, which fs::remove accepts.
    fs::remove(Util::GetWritablePath("c.txt"));
    // Declared before the loader, which holds a pointer to it, and so destroyed after it.
    FailsFor files("a.txt", at_rename);
    ZipLoader loader;
    ZipLoader::Hooks hooks = MakeHooks();
    hooks.files = &files;
    loader.SetHooks(std::move(hooks));
    // Two archives in one request give one result, and the later success does not hide the first
    // archive's error.
    EXPECT_EQ(Run({{"pack/p1.zip", "pack/p2.zip"}}, loader),
              (std::vector<Result>{Result::ResWriteError}));
    EXPECT_EQ(Out("a.txt"), "<missing>");
    EXPECT_EQ(Out("c.txt"), "C");
    EXPECT_EQ(rows_.Get("/c.txt"), (test::FakeRows::Row{9, CommonProxy::MD5Buffer("C")}));
  }
}

TEST_F(ZipLoaderTest, TwoRequestsGiveTwoCallbacksInOrder) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}});
  MakeZip("pack/p2.zip", {{"b.txt", "B"}});
  // No MD5 equals this text, so the second request fails. Different results show the order of the
  // callbacks, not just their number.
  remote_md5_["/b.txt"] = "nope";
  // Run checks that one frame delivers at most one callback.
  EXPECT_EQ(Run({{"pack/p1.zip"}, {"pack/p2.zip"}}),
            (std::vector<Result>{Result::Success, Result::ResMd5Error}));
}

// The entries of one archive share one flush; a kill at any write, the flush or any rename still
// leaves each entry's old file with its old row or its new file with its new row.
TEST_F(ZipLoaderTest, KillAtEveryStepLeavesOldOrNew) {
  const std::vector<std::string> names = {"k/a.txt", "k/b.txt", "k/c.txt"};
  Entries entries;
  for (const auto& n : names) entries.emplace_back(n, "new " + n);
  MakeZip("pack/k.zip", entries);
  // Each round must start from old files with version 1 rows, since the round before may have left
  // new ones.
  auto reset = [&] {
    for (const auto& n : names) {
      dir_.Write("persistent/" + n, "old " + n);
      rows_.Set("/" + n, 1, CommonProxy::MD5Buffer("old " + n));
    }
  };
  reset();
  // With no step to die at, this run only counts the steps that the loop below then kills one by
  // one.
  test::DyingFiles counting;
  EXPECT_EQ(RunWith(&counting, "pack/k.zip"), Result::Success);
  ASSERT_EQ(counting.ops(), 7);  // a write each, one flush for all, a rename each
  for (int die_at = 1; die_at <= counting.ops(); ++die_at) {
    SCOPED_TRACE(die_at);
    reset();
    test::DyingFiles dying(die_at);
    EXPECT_EQ(RunWith(&dying, "pack/k.zip"), Result::ResWriteError);
    int fresh = 0;
    for (const auto& n : names) {
      const std::string content = Out(n);
      auto row = rows_.Get("/" + n);
      // Stricter than a check that tolerates missing rows: here each entry must have one after
      // each kill.
      ASSERT_TRUE(row);
      const bool is_new = content == "new " + n;
      EXPECT_TRUE(is_new || content == "old " + n) << n << ": " << content;
      EXPECT_EQ(row->version, is_new ? 9 : 1) << n;
      EXPECT_EQ(row->md5, CommonProxy::MD5Buffer(content)) << n;
      fresh += is_new;
    }
    // Nothing is live before the flush; after it, every rename that went through is.
    EXPECT_EQ(fresh, std::max(0, die_at - 5));
  }
}

}  // namespace
}  // namespace orv
