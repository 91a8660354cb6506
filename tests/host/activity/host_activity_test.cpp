/*
 * Checks the static Activity calls with nothing installed, with the desktop activity and with a
 * scripted one. A call goes to the object that Install last set, and the typed forms convert its
 * answer or throw ActivityError. That object is shared by the process, so the fixture removes it
 * after each test. Messages take a separate route: they wait in the activity's own queue until
 * someone drains it.
 */
#include "host/activity/host_activity.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/activity/desktop_activity.h"
#include "host/activity/scripted_activity.h"
#include "host/system/process_memory.h"

namespace orv::host {
namespace {

class ActivityTest : public ::testing::Test {
 protected:
  void TearDown() override { Activity::Install(nullptr); }
};

TEST_F(ActivityTest, NoActivityFailsEveryCall) {
  Activity::Install(nullptr);
  EXPECT_THROW(Activity::CallInt("getDPI"), ActivityError);
  EXPECT_THROW(Activity::CallVoid("openLink", {std::string("x")}), ActivityError);
  EXPECT_THROW(Activity::CallStatic("Sdk", "init"), ActivityError);
}

// The method name of a log line "[DesktopActivity] name(args) -> answer".
std::string MethodOf(const std::string& line) {
  // In "[DesktopActivity] getStaticMsg(1)" the "] " is at 16 and the parenthesis at 30, so the
  // name starts at 18 and has 30 - 16 - 2 = 12 characters.
  const auto open = line.find("] ");
  const auto paren = line.find('(', open);
  // A line of another shape comes back whole in angle brackets, so the failed comparison shows
  // what was logged.
  if (open == std::string::npos || paren == std::string::npos) return "<" + line + ">";
  return line.substr(open + 2, paren - open - 2);
}

// The desktop stand-in computes what the phone would measure: the cores of this machine, the heap
// of this process, the free space of its disk; the clipboard keeps what was copied; the calls a
// phone answers later post their message; and each call logs one line naming it and its answer.
TEST_F(ActivityTest, DesktopComputesWhatItStandsForAndLogsEachCall) {
  std::vector<std::string> lines;
  auto desktop =
      std::make_shared<DesktopActivity>([&](std::string_view l) { lines.emplace_back(l); });
  Activity::Install(desktop);
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown, and the activity is then expected
  // to report 1.
  EXPECT_EQ(Activity::CallInt("getNumberOfCPUCores"), static_cast<int32_t>(cores ? cores : 1));
  // Fixed figures make the three heap answers exact: 200 used is the allocated size, 100 unused
  // the free size and 300 reserved the total.
  ProcessMemory::SetHeap({.reserved = 300, .used = 200, .unused = 100});
  EXPECT_EQ(Activity::CallLong("getNativeHeapAllocateSize"), 200);
  EXPECT_EQ(Activity::CallLong("getNativeHeapFreeSize"), 100);
  EXPECT_EQ(Activity::CallLong("getNativeHeapSize"), 300);
  ProcessMemory::Reset();
  // After the reset the figure is no longer the fixed 200, so only its sign can be checked.
  EXPECT_GT(Activity::CallLong("getNativeHeapAllocateSize"), 0);

  struct statvfs before {};
  ASSERT_EQ(::statvfs("/", &before), 0);
  const int64_t free_disk = Activity::CallLong("getSDCardAvailaleSize");
  // Blocks available to ordinary users times the fragment size gives the free space in bytes.
  const int64_t expect_disk = static_cast<int64_t>(before.f_bavail) * before.f_frsize;
  // Other programs may write to the disk between the two readings, hence the margin of 2e9 bytes.
  // On a nearly full disk that margin would accept 0, so the next check rules it out.
  EXPECT_NEAR(static_cast<double>(free_disk), static_cast<double>(expect_disk), 2e9);
  EXPECT_GT(free_disk, 0);

  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{1}}), "desktop");
  // An index without a text gives an empty string and no error.
  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{9}}), "");
  Activity::CallVoid("copyToClipBoard", {std::string("hello")});
  EXPECT_EQ(Activity::CallString("getTextFormClipBoard"), "hello");
  Activity::CallVoid("copyToClipBoard", {std::string("again")});
  EXPECT_EQ(Activity::CallString("getTextFormClipBoard"), "again");

  Activity::CallVoid("OpenLogin");
  Activity::CallVoid("stopRecord");
  std::vector<std::string> posted;
  desktop->DrainMessages([&](const ActivityMessage& m) {
    posted.push_back(m.target + "." + m.method + ":" + m.argument);
  });
  EXPECT_EQ(posted, (std::vector<std::string>{"GameMain.LoginResult:desktop",
                                              "GameMain.SoundRecorderHelper_OnRecordFinish:error@0"}));

  std::vector<std::string> methods;
  for (const auto& l : lines) methods.push_back(MethodOf(l));
  // Fourteen calls give fourteen names in call order. The statvfs reading, the heap changes and
  // the drain add no lines, and a new Activity call above needs its name added here.
  EXPECT_EQ(methods, (std::vector<std::string>{
                         "getNumberOfCPUCores", "getNativeHeapAllocateSize", "getNativeHeapFreeSize",
                         "getNativeHeapSize", "getNativeHeapAllocateSize", "getSDCardAvailaleSize",
                         "getStaticMsg", "getStaticMsg", "copyToClipBoard", "getTextFormClipBoard",
                         "copyToClipBoard", "getTextFormClipBoard", "OpenLogin", "stopRecord"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[DesktopActivity] getStaticMsg(1) -> \"desktop\""),
            lines.end());
  // A method without a default answers none: a typed call on it fails like a missing method.
  EXPECT_THROW(Activity::CallInt("noSuchMethod"), ActivityError);
}

TEST_F(ActivityTest, ScriptedAnswersRecordsAndFails) {
  auto a = std::make_shared<ScriptedActivity>();
  a->Answer("getDPI", int32_t{320});
  // A function as the answer is run for each call and can choose by argument: 1 gives "ch" and 2
  // gives "app".
  a->Answer("getStaticMsg", [](const ActivityArgs& args) -> ActivityValue {
    return std::get<int32_t>(args.at(0)) == 1 ? std::string("ch") : std::string("app");
  });
  a->Fail("getOsType", "boom");
  // A static call is scripted under the class and method names joined by a dot.
  a->Answer("Bugly.init", true);
  Activity::Install(a);

  EXPECT_EQ(Activity::CallInt("getDPI"), 320);
  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{1}}), "ch");
  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{2}}), "app");
  EXPECT_THROW(Activity::CallString("getOsType"), ActivityError);
  // A method that was never scripted throws, so a forgotten answer cannot pass for an empty one.
  EXPECT_THROW(Activity::CallString("neverScripted"), ActivityError);
  EXPECT_EQ(std::get<bool>(Activity::CallStatic("Bugly", "init")), true);
  // Wrong result type is a failure, not a silent conversion.
  EXPECT_THROW(Activity::CallString("getDPI"), ActivityError);
  EXPECT_EQ(a->CountOf("getStaticMsg"), 2);
  // Calls that threw are recorded too: getDPI twice, getStaticMsg twice, then getOsType,
  // neverScripted and Bugly.init make 7.
  EXPECT_EQ(a->calls().size(), 7u);
}

TEST_F(ActivityTest, TypedCallsWidenNumbers) {
  auto a = std::make_shared<ScriptedActivity>();
  a->Answer("i", int32_t{7});
  a->Answer("f", 2.5f);
  Activity::Install(a);
  EXPECT_EQ(Activity::CallLong("i"), 7);
  EXPECT_DOUBLE_EQ(Activity::CallDouble("f"), 2.5);
  EXPECT_FLOAT_EQ(Activity::CallFloat("i"), 7.0f);
  // Conversion goes one way: the integer 7 may be read as a long or a float, but 2.5 is not cut
  // down to an integer.
  EXPECT_THROW(Activity::CallInt("f"), ActivityError);
}

TEST_F(ActivityTest, MessagesAreDrainedInOrderAndOnlyOnce) {
  // Not installed, because posting and draining work on the object itself.
  ScriptedActivity a;
  a.PostMessage("GameMain", "LoginResult", "ok");
  a.PostMessage("GameMain", "OnPause");
  std::vector<std::string> seen;
  a.DrainMessages([&](const ActivityMessage& m) {
    seen.push_back(m.method + ":" + m.argument);
    // Posted during delivery: waits for the next drain.
    if (m.method == "OnPause") a.PostMessage("GameMain", "OnResume");
  });
  // An argument left out of PostMessage arrives as an empty string, hence "OnPause:".
  EXPECT_EQ(seen, (std::vector<std::string>{"LoginResult:ok", "OnPause:"}));
  seen.clear();
  a.DrainMessages([&](const ActivityMessage& m) { seen.push_back(m.method); });
  EXPECT_EQ(seen, std::vector<std::string>{"OnResume"});
}

}  // namespace
}  // namespace orv::host
