// Kills in the middle of the unzip worker: a first run's process ends at the N-th write, flush or
// rename; a second run on the real file system finishes the package. The rows live in a file that
// survives the kill (the database's part), so after each run every file matches its row.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/updater/zip_loader.h"
#include "host/files/app_paths.h"
#include "host/zip/zip_writer.h"
#include "tests/support/crash_child.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Result = ZipLoader::UnzipResult;

constexpr int kVersion = 9;

class ZipLoaderCrashTest : public ::testing::Test {
 protected:
  struct Row {
    int version = 0;
    std::string md5;
  };

  // The entries: two small, one over the worker's copy buffer (several writes).
  const std::vector<std::pair<std::string, std::string>> entries_ = {
      {"k/a.txt", "new a"},
      {"k/big.bin", std::string(ZipLoader::kCopyBufferSize * 2 + 123, 'n')},
      {"k/c.txt", "new c"}};

  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    std::string error;
    const std::string zip = Util::GetWritablePath("pack/k.zip");
    fs::create_directories(fs::path(zip).parent_path());
    auto z = host::ZipWriter::Create(zip, &error);
    ASSERT_TRUE(z) << error;
    for (const auto& [name, content] : entries_) ASSERT_TRUE(z->Add(name, content, &error));
    ASSERT_TRUE(z->Close(&error)) << error;
  }

  std::string RowsFile() const { return dir_.str() + "/rows.txt"; }
  // The last row of each path.
  std::map<std::string, Row> Rows() const {
    std::map<std::string, Row> rows;
    std::ifstream in(RowsFile());
    std::string path;
    Row r;
    while (in >> path >> r.version >> r.md5) rows[path] = r;
    return rows;
  }
  void AddRow(const std::string& path, int version, const std::string& md5) {
    std::ofstream(RowsFile(), std::ios::app) << path << ' ' << version << ' ' << md5 << '\n';
  }
  std::string Out(const std::string& rel) const {
    std::ifstream in(Util::GetWritablePath(rel), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
  }
  // Old files with their rows.
  void Reset() {
    fs::remove(RowsFile());
    for (const auto& [name, content] : entries_) {
      dir_.Write("persistent/" + name, "old " + name);
      AddRow("/" + name, 1, CommonProxy::MD5Buffer("old " + name));
    }
  }

  Result Unzip() {
    std::map<std::string, std::string> remote;
    for (const auto& [name, content] : entries_) {
      remote["/" + name] = CommonProxy::MD5Buffer(content);
    }
    ZipLoader loader;
    ZipLoader::Hooks hooks;
    hooks.need_update = [&](const std::string& p) {
      auto rows = Rows();
      return !rows.count(p) || rows[p].md5 != remote[p];
    };
    hooks.remote_md5 = [&](const std::string& p) { return remote[p]; };
    hooks.remote_version = [](const std::string&) { return kVersion; };
    hooks.update_res = [&](const std::string& p, int v, const std::string& m) {
      AddRow(p, v, m);
      return true;
    };
    loader.SetHooks(std::move(hooks));
    Result result = Result::Waiting;
    loader.UnzipFile({"pack/k.zip"}, [&](Result r) { result = r; });
    for (int i = 0; i < 30000 && result == Result::Waiting; ++i) {
      loader.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
  }

  // Every file matches its row; `all_new`: every file is the package's.
  void ExpectConsistent(bool all_new) {
    auto rows = Rows();
    for (const auto& [name, content] : entries_) {
      SCOPED_TRACE(name);
      const std::string on_disk = Out(name);
      EXPECT_TRUE(on_disk == content || on_disk == "old " + name);
      EXPECT_EQ(rows["/" + name].md5, CommonProxy::MD5Buffer(on_disk));
      EXPECT_EQ(rows["/" + name].version, on_disk == content ? kVersion : 1);
      if (all_new) {
        EXPECT_EQ(on_disk, content);
      }
    }
  }

  test::TempDir dir_;
};

TEST_F(ZipLoaderCrashTest, AKillAtAnyWriteFlushOrRenameLeavesOldOrNewAndTheRerunFinishes) {
  Reset();
  const test::ChildRun counting =
      test::RunInChild(host::kDurableOps, 0, [&] { return Unzip() == Result::Success; });
  ASSERT_TRUE(counting.ok);
  ASSERT_GE(counting.ops, 8);  // several writes, the batch flush, three renames
  for (int n = 1; n <= counting.ops; ++n) {
    SCOPED_TRACE(n);
    Reset();
    EXPECT_TRUE(
        test::RunInChild(host::kDurableOps, n, [&] { return Unzip() != Result::Waiting; }).crashed);
    ExpectConsistent(false);
    EXPECT_TRUE(
        test::RunInChild(host::kDurableOps, 0, [&] { return Unzip() == Result::Success; }).ok);
    ExpectConsistent(true);
  }
}

}  // namespace
}  // namespace orv
