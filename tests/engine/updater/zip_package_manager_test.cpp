/*
 * Checks the lookup from a resource path to the zip package that holds it, driven by a JSON index
 * in a temporary streaming folder. The fixture points the app paths at that folder before each
 * test, so a test must write the index and packages first and call init afterwards.
 */
#include "engine/updater/zip_package_manager.h"

#include <gtest/gtest.h>

#include "engine/foundation/util.h"
#include "host/files/app_paths.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

class ZipPackageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
  }
  test::TempDir dir_;
  ZipPackageManager m_;
};

TEST_F(ZipPackageManagerTest, WithoutIndexPathsPassThrough) {
  m_.init();
  EXPECT_FALSE(m_.IsInit());
  EXPECT_EQ(m_.getRealPath("ui/a.txt"), "ui/a.txt");
  EXPECT_EQ(m_.getResPath("ui/a.txt", false), "");
}

TEST_F(ZipPackageManagerTest, IndexMapsResourcesToPackages) {
  dir_.Write("streaming/InfoList",
             R"({"ui/a.txt": "zip/ui.zip", "/b.txt": "zip/gone.zip",
                 "../evil": "zip/ui.zip", "c.txt": "../outside.zip", "d.txt": 3})");
  dir_.Write("streaming/zip/ui.zip", "PK");
  m_.init();
  ASSERT_TRUE(m_.IsInit());
  // Five entries go in and two stay: the number under d.txt is dropped as well.
  EXPECT_EQ(m_.Count(), 2u);  // unsafe keys and packages refused
  EXPECT_EQ(m_.getRealPath("ui/a.txt"), "/zip/ui.zip");
  EXPECT_EQ(m_.getRealPath("x.txt"), "/x.txt");
  // The index key has no leading slash, yet the slashed request finds it.
  EXPECT_EQ(m_.getResPath("/ui/a.txt", false), Util::GetReadOnlyPath("zip/ui.zip"));
  EXPECT_EQ(m_.getResPath("/ui/a.txt", true), Util::GetDownReadOnlyPath("zip/ui.zip"));
  EXPECT_EQ(m_.getResPath("b.txt", false), "");  // package file missing
  EXPECT_EQ(m_.getResPath("x.txt", false), "");
}

}  // namespace
}  // namespace orv
