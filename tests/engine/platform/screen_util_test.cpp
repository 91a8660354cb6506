// Screen captures: names and the counter, the folder, the PNG of the screen rectangle, the media
// scan on its worker and the Lua callback back on the main thread, and the failures.
#include "engine/platform/screen_util.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/ui/screenshot_manager.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "host/files/failing_files.h"
#include "host/image/image_codec.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/screen/screen.h"
#include "host/screen/screen_pixels.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {
void BindScreenUtil(host::lua::Binder& b);

namespace {

namespace fs = std::filesystem;
// Used to script the answer, to make it fail and to count the calls, so all three refer to the
// same host method.
constexpr const char* kScan = "android.media.MediaScannerConnection.scanFile";

// Sets up a small screen with known pixels, a fixed clock and a scripted media scan. Captures
// finish over later frames, so the fixture learns of them by counting log lines. One test also
// calls SetUp and TearDown itself, so both have to work repeatedly on the same object.
class ScreenUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    ScreenUtil::Reset();
    host::AppPaths::SetUnder(dir_.str());
    completed_ = 0;
    scan_errors_ = 0;
    activity_ = std::make_shared<host::ScriptedActivity>();
    activity_->Answer(kScan, host::ActivityValue{});
    host::Activity::Install(activity_);
    // The year counts from 1900 and the month from 0, so 11 is December. Names then contain
    // 2026_12_28_3_4_5, without leading zeros.
    ScreenUtil::LocalTime = [] {
      std::tm t{};
      t.tm_year = 2026 - 1900;
      t.tm_mon = 11;
      t.tm_mday = 28;
      t.tm_hour = 3;
      t.tm_min = 4;
      t.tm_sec = 5;
      return t;
    };
    // An 8 x 6 screen whose pixel at column x, row r from the top is (x, r, 200).
    ASSERT_TRUE(host::Screen::SetResolution(8, 6, true));
    // Three bytes a pixel, top row first, 8 * 6 * 3 = 144 bytes for the resolution just set.
    // Column and row are stored in the colour, so a shifted or flipped image is noticed.
    std::vector<uint8_t> rgb;
    for (int r = 0; r < 6; ++r)
      for (int x = 0; x < 8; ++x) rgb.insert(rgb.end(), {uint8_t(x), uint8_t(r), 200});
    ASSERT_TRUE(host::ScreenPixels::SetPixels(rgb));
    // The exact log texts are the only signal counted here, so rewording them breaks the tests.
    // The lock covers lines logged from the scan's thread while the test reads the count.
    log_ = host::HostLog::Subscribe([this](std::string_view t, std::string_view, host::LogType) {
      std::lock_guard<std::mutex> g(mutex_);
      if (t == "Screenshot onComplete") ++completed_;
      if (t.starts_with("media scan of")) ++scan_errors_;
    });
    host::lua::Binder b(lua_.L());
    host::BindObject(b);
    host::BindTexture2D(b);
    BindScreenUtil(b);
  }
  void TearDown() override {
    // The subscriber captures this fixture, so it is removed before the state it reports on is
    // reset.
    host::HostLog::Unsubscribe(log_);
    host::Files::Install(nullptr);
    host::Activity::Install(nullptr);
    ScreenUtil::Reset();
    host::Screen::Reset();
    host::Host::Reset();
  }

  int Completed() {
    std::lock_guard<std::mutex> g(mutex_);
    return completed_;
  }
  // Frames until `n` captures have completed; the media scan is a real thread, so each frame
  // leaves it a moment, for up to `max_frames` frames and a wall-clock bound for loaded machines.
  void RunUntilCompleted(int n, int max_frames = 3000) {
    // The two limits are joined by "or": waiting ends without success only when both the frames
    // and the 30 seconds are used up. Nothing is reported then, so callers have to check the
    // result themselves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0;
         Completed() < n && (i < max_frames || std::chrono::steady_clock::now() < deadline); ++i) {
      host::Host::Frame(0.033);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  fs::path Folder() const { return dir_.path() / "persistent" / "DCIM" / "Screenshots"; }
  std::optional<host::image::Image> Png(const std::string& name) {
    return host::image::Decode(dir_.Read("persistent/DCIM/Screenshots/" + name));
  }

  test::TempDir dir_;
  std::shared_ptr<host::ScriptedActivity> activity_;
  test::LuaTestState lua_;
  std::mutex mutex_;
  int completed_ = 0;
  int scan_errors_ = 0;
  int log_ = 0;
};

TEST_F(ScreenUtilTest, AFullScreenCaptureIsWrittenScannedAndHandedToLua) {
  lua_.Run("got = nil; ScreenUtil.SetOnCompleteLuaFunction(function(t) got = t end)");
  // An empty name asks for a generated one, and zero width and height take the whole screen, 8 x 6
  // here.
  ScreenUtil::Screenshots("", 0, 0, 0, 0);
  // Checked before any frame has run: the counter moves in the call itself, not when the file is
  // written.
  EXPECT_EQ(ScreenUtil::screenshotCount, 1);
  EXPECT_EQ(ScreenUtil::screenshotDir, Folder().string() + "/");
  RunUntilCompleted(1);
  ASSERT_EQ(Completed(), 1);
  // The last number is the counter before this capture raised it, so the first file ends in 0.
  const std::string name = "Screenshot_2026_12_28_3_4_5_0.png";
  auto png = Png(name);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 8);
  EXPECT_EQ(png->height, 6);
  for (int r = 0; r < 6; ++r)
    for (int x = 0; x < 8; ++x) {
      // Four bytes a pixel: column 3 of row 2 starts at (2 * 8 + 3) * 4 = 76 and should hold 3, 2,
      // 200, 255. The alpha is not in the source pixels.
      const uint8_t* p = png->rgba.data() + (r * 8 + x) * 4;
      ASSERT_EQ(std::vector<uint8_t>(p, p + 4),
                (std::vector<uint8_t>{uint8_t(x), uint8_t(r), 200, 255}))
          << x << "," << r;
    }
  EXPECT_EQ(lua_.Eval("got ~= nil"), "true");
  EXPECT_EQ(lua_.Eval("got.name"), name);
  ASSERT_EQ(activity_->CountOf(kScan), 1);
  EXPECT_EQ(std::get<std::vector<std::string>>(activity_->calls().back().args.at(0)),
            std::vector<std::string>{(Folder() / name).string()});
}

TEST_F(ScreenUtilTest, NamesTakeTheCounterAndARectangleIsCutFromTheBottomLeft) {
  ScreenUtil::Screenshots("", 0, 0, 0, 0);
  ScreenUtil::Screenshots("", 0, 0, 0, 0);
  // Left 2, bottom 1, width 3, height 2. A capture with its own name raises the counter as well,
  // hence 3 below.
  ScreenUtil::Screenshots("hero", 2, 1, 3, 2);
  EXPECT_EQ(ScreenUtil::screenshotCount, 3);
  RunUntilCompleted(3);
  EXPECT_TRUE(fs::exists(Folder() / "Screenshot_2026_12_28_3_4_5_0.png"));
  EXPECT_TRUE(fs::exists(Folder() / "Screenshot_2026_12_28_3_4_5_1.png"));
  auto hero = Png("hero.png");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->width, 3);
  EXPECT_EQ(hero->height, 2);
  // Rows 1 and 2 from the bottom are rows 4 and 3 from the top; the PNG's first row is row 3.
  EXPECT_EQ(hero->rgba[0], 2);
  EXPECT_EQ(hero->rgba[1], 3);
  // Green of the last pixel: row 1, column 2 of an image 3 wide is pixel 5, so byte 21, and it
  // holds screen row 4.
  EXPECT_EQ(hero->rgba[(1 * 3 + 2) * 4 + 1], 4);
}

TEST_F(ScreenUtilTest, ScanAndWriteFailuresAndAMissingCallback) {
  // The last three fields are expected counts; the number written is also the number of
  // completions expected.
  struct Case {
    const char* what;
    bool callback;
    bool fail_scan;
    bool fail_write;
    int written, scans, callbacks;
  };
  // A failed scan is logged but the capture still completes and calls Lua. A failed write stops
  // everything after it: no scan, no callback, no completion.
  for (const Case c : {Case{"no callback", false, false, false, 1, 1, 0},
                       Case{"failing scan", true, true, false, 1, 1, 1},
                       Case{"failing write", true, false, true, 0, 0, 0}}) {
    SCOPED_TRACE(c.what);
    // Restarts the fixture for each case, which clears the counters and recorded calls. The Lua
    // state and the directory are members and stay, so the script sets its count to 0 again and
    // each case writes a file of its own name.
    TearDown();
    SetUp();
    lua_.Run("calls = 0");
    if (c.callback)
      lua_.Run("ScreenUtil.SetOnCompleteLuaFunction(function() calls = calls + 1 end)");
    if (c.fail_scan) activity_->Fail(kScan, "no media scanner");
    // Built in every case but without effect until installed. It lives only for this pass of the
    // loop, so it is uninstalled below before it goes out of scope.
    host::FailingFiles failing(host::FileOp::kWrite, 1, host::FailingFiles::Effect::kFail);
    if (c.fail_write) host::Files::Install(&failing);
    ScreenUtil::Screenshots(c.what, 0, 0, 4, 4);
    // A failed write never completes, so waiting for it would use up the whole time limit; a fixed
    // 20 frames are run instead.
    if (c.fail_write) {
      for (int i = 0; i < 20; ++i) host::Host::Frame(0.033);
    } else {
      RunUntilCompleted(1);
    }
    host::Files::Install(nullptr);
    EXPECT_EQ(fs::exists(Folder() / (std::string(c.what) + ".png")) ? 1 : 0, c.written);
    EXPECT_EQ(activity_->CountOf(kScan), c.scans);
    EXPECT_EQ(lua_.Eval("calls"), std::to_string(c.callbacks));
    EXPECT_EQ(Completed(), c.written);
    EXPECT_EQ(scan_errors_, c.fail_scan ? 1 : 0);
  }
}

TEST_F(ScreenUtilTest, NamesThatLeaveTheFolderAreRefused) {
  // Parent folders, both kinds of slash and an embedded NUL. The last needs its explicit length,
  // or it would be the acceptable name "a".
  for (const std::string& bad :
       std::vector<std::string>{"../x", "a/b", "a\\b", "..", std::string("a\0b", 3)}) {
    SCOPED_TRACE(bad);
    ScreenUtil::Screenshots(bad, 0, 0, 0, 0);
  }
  // Gives a capture that was wrongly accepted time to leave a file or a scan.
  for (int i = 0; i < 10; ++i) host::Host::Frame(0.033);
  // A refused name does not use up a number.
  EXPECT_EQ(ScreenUtil::screenshotCount, 0);
  // The folder may have been created, but nothing may be in it.
  EXPECT_FALSE(fs::exists(Folder()) && !fs::is_empty(Folder()));
  EXPECT_EQ(activity_->CountOf(kScan), 0);
}

// On a phone the persistent path is below "Android" of the external storage.
TEST_F(ScreenUtilTest, TheFolderIsBelowTheStorageRoot) {
  // The path is cut before "Android", which leaves the sdcard folder as the root.
  host::AppPaths::Set({.persistent_data_path = dir_.str() + "/sdcard/Android/data/orv/files"});
  EXPECT_EQ(ScreenUtil::ScreenshotFolder(), dir_.str() + "/sdcard/DCIM/Screenshots/");
  // Without an "Android" part the persistent path itself is the root, as in the other tests here.
  host::AppPaths::SetUnder(dir_.str());
  EXPECT_EQ(ScreenUtil::ScreenshotFolder(), dir_.str() + "/persistent/DCIM/Screenshots/");
}

}  // namespace
}  // namespace orv
