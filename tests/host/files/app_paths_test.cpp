/*
 * Checks that AppPaths::SetUnder derives its paths from one given root and creates the persistent
 * and temporary directories, using a temporary directory as the root.
 */
#include "host/files/app_paths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

TEST(AppPaths, SetUnderCreatesTheWritableRoots) {
  test::TempDir dir;
  AppPaths::SetUnder(dir.str());
  EXPECT_EQ(AppPaths::persistentDataPath(), dir.str() + "/persistent");
  // The streaming path is reported even though no directory exists there.
  EXPECT_EQ(AppPaths::streamingAssetsPath(), dir.str() + "/streaming");
  EXPECT_TRUE(std::filesystem::is_directory(AppPaths::persistentDataPath()));
  EXPECT_TRUE(std::filesystem::is_directory(AppPaths::temporaryCachePath()));
  // The packaged root is read-only content: never created by us.
  EXPECT_FALSE(std::filesystem::exists(AppPaths::streamingAssetsPath()));
}

}  // namespace
}  // namespace orv::host
