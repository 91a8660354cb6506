/*
 * Checks loading packaged files into native memory, refusing paths that could leave the package,
 * and finding entry points by library and name. The fixture builds a package directory with a file
 * beside it that must stay out of reach, and collects error lines so that a quiet failure can be
 * told from a logged refusal. Hidden entry points are shared state, so teardown shows them all
 * again.
 */
#include "host/native/zen_assets.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/files/app_paths.h"
#include "host/log/host_log.h"
#include "host/native/entry_points.h"
#include "tests/support/temp_dir.h"

namespace orv::host::native {
namespace {

class ZenAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostLog::Reset();
    HostLog::SetConsoleEnabled(false);
    HostLog::Subscribe([this](std::string_view text, std::string_view, LogType type) {
      if (type == LogType::Error) errors_.emplace_back(text);
    });
    AppPaths::Set({.data_path = (dir_.path() / "package").string(),
                   .persistent_data_path = (dir_.path() / "data").string(),
                   .streaming_assets_path = (dir_.path() / "package").string(),
                   .temporary_cache_path = (dir_.path() / "cache").string()});
    dir_.Write("outside.txt", "outside");
    dir_.Write("package/empty.bin", "");
    dir_.Write("package/dir/a.txt", "a");
  }
  void TearDown() override {
    ShowAllEntryPoints();
    HostLog::Reset();
  }

  test::TempDir dir_;
  std::vector<std::string> errors_;
};

TEST_F(ZenAssetsTest, ReadsPackagedFilesIntoNativeMemory) {
  std::string big(1 << 20, '\0');
  // The shifted term changes the pattern every 2048 bytes: byte 0 is 0 and byte 2048 is 1. Without
  // it the data would repeat every 256 bytes and a misplaced block could go unnoticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 11));
  dir_.Write("package/big/one_mib.bin", big);

  // Starting from a non-null value proves that the call itself writes the pointer, also when it
  // must become null.
  void* data = reinterpret_cast<void*>(1);
  ASSERT_EQ(LoadAssetsBytes("big/one_mib.bin", &data), 1 << 20);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data, big.data(), big.size()), 0);
  ReleaseBytes(data);  // AddressSanitizer reports a leak or a mismatched free otherwise

  data = reinterpret_cast<void*>(1);
  // An empty file is a success of length 0 with a null pointer, unlike the -1 for a missing file,
  // and releasing that null is allowed.
  EXPECT_EQ(LoadAssetsBytes("empty.bin", &data), 0);
  EXPECT_EQ(data, nullptr);
  ReleaseBytes(data);

  data = reinterpret_cast<void*>(1);
  EXPECT_EQ(LoadAssetsBytes("missing.bin", &data), -1);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(LoadAssetsBytes("dir", &data), -1);  // not a regular file
  EXPECT_EQ(LoadAssetsBytes("./dir/a.txt", &data), 1);
  ReleaseBytes(data);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ZenAssetsTest, RefusesPathsThatCouldLeaveThePackagedRoot) {
  // The link leads to the parent of the package, so "up/outside.txt" names an existing file
  // without any ".." in its text.
  std::filesystem::create_directory_symlink(dir_.path(), dir_.path() / "package" / "up");
  const std::string absolute = (dir_.path() / "package" / "dir" / "a.txt").string();
  const char* cases[] = {
      absolute.c_str(), "../outside.txt", "dir/../../outside.txt", "dir/..", "dir\\a.txt", "",
      "up/outside.txt",  // a symbolic link out of the root
  };
  for (const char* path : cases) {
    SCOPED_TRACE(path);
    errors_.clear();
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(LoadAssetsBytes(path, &data), -1);
    EXPECT_EQ(data, nullptr);
    // Each refusal logs exactly one error, whereas a merely missing file logs none.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("LoadAssetsBytes refused"), std::string::npos) << errors_[0];
  }
  std::string reason;
  // The explicit length of 15 carries the view past the NUL; without it the text would end at
  // "dir/a.txt".
  EXPECT_FALSE(IsPackagedPath(std::string_view("dir/a.txt\0/../x", 15), &reason));
  EXPECT_EQ(reason, "holds a NUL");
  // ".." inside a name is no parent segment.
  EXPECT_TRUE(IsPackagedPath("dir/a..b.txt"));
}

TEST_F(ZenAssetsTest, EntryPointsAreFoundByNameAndCanBeHidden) {
  using Load = int(const char*, void**);
  EntryPoint<Load> load("libZenAssets", "LoadAssetsBytes");
  ASSERT_NE(load.Get(), nullptr);
  void* data = nullptr;
  EXPECT_EQ(load.Get()("dir/a.txt", &data), 1);
  ReleaseBytes(data);
  EXPECT_EQ(FindEntryPoint("libZenAssets", "NoSuchEntry"), nullptr);
  EXPECT_EQ(FindEntryPoint("libOther", "LoadAssetsBytes"), nullptr);

  // A binding made before the entry point was hidden sees it gone at its next use.
  HideEntryPoint("libZenAssets", "LoadAssetsBytes");
  EXPECT_EQ(load.Get(), nullptr);
  // Hiding one entry leaves the others in its library visible.
  EXPECT_NE(FindEntryPoint("libZenAssets", "ReleaseBytes"), nullptr);
  ShowAllEntryPoints();
  EXPECT_NE(load.Get(), nullptr);
}

}  // namespace
}  // namespace orv::host::native
