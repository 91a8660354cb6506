/*
 * Runs FileHelperEx against a temporary folder that holds a packaged root, "streaming", and a
 * writable root, "persistent". The fixture points the host paths there and installs the
 * packaged-asset reader in a CommonProxy slot, which TearDown clears because it is shared state.
 * Relative reads try the writable copy first and then the packaged one; relative writes go to the
 * writable root, while absolute paths are used as given. Failures come back as false, none or an
 * empty string, and the tests read the log to tell which step reported them.
 */
#include "engine/resources/file_helper_ex.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/platform/plinth3d_helper.h"
#include "host/files/app_paths.h"
#include "host/zip/zip_writer.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {
namespace fs = std::filesystem;

// Collects log lines and their levels while it lives. The observer holds this object's address, so
// the object must stay in place and unregister itself before its vectors go.
struct LogCapture {
  LogCapture() {
    id = QLog::AddObserver([this](int level, std::string_view t) {
      lines.emplace_back(t);
      levels.push_back(level);
    });
  }
  ~LogCapture() { QLog::RemoveObserver(id); }
  int id;
  std::vector<std::string> lines;
  std::vector<int> levels;
};

std::string Text(const std::optional<FileHelperEx::Bytes>& b) {
  return b ? std::string(b->begin(), b->end()) : "<none>";
}

FileHelperEx::Bytes B(const std::string& s) { return FileHelperEx::Bytes(s.begin(), s.end()); }

class FileHelperExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
  }
  void TearDown() override { CommonProxy::ClearSlots(); }
  std::string Abs(const std::string& rel) const { return dir_.str() + "/" + rel; }
  test::TempDir dir_;
};

TEST_F(FileHelperExTest, ReadPrefersTheWritableCopyThenThePackagedOne) {
  dir_.Write("streaming/cfg/a.txt", "packaged");
  dir_.Write("persistent/cfg/a.txt", "writable");
  EXPECT_EQ(Text(FileHelperEx::ReadAllBytes("cfg/a.txt")), "writable");
  EXPECT_EQ(Text(FileHelperEx::ReadFileByPath("/cfg/a.txt")), "writable");
  EXPECT_EQ(Text(FileHelperEx::ReadAllBytesInStreamingAsset("/cfg/a.txt")), "packaged");
  // With the writable copy gone, the same relative name now resolves to the packaged file.
  fs::remove(Abs("persistent/cfg/a.txt"));
  EXPECT_EQ(FileHelperEx::ReadAllText("cfg/a.txt"), "packaged");
}

TEST_F(FileHelperExTest, MissingEverywhere) {
  LogCapture log;
  EXPECT_FALSE(FileHelperEx::ReadAllBytes("nowhere.txt"));
  // The text readers return "" for a missing file, so only the byte reader can tell missing from
  // empty.
  EXPECT_EQ(FileHelperEx::ReadAllText("nowhere.txt"), "");
  EXPECT_EQ(FileHelperEx::ReadAllTextInStreamingAsset("nowhere.txt"), "");
  // The first line comes from the packaged reader, the last place tried.
  EXPECT_EQ(log.lines.front(), "[Plinth3DHelper] LoadSpriteError: nowhere.txt");
}

TEST_F(FileHelperExTest, UnreadableWritableCopyFallsBackToThePackage) {
  dir_.Write("streaming/f.txt", "packaged");
  fs::create_directories(Abs("persistent/f.txt"));  // a directory where the file should be
  dir_.Write("persistent/g.txt", "x");
  // The file still exists but cannot be opened, which is a different failure from the directory
  // above.
  fs::permissions(Abs("persistent/g.txt"), fs::perms::none);
  dir_.Write("streaming/g.txt", "packaged-g");
  LogCapture log;
  EXPECT_EQ(Text(FileHelperEx::ReadAllBytes("f.txt")), "packaged");
  // Root can read a file whatever its permission bits say, so the fallback shows only for other
  // users.
  if (::geteuid() != 0) {
    EXPECT_EQ(Text(FileHelperEx::ReadAllBytes("g.txt")), "packaged-g");
    ASSERT_FALSE(log.lines.empty());
    // rfind with position 0 matches only at the start of the line, so this is a prefix test; the
    // error text after it is not compared.
    EXPECT_EQ(log.lines[0].rfind("Read File g.txt error, trying to read origin file: ", 0), 0u);
    EXPECT_EQ(log.levels[0], 4);
  }
}

TEST_F(FileHelperExTest, WriteFileTrimsCreatesDirectoriesAndLeavesNoTemporaryFile) {
  std::string dst = Abs("out/deep/er/file.bin");
  // The spaces and the tab around the path must go, or the file would land under another name.
  EXPECT_TRUE(FileHelperEx::WriteFile(B("hello"), "  " + dst + " \t"));
  EXPECT_EQ(dir_.Read("out/deep/er/file.bin"), "hello");
  EXPECT_TRUE(FileHelperEx::WriteFile(B("hi"), dst));  // truncates
  EXPECT_EQ(dir_.Read("out/deep/er/file.bin"), "hi");
  int entries = 0;
  // Each regular file adds 1, so a temporary file left beside the target would make the count 2.
  for (auto& e : fs::directory_iterator(Abs("out/deep/er"))) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(FileHelperExTest, FailedWritesAreLoggedAndKeepTheOldContent) {
  dir_.Write("blocker", "i am a file");
  LogCapture log;
  // "blocker" is a file, so "blocker/sub" cannot be created. The single log line shows that the
  // write stops at the directory step.
  EXPECT_FALSE(FileHelperEx::WriteFile(B("x"), Abs("blocker/sub/f")));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("CreateParentDirectory error   file[", 0), 0u);
  // A target that cannot be replaced keeps what it held.
  fs::create_directories(Abs("target_dir"));
  EXPECT_FALSE(FileHelperEx::WriteFile(B("x"), Abs("target_dir")));
  EXPECT_EQ(log.lines.back().rfind("WriteFile error   file[" + Abs("target_dir") + "]   error[", 0),
            0u);
  EXPECT_TRUE(fs::is_directory(Abs("target_dir")));
  // From the writable root, "../escape.txt" would land directly in the temporary folder, which is
  // where the check below looks for it.
  EXPECT_FALSE(FileHelperEx::WriteAllText("../escape.txt", "x"));
  EXPECT_EQ(log.lines.back(), "Write file ../escape.txt error: path refused");
  EXPECT_FALSE(fs::exists(Abs("escape.txt")));
}

TEST_F(FileHelperExTest, WriteFromStreamInChunks) {
  std::string content(10000, 'q');
  // Marks the last byte of a 4096-byte block, and the next line marks the last byte of all, so a
  // loss at the boundary or in the short tail would show.
  content[4095] = 'A';
  content[9999] = 'Z';
  std::istringstream in(content);
  EXPECT_TRUE(FileHelperEx::WriteFile(in, Abs("s/one.bin")));
  EXPECT_EQ(dir_.Read("s/one.bin"), content);
  std::istringstream in2(content);
  // A caller's own buffer sets the chunk size here: 10000 bytes are 1428 chunks of 7 and a last
  // one of 4, so the final read is partial.
  FileHelperEx::Bytes small(7);
  EXPECT_TRUE(FileHelperEx::WriteFile(in2, Abs("s/two.bin"), &small));
  EXPECT_EQ(dir_.Read("s/two.bin"), content);
}

TEST_F(FileHelperExTest, RelativeWritesGoToTheWritableRoot) {
  EXPECT_TRUE(FileHelperEx::WriteAllText("cookies/common.cfg", "t"));
  EXPECT_TRUE(FileHelperEx::WriteAllBytes("/pack/x.bin", B("b")));
  EXPECT_TRUE(FileHelperEx::WriteAllBytesAbs(Abs("abs/y.bin"), B("y")));
  EXPECT_EQ(dir_.Read("persistent/cookies/common.cfg"), "t");
  EXPECT_EQ(dir_.Read("persistent/pack/x.bin"), "b");
  EXPECT_EQ(dir_.Read("abs/y.bin"), "y");
}

TEST_F(FileHelperExTest, ExportCopiesThePackagedFile) {
  dir_.Write("streaming/version/version.txt", "12");
  EXPECT_TRUE(FileHelperEx::ExportFile("version/version.txt"));
  EXPECT_EQ(dir_.Read("persistent/version/version.txt"), "12");
  dir_.Write("persistent/version/version.txt", "13");
  // Without overwrite an existing copy counts as success and keeps its "13"; the call with true
  // brings back the packaged "12".
  EXPECT_TRUE(FileHelperEx::exportFileByPath("version/version.txt", false));
  EXPECT_EQ(dir_.Read("persistent/version/version.txt"), "13");
  EXPECT_TRUE(FileHelperEx::exportFileByPath("version/version.txt", true));
  EXPECT_EQ(dir_.Read("persistent/version/version.txt"), "12");
  EXPECT_FALSE(FileHelperEx::ExportFile("missing.txt"));
}

TEST_F(FileHelperExTest, FileConcat) {
  dir_.Write("p1", "one-");
  dir_.Write("p2", "two");
  // FileConcat takes the parts off the front of the caller's deque as it goes, so what is left
  // tells how far it got.
  std::deque<std::string> parts = {Abs("p1"), Abs("p2")};
  EXPECT_TRUE(FileHelperEx::FileConcat(Abs("joined/all"), parts, false));
  EXPECT_EQ(dir_.Read("joined/all"), "one-two");
  EXPECT_TRUE(parts.empty());
  std::deque<std::string> again = {Abs("p1")};
  // The existing target is refused before a part is taken, so the deque keeps its one entry.
  EXPECT_FALSE(FileHelperEx::FileConcat(Abs("joined/all"), again, false));  // exists
  EXPECT_EQ(again.size(), 1u);
  // "p1" is joined, "missing" is taken off and fails, and "p2" stays in the deque. The half-joined
  // target must not remain on disk.
  std::deque<std::string> broken = {Abs("p1"), Abs("missing"), Abs("p2")};
  EXPECT_FALSE(FileHelperEx::FileConcat(Abs("joined/none"), broken, true));
  EXPECT_FALSE(fs::exists(Abs("joined/none")));
  EXPECT_EQ(broken.size(), 1u);  // the first two were taken off
}

TEST_F(FileHelperExTest, CopyFile) {
  dir_.Write("src", "data");
  EXPECT_FALSE(FileHelperEx::CopyFile(Abs("nosrc"), Abs("c/dst"), true));
  EXPECT_TRUE(FileHelperEx::CopyFile(Abs("src"), Abs("c/dst"), false));
  EXPECT_EQ(dir_.Read("c/dst"), "data");
  // The source changes so that a refused copy and a done one leave different contents in the
  // target.
  dir_.Write("src", "new");
  // Starts after the missing-source call, so the one line counted below belongs to the refused
  // overwrite.
  LogCapture log;
  EXPECT_FALSE(FileHelperEx::CopyFile(Abs("src"), Abs("c/dst"), false));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("CopyFile error    from[", 0), 0u);
  EXPECT_EQ(dir_.Read("c/dst"), "data");
  EXPECT_TRUE(FileHelperEx::CopyFile(Abs("src"), Abs("c/dst"), true));
  EXPECT_EQ(dir_.Read("c/dst"), "new");
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// ends only this helper, and the calling test runs on.
void MakeZip(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& files) {
  std::string error;
  auto z = host::ZipWriter::Create(path, &error);
  ASSERT_TRUE(z) << error;
  for (const auto& [name, body] : files) ASSERT_TRUE(z->Add(name, body, &error)) << error;
  ASSERT_TRUE(z->Close(&error)) << error;
}

TEST_F(FileHelperExTest, UnzipExtractsAndRefusesEscapingEntries) {
  MakeZip(Abs("good.zip"), {{"a/b.txt", "B"}, {"c.txt", "C"}});
  EXPECT_TRUE(FileHelperEx::UnzipToDirectory(Abs("out"), Abs("good.zip")));
  EXPECT_EQ(dir_.Read("out/a/b.txt"), "B");
  EXPECT_EQ(dir_.Read("out/c.txt"), "C");
  // Under "out2" this entry would resolve to "evil.txt" in the temporary folder, so the test
  // checks that place as well as the result.
  MakeZip(Abs("evil.zip"), {{"../evil.txt", "E"}});
  LogCapture log;
  EXPECT_FALSE(FileHelperEx::UnzipToDirectory(Abs("out2"), Abs("evil.zip")));
  EXPECT_FALSE(fs::exists(Abs("evil.txt")));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("UnzipToDirectory  zipfile[", 0), 0u);
  EXPECT_FALSE(FileHelperEx::UnzipToDirectory(Abs("out3"), Abs("nozip.zip")));
}

TEST_F(FileHelperExTest, ConcurrentWritersOnDistinctFiles) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run. Each worker has
    // its own directory, and the content names its writer: t = 3 and i = 24 give "324".
    workers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        FileHelperEx::WriteFile(B(std::to_string(t * 100 + i)),
                                Abs("w/" + std::to_string(t) + "/" + std::to_string(i)));
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(dir_.Read("w/3/24"), "324");
  EXPECT_EQ(dir_.Read("w/0/0"), "0");
}

}  // namespace
}  // namespace orv
