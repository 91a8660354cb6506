#include "host/files/files.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/files/failing_files.h"
#include "tests/support/crash_child.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& rel) { return dir.str() + "/" + rel; }
  test::TempDir dir;
};

TEST_F(FilesTest, AtomicWriteReplacesCreatesParentsAndRecordsAfterTheRename) {
  std::string error;
  const std::string p = Path("a/b/state.txt");
  ASSERT_TRUE(AtomicWrite(Files::Real(), p, "old", &error)) << error;
  bool seen_new = false;
  AtomicWriteOptions options;
  options.record = [&] {
    seen_new = Files::Real().ReadText(p) == "new";
    return true;
  };
  ASSERT_TRUE(AtomicWrite(Files::Real(), p, "new", &error, options)) << error;
  EXPECT_TRUE(seen_new);  // the row is written once the file is in place
  EXPECT_EQ(Files::Real().ReadText(p), "new");
  EXPECT_FALSE(fs::exists(p + ".tmp"));

  // A failed record fails the write; the content is in place already.
  options.record = [] { return false; };
  EXPECT_FALSE(AtomicWrite(Files::Real(), p, "newer", &error, options));
  EXPECT_EQ(Files::Real().ReadText(p), "newer");
}

TEST_F(FilesTest, ReadWholeTellsMissingFromPresent) {
  std::string out, error;
  EXPECT_EQ(Files::Real().ReadWhole(Path("none"), &out, &error), Files::ReadStatus::kMissing);
  dir.Write("x", std::string("a\0b", 3));
  EXPECT_EQ(Files::Real().ReadWhole(Path("x"), &out, &error), Files::ReadStatus::kOk);
  EXPECT_EQ(out, std::string("a\0b", 3));
  EXPECT_TRUE(Files::Real().Remove(Path("x")));
  EXPECT_TRUE(Files::Real().Remove(Path("x")));  // already gone
  EXPECT_FALSE(Files::Real().Exists(Path("x")));
}

// A failure at any step of the atomic write leaves the old content and no temporary file; a
// death leaves the temporary file behind, as a kill would, and still the old content.
TEST_F(FilesTest, AFailureAtAnyStepKeepsTheOldContent) {
  const std::string p = Path("s.txt");
  dir.Write("s.txt", "old");
  struct Case {
    FileOp op;
    FailingFiles::Effect effect;
    bool temp_left;
  };
  for (const Case& c : {Case{FileOp::kOpen, FailingFiles::Effect::kFail, false},
                        Case{FileOp::kWrite, FailingFiles::Effect::kFail, false},
                        Case{FileOp::kSync, FailingFiles::Effect::kFail, false},
                        Case{FileOp::kRename, FailingFiles::Effect::kFail, false},
                        Case{FileOp::kWrite, FailingFiles::Effect::kDie, true},
                        Case{FileOp::kRename, FailingFiles::Effect::kDie, true}}) {
    SCOPED_TRACE(static_cast<int>(c.op) * 10 + static_cast<int>(c.effect));
    FailingFiles files(c.op, 1, c.effect);
    std::string error;
    EXPECT_FALSE(AtomicWrite(files, p, "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Files::Real().ReadText(p), "old");
    EXPECT_EQ(fs::exists(p + ".tmp"), c.temp_left);
    EXPECT_EQ(files.dead(), c.effect == FailingFiles::Effect::kDie);
    Files::Real().Remove(p + ".tmp");
  }
}

TEST_F(FilesTest, FailingFilesCountsEveryKindAndFailsOnlyTheNth) {
  FailingFiles files(FileOp::kWrite, 2, FailingFiles::Effect::kFail);
  std::string error;
  auto w = files.Open(Path("w"), Files::OpenMode::kNew, nullptr, &error);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Write("a", &error));
  EXPECT_FALSE(w->Write("b", &error));
  EXPECT_TRUE(w->Write("c", &error));
  EXPECT_TRUE(w->Sync(&error));
  EXPECT_TRUE(w->Close(&error));
  EXPECT_EQ(files.Count(FileOp::kWrite), 3);
  EXPECT_EQ(files.Count(kDurableOps), 4);
  EXPECT_EQ(Files::Real().ReadText(Path("w")), "ac");
  int64_t length = 0;
  ASSERT_TRUE(files.Open(Path("w"), Files::OpenMode::kAppend, &length, &error));
  EXPECT_EQ(length, 2);
}

// A crash at each write, flush and rename of a replacement (in a child process, so the process
// really ends there) leaves the old or the new content, never a mix; a rerun completes it.
TEST_F(FilesTest, ACrashAtEveryStepLeavesOldOrNew) {
  const std::string p = Path("c/state.bin");
  const std::string old_content(100000, 'o');
  const std::string new_content(150000, 'n');
  auto write = [&] {
    std::string error;
    return AtomicWrite(p, new_content, &error, {.record = [] { return true; }});
  };
  auto reset = [&] {
    std::string error;
    ASSERT_TRUE(AtomicWrite(Files::Real(), p, old_content, &error));
  };
  reset();
  const test::ChildRun counting = test::RunInChild(kDurableOps, 0, write);
  ASSERT_TRUE(counting.ok);
  ASSERT_EQ(counting.ops, 4);  // write, flush, rename, directory flush
  for (int n = 1; n <= counting.ops; ++n) {
    SCOPED_TRACE(n);
    reset();
    EXPECT_TRUE(test::RunInChild(kDurableOps, n, write).crashed);
    const auto content = Files::Real().ReadText(p);
    ASSERT_TRUE(content);
    EXPECT_TRUE(*content == old_content || *content == new_content);
    EXPECT_EQ(*content == new_content, n >= 4);
    EXPECT_TRUE(test::RunInChild(kDurableOps, 0, write).ok);
    EXPECT_EQ(Files::Real().ReadText(p), new_content);
  }
}

// A power cut keeps only what was flushed: each file below ends in the state a disk would keep.
TEST_F(FilesTest, APowerCutUndoesWhatNoFlushKept) {
  auto reset = [&] {
    fs::remove_all(dir.path());
    dir.Write("cached", "old");
    dir.Write("renamed", "old renamed");
    dir.Write("sub/unsynced", "old unsynced");
    dir.Write("sub2/keep", "");
  };
  auto body = [&] {
    Files& f = Files::Current();
    std::string e;
    auto write = [&](const std::string& rel, const std::string& bytes, int flush) {
      auto w = f.Open(Path(rel), Files::OpenMode::kNew, nullptr, &e);
      EXPECT_TRUE(w && w->Write(bytes, &e));
      if (flush == 1) {
        EXPECT_TRUE(w->Sync(&e));
      }
      if (flush == 2) {
        EXPECT_TRUE(w->WriteThrough(&e));
      }
      EXPECT_TRUE(w->Close(&e));
    };
    write("flushed", "A", 1);
    write("cached", "new", 0);
    write("fresh", "F", 0);
    write("through", "T", 2);
    write("renamed.tmp", "R", 1);
    EXPECT_TRUE(f.Rename(Path("renamed.tmp"), Path("renamed"), &e));
    EXPECT_TRUE(f.SyncDir(dir.str(), &e));  // also the flush that keeps "through"
    write("sub/unsynced.tmp", "U", 1);
    EXPECT_TRUE(f.Rename(Path("sub/unsynced.tmp"), Path("sub/unsynced"), &e));
    write("sub2/torn.tmp", "X", 0);
    EXPECT_TRUE(f.Rename(Path("sub2/torn.tmp"), Path("sub2/torn"), &e));
    EXPECT_TRUE(f.SyncDir(Path("sub2"), &e));
    write("last", "L", 0);  // the cut comes at this write
    return true;
  };
  reset();
  const int total = test::RunInChild(kDurableOps, 0, body, FailingFiles::Effect::kPowerCut).ops;
  ASSERT_GT(total, 0);
  reset();
  ASSERT_TRUE(test::RunInChild(kDurableOps, total, body, FailingFiles::Effect::kPowerCut).crashed);
  EXPECT_EQ(dir.Read("flushed"), "A");
  EXPECT_EQ(dir.Read("cached"), "old");
  EXPECT_FALSE(fs::exists(Path("fresh")));
  EXPECT_EQ(dir.Read("through"), "T");
  EXPECT_EQ(dir.Read("renamed"), "R");
  EXPECT_FALSE(fs::exists(Path("renamed.tmp")));
  EXPECT_EQ(dir.Read("sub/unsynced"), "old unsynced");  // its directory was never flushed
  EXPECT_EQ(dir.Read("sub/unsynced.tmp"), "U");
  EXPECT_TRUE(fs::exists(Path("sub2/torn")));  // the name was kept, its bytes were not
  EXPECT_EQ(dir.Read("sub2/torn"), "");
  EXPECT_FALSE(fs::exists(Path("last")));
}

}  // namespace
}  // namespace orv::host
