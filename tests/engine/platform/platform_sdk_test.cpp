/*
 * Checks the platform SDK wrapper against a scripted host activity: what it logs, what it passes
 * on to the host and which network address it picks. Each test scripts the host's answer or the
 * interface list, calls the singleton, then compares the captured log lines, the recorded host
 * calls or the returned address. The singleton, the log observers and the interface hook are
 * global, so the fixture restores them around each test.
 */
#include "engine/platform/platform_sdk.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/q_log.h"
#include "host/activity/scripted_activity.h"

namespace orv {
namespace {

class PlatformSDKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformSDK::DestroyInstance();
    activity_ = std::make_shared<host::ScriptedActivity>();
    host::Activity::Install(activity_);
    id_ = QLog::AddObserver([this](int, std::string_view t) { lines_.emplace_back(t); });
  }
  void TearDown() override {
    // The observer captures this fixture, so it has to go before the fixture is destroyed.
    QLog::RemoveObserver(id_);
    host::Activity::Install(nullptr);
    // A test may have installed a lambda that refers to its own local list, which is gone by now.
    PlatformSDK::EnumerateInterfaces = &PlatformSDK::SystemInterfaces;
    PlatformSDK::DestroyInstance();
  }
  std::shared_ptr<host::ScriptedActivity> activity_;
  int id_ = 0;
  std::vector<std::string> lines_;
};

TEST_F(PlatformSDKTest, ALoginWithoutCallbackIsOnlyLogged) {
  activity_->Answer("OpenLogin", host::ActivityValue{});
  PlatformSDK::Instance().OpenLogin({});
  PlatformSDK::Instance().nativeLoginCallback("token");
  EXPECT_EQ(lines_, (std::vector<std::string>{"set OpenLogin call_back --",
                                              "OpenLogin  Set call_back is null",
                                              "nativeLoginCallback  == null"}));
  EXPECT_EQ(activity_->CountOf("OpenLogin"), 1);
}

// The payment line used to carry the user's ids, names and the extra text into logs that are
// uploaded later; it keeps its layout with each free text shown only by its length.
TEST_F(PlatformSDKTest, ThePaymentLineShowsNoFreeText) {
  activity_->Answer("OpenPay", host::ActivityValue{});
  // The second name is three characters but nine bytes in UTF-8, and the log line expects 3, so
  // lengths count characters.
  PlatformSDK::Instance().OpenPay(101, 6, 600, 7, 8, 9, "uid-42", "玩家一", "S1", "gold", 1.5f,
                                  "hero", "order:77", "", "e2", "e3");
  ASSERT_EQ(lines_.size(), 1u);
  // The literal is split after \x8C because a hex escape takes in every hex digit that follows,
  // and the 1 of 1.5 would join it.
  EXPECT_EQ(lines_[0],
            "OpenPay ======= 101,6,600,7,8,9,<6 chars>,<3 chars>,<2 chars>,<4 chars>\xEF\xBC\x8C"
            "1.5,<4 chars>,<8 chars>,<0 chars>,<2 chars>,<2 chars>");
  const std::string log = lines_[0];
  for (const char* secret : {"uid-42", "玩家一", "hero", "order:77"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  // The host still gets every value.
  const auto& args = activity_->calls().back().args;
  ASSERT_EQ(args.size(), 16u);
  EXPECT_EQ(std::get<std::string>(args[6]), "uid-42");
  EXPECT_EQ(std::get<float>(args[10]), 1.5f);
}

TEST_F(PlatformSDKTest, TheAddressIsTheLastIPv4OfAnInterfaceThatIsUpAndNotLoopback) {
  using A = PlatformSDK::InterfaceAddress;
  std::vector<A> list = {
      {"lo", true, "127.0.0.1", true, true},      {"wlan0", true, "192.168.1.20", true, false},
      {"wlan0", false, "fe80::1", true, false},   {"rmnet0", true, "10.0.0.7", true, false},
      {"rmnet1", true, "10.9.9.9", false, false}, {"lo", true, "127.0.0.2", true, true},
  };
  // Captured by reference, so reassigning the list below changes what the next call sees.
  PlatformSDK::EnumerateInterfaces = [&list] { return list; };
  EXPECT_EQ(PlatformSDK::Instance().GetUserIPAddress(), "10.0.0.7");
  list = {{"lo", true, "127.0.0.1", true, true}, {"wlan0", false, "fe80::1", true, false}};
  EXPECT_EQ(PlatformSDK::Instance().GetUserIPAddress(), "");
  PlatformSDK::EnumerateInterfaces = []() -> std::vector<A> {
    throw std::runtime_error("getifaddrs failed: no memory");
  };
  EXPECT_THROW(PlatformSDK::Instance().GetUserIPAddress(), std::runtime_error);
  // The machine's own list: never a loopback address.
  PlatformSDK::EnumerateInterfaces = &PlatformSDK::SystemInterfaces;
  // With position 0, rfind only tests for a prefix; an empty address passes too, as on a machine
  // without a network.
  EXPECT_EQ(PlatformSDK::Instance().GetUserIPAddress().rfind("127.", 0), std::string::npos);
}

}  // namespace
}  // namespace orv
