/*
 * Checks the device and asset helpers, which answer either by calling a host activity method or by
 * reading files through the native library libZenAssets. The host side is scripted for each test,
 * so unit conversions, forwarded arguments and errors can be compared exactly. The asset tests
 * work in a temporary directory and set the application paths before any read. Hidden entry points
 * simulate a library that lacks a symbol.
 */
#include "engine/platform/plinth3d_helper.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/x_device.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "host/native/entry_points.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

class Plinth3DHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    activity_ = std::make_shared<host::ScriptedActivity>();
    host::Activity::Install(activity_);
  }
  void TearDown() override { host::Activity::Install(nullptr); }
  std::shared_ptr<host::ScriptedActivity> activity_;
};

TEST_F(Plinth3DHelperTest, MemoryQueriesConvertBytesToMiB) {
  activity_->Answer("getVailMemory", int64_t{1048576});
  // Three MiB and a half: 3670016 / 1048576 = 3.5. An integer division would give 3 and fail.
  activity_->Answer("getNativeHeapAllocateSize", int64_t{3 * 1048576 + 524288});
  EXPECT_FLOAT_EQ(Plinth3DHelper::memory_vail(), 1.0f);
  EXPECT_FLOAT_EQ(Plinth3DHelper::getNativeHeapAllocateSize(), 3.5f);
  // Asked anew on every read.
  activity_->Answer("getVailMemory", int64_t{2 * 1048576});
  EXPECT_FLOAT_EQ(Plinth3DHelper::memory_vail(), 2.0f);
  // Two reads made two host calls, so no value is kept between them.
  EXPECT_EQ(activity_->CountOf("getVailMemory"), 2);
}

TEST_F(Plinth3DHelperTest, QueriesCallTheHostMethodsOfTheSameName) {
  activity_->Answer("getNumberOfCPUCores", int32_t{8});
  activity_->Answer("getCPUMaxFreqKHz", int32_t{2400000});
  // Larger than 32 bits can hold, so a narrowing on the way back would change the number.
  activity_->Answer("getSDCardAvailaleSize", int64_t{5'000'000'000});
  activity_->Answer("checkSDCardUsable", true);
  activity_->Answer("isWifiConnected", false);
  activity_->Answer("is4GConnected", true);
  activity_->Answer("popUpdateAlertView", host::ActivityValue{});
  EXPECT_EQ(Plinth3DHelper::getNumberOfCPUCores(), 8);
  EXPECT_EQ(Plinth3DHelper::getCPUMaxFreqKHz(), 2400000);
  EXPECT_EQ(Plinth3DHelper::getSDCardAvailaleSize(), 5'000'000'000);
  EXPECT_TRUE(Plinth3DHelper::checkSDCardUsable());
  EXPECT_FALSE(Plinth3DHelper::isWifiConnected());
  EXPECT_TRUE(Plinth3DHelper::is4GConnected());
  Plinth3DHelper::popUpdateAlertView("t", "m", "ok", "cancel", "http://u");
  const auto& last = activity_->calls().back();
  EXPECT_EQ(last.method, "popUpdateAlertView");
  ASSERT_EQ(last.args.size(), 5u);
  EXPECT_EQ(std::get<std::string>(last.args[4]), "http://u");
  // Host failures surface to the caller.
  EXPECT_THROW(Plinth3DHelper::is2GConnected(), host::ActivityError);
}

TEST_F(Plinth3DHelperTest, ReadBytesFromAssets) {
  test::TempDir dir;
  host::AppPaths::SetUnder(dir.str());
  Util::Initpath();
  dir.Write("streaming/platform/platform.lua", "x=1");
  dir.Write("streaming/platform/empty.lua", "");
  std::vector<std::string> lines;
  int id = QLog::AddObserver([&](int, std::string_view t) { lines.emplace_back(t); });
  // A file that is absent gives an empty optional and one log line, not an exception.
  EXPECT_FALSE(Plinth3DHelper::readBytesFromAssets("platform/none.lua"));
  auto bytes = Plinth3DHelper::readBytesFromAssets("platform/platform.lua");
  auto empty = Plinth3DHelper::readBytesFromAssets("platform/empty.lua");
  // The path climbs out of the streaming folder and is refused in the same way as a missing file.
  EXPECT_FALSE(Plinth3DHelper::readBytesFromAssets("../persistent/x"));
  // A NUL would cut the path short on its way to the library.
  const std::string with_nul("platform/platform.lua\0x", 23);
  EXPECT_FALSE(Plinth3DHelper::readBytesFromAssets(with_nul));
  // The observer refers to the local vector, and a failing ASSERT leaves the test at once, so it
  // is removed before the first one.
  QLog::RemoveObserver(id);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "x=1");
  // An empty file is a success with zero bytes, which callers can tell apart from a failed read.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // Only the three failed reads log, in call order, each with its whole path, including the part
  // after the NUL.
  EXPECT_EQ(lines, (std::vector<std::string>{"[Plinth3DHelper] LoadSpriteError: platform/none.lua",
                                             "[Plinth3DHelper] LoadSpriteError: ../persistent/x",
                                             "[Plinth3DHelper] LoadSpriteError: " + with_nul}));
}

TEST_F(Plinth3DHelperTest, AMissingEntryPointFailsNamingIt) {
  test::TempDir dir;
  host::AppPaths::SetUnder(dir.str());
  Util::Initpath();
  dir.Write("streaming/a.txt", "a");
  // The release function is needed as much as the load function: with either one hidden, the read
  // fails and names the one that is absent.
  for (const char* symbol : {"LoadAssetsBytes", "ReleaseBytes"}) {
    SCOPED_TRACE(symbol);
    // The second round starts after a successful read, so hiding has to work on entry points that
    // were already bound.
    host::native::HideEntryPoint("libZenAssets", symbol);
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared.
    try {
      Plinth3DHelper::readBytesFromAssets("a.txt");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("libZenAssets has no entry point ") + symbol);
    }
    // Bound again on the next use once the library has it.
    host::native::ShowAllEntryPoints();
    EXPECT_TRUE(Plinth3DHelper::readBytesFromAssets("a.txt"));
  }
}

TEST_F(Plinth3DHelperTest, PlatformSdkAndDevice) {
  // The answer is built from the argument, so "msg1" proves that the number reached the host.
  activity_->Answer("getStaticMsg", [](const host::ActivityArgs& a) -> host::ActivityValue {
    return "msg" + std::to_string(std::get<int32_t>(a.at(0)));
  });
  activity_->Answer("CallPlatformFunc", [](const host::ActivityArgs& a) -> host::ActivityValue {
    // The channel id is returned only for the arguments 3, empty text and 0; other values give "?"
    // and fail the test below.
    return std::get<int32_t>(a.at(0)) == 3 && std::get<std::string>(a.at(1)).empty() &&
                   std::get<int32_t>(a.at(2)) == 0
               ? std::string("chan-9")
               : std::string("?");
  });
  EXPECT_EQ(PlatformSDK::Instance().getStaticMsg(1), "msg1");
  EXPECT_EQ(XDevice::Instance().getChannelId(), "chan-9");
  EXPECT_TRUE(PlatformSDK::Instance().GetPlatForm());
}

}  // namespace
}  // namespace orv
