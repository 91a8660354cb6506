#include "host/activity/host_activity.h"

#include <memory>
#include <string>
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

TEST_F(ActivityTest, DesktopAnswersItsDocumentedDefaultsAndLogsEachCall) {
  std::vector<std::string> lines;
  Activity::Install(
      std::make_shared<DesktopActivity>([&](std::string_view l) { lines.emplace_back(l); }));
  EXPECT_GE(Activity::CallInt("getNumberOfCPUCores"), 1);
  EXPECT_EQ(Activity::CallInt("getCPUMaxFreqKHz"), 2000000);
  // The heap figures are the C allocator's.
  ProcessMemory::SetHeap({.reserved = 300, .used = 200, .unused = 100});
  EXPECT_EQ(Activity::CallLong("getNativeHeapAllocateSize"), 200);
  ProcessMemory::Reset();
  EXPECT_TRUE(Activity::CallBool("isWifiConnected"));
  EXPECT_FALSE(Activity::CallBool("is4GConnected"));
  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{1}}), "desktop");
  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{2}}), "orv.desktop");
  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{9}}), "");
  EXPECT_EQ(Activity::CallString("CallPlatformFunc", {int32_t{3}, std::string(), int32_t{0}}),
            "desktop");
  EXPECT_FLOAT_EQ(Activity::CallFloat("getScreenWidth"), 1280.0f);
  Activity::CallVoid("copyToClipBoard", {std::string("hello")});
  EXPECT_EQ(Activity::CallString("getTextFormClipBoard"), "hello");
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[5], "[DesktopActivity] getStaticMsg(1) -> \"desktop\"");
  // A method without a default answers none: a typed call on it fails like a missing method.
  EXPECT_THROW(Activity::CallInt("noSuchMethod"), ActivityError);
}

TEST_F(ActivityTest, ScriptedAnswersRecordsAndFails) {
  auto a = std::make_shared<ScriptedActivity>();
  a->Answer("getDPI", int32_t{320});
  a->Answer("getStaticMsg", [](const ActivityArgs& args) -> ActivityValue {
    return std::get<int32_t>(args.at(0)) == 1 ? std::string("ch") : std::string("app");
  });
  a->Fail("getOsType", "boom");
  a->Answer("Bugly.init", true);
  Activity::Install(a);

  EXPECT_EQ(Activity::CallInt("getDPI"), 320);
  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{1}}), "ch");
  EXPECT_EQ(Activity::CallString("getStaticMsg", {int32_t{2}}), "app");
  EXPECT_THROW(Activity::CallString("getOsType"), ActivityError);
  EXPECT_THROW(Activity::CallString("neverScripted"), ActivityError);
  EXPECT_EQ(std::get<bool>(Activity::CallStatic("Bugly", "init")), true);
  // Wrong result type is a failure, not a silent conversion.
  EXPECT_THROW(Activity::CallString("getDPI"), ActivityError);
  EXPECT_EQ(a->CountOf("getStaticMsg"), 2);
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
  EXPECT_THROW(Activity::CallInt("f"), ActivityError);
}

TEST_F(ActivityTest, MessagesAreDrainedInOrderAndOnlyOnce) {
  ScriptedActivity a;
  a.PostMessage("GameMain", "LoginResult", "ok");
  a.PostMessage("GameMain", "OnPause");
  std::vector<std::string> seen;
  a.DrainMessages([&](const ActivityMessage& m) {
    seen.push_back(m.method + ":" + m.argument);
    // Posted during delivery: waits for the next drain.
    if (m.method == "OnPause") a.PostMessage("GameMain", "OnResume");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"LoginResult:ok", "OnPause:"}));
  seen.clear();
  a.DrainMessages([&](const ActivityMessage& m) { seen.push_back(m.method); });
  EXPECT_EQ(seen, std::vector<std::string>{"OnResume"});
}

}  // namespace
}  // namespace orv::host
