#include "engine/updater/zip_loader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "engine/core/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/net/http_accessor.h"
#include "host/files/app_paths.h"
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
    ZipLoader::Hooks hooks;
    hooks.need_update = [this](const std::string& p) { return !current_.count(p); };
    hooks.remote_md5 = [this](const std::string& p) {
      auto it = remote_md5_.find(p);
      return it == remote_md5_.end() ? std::string() : it->second;
    };
    hooks.remote_version = [](const std::string&) { return 9; };
    hooks.update_res = [this](const std::string& p, int v, const std::string& m) {
      return rows_.Update(p, v, m);
    };
    hooks.on_entry = [this](const std::string& name) {
      if (name == stop_at_) loader_.StopZipFile(true);
    };
    loader_.SetHooks(std::move(hooks));
  }

  // Writes a zip package under the writable root; every entry's MD5 becomes the remote one.
  void MakeZip(const std::string& rel, const Entries& entries) {
    const std::string full = Util::GetWritablePath(rel);
    fs::create_directories(fs::path(full).parent_path());
    int err = 0;
    zip_t* z = zip_open(full.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, content] : entries) {
      auto* copy = new std::string(content);
      kept_.emplace_back(copy);
      zip_source_t* src = zip_source_buffer(z, copy->data(), copy->size(), 0);
      ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0) << name;
      remote_md5_[CommonProxy::NormalizePath(name)] = CommonProxy::MD5Buffer(content);
    }
    ASSERT_EQ(zip_close(z), 0);
  }
  std::vector<Result> Run(std::vector<std::vector<std::string>> requests) {
    std::vector<Result> results;
    for (auto& r : requests) {
      loader_.UnzipFile(r, [&results](Result res) { results.push_back(res); });
    }
    EXPECT_TRUE(test::WaitUntil([&] {
      const std::size_t before = results.size();
      loader_.Update();  // one frame
      EXPECT_LE(results.size(), before + 1);
      return results.size() == requests.size();
    }));
    return results;
  }
  std::string Out(const std::string& rel) {
    std::ifstream in(Util::GetWritablePath(rel), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
  }

  test::TempDir dir_;
  test::FakeRows rows_;
  std::set<std::string> current_;
  std::map<std::string, std::string> remote_md5_;
  std::string stop_at_;
  std::vector<std::unique_ptr<std::string>> kept_;
  ZipLoader loader_;
};

TEST_F(ZipLoaderTest, WritesAndRecordsOutdatedEntries) {
  MakeZip("pack/p1.zip", {{"ui/a.txt", "A"}, {"ui/", ""}, {"b.bin", std::string(300000, 'b')}});
  EXPECT_EQ(Run({{"pack/p1.zip"}}), (std::vector<Result>{Result::Success}));
  EXPECT_EQ(Out("ui/a.txt"), "A");
  EXPECT_EQ(Out("b.bin"), std::string(300000, 'b'));
  EXPECT_EQ(rows_.Get("/ui/a.txt"), (test::FakeRows::Row{9, CommonProxy::MD5Buffer("A")}));
  EXPECT_EQ(rows_.Count(), 2u);
  EXPECT_GT(loader_.GetUnzipBytes(0), 0);
  EXPECT_GE(loader_.WorkerStackSize(), static_cast<std::size_t>(HttpAccessor::threadStackSize));
}

TEST_F(ZipLoaderTest, AllCurrentWritesNothing) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}, {"b.txt", "B"}});
  current_ = {"/a.txt", "/b.txt"};
  EXPECT_EQ(Run({{"pack/p1.zip"}}), (std::vector<Result>{Result::Success}));
  EXPECT_EQ(Out("a.txt"), "<missing>");
  EXPECT_EQ(rows_.Count(), 0u);
}

TEST_F(ZipLoaderTest, BadMd5SkipsThatEntryOnly) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}, {"bad.txt", "tampered"}, {"c.txt", "C"}});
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
  dir_.Write("persistent/pack/bad.zip", "PK\x03\x04 this is not a zip archive");
  test::SafeLog log;
  EXPECT_EQ(Run({{"pack/bad.zip", "pack/good.zip"}, {"pack/none.zip"}}),
            (std::vector<Result>{Result::UnzipError, Result::UnzipError}));
  EXPECT_EQ(Out("g.txt"), "<missing>");  // archives after the damaged one are not opened
  EXPECT_TRUE(log.Has("ZipLoader unzip_error\tzip_file["));
}

// Entry names leaving the data root were written wherever they pointed (zip-slip).
TEST_F(ZipLoaderTest, EntryLeavingTheDataRootIsRefused) {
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
  rows_.SetFailing(true);
  EXPECT_EQ(Run({{"pack/p1.zip"}}), (std::vector<Result>{Result::ResWriteError}));
}

TEST_F(ZipLoaderTest, TwoRequestsGiveTwoCallbacksInOrder) {
  MakeZip("pack/p1.zip", {{"a.txt", "A"}});
  MakeZip("pack/p2.zip", {{"b.txt", "B"}});
  remote_md5_["/b.txt"] = "nope";
  // Run checks that one frame delivers at most one callback.
  EXPECT_EQ(Run({{"pack/p1.zip"}, {"pack/p2.zip"}}),
            (std::vector<Result>{Result::Success, Result::ResMd5Error}));
}

}  // namespace
}  // namespace orv
