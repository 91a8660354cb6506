#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/client_info.h"
#include "engine/foundation/util.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/x_device.h"
#include "engine/resources/res_service.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "host/lua/binder.h"
#include "host/lua/stack_guard.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {
void BindXDevice(host::lua::Binder& b);
void BindSingletonXDevice(host::lua::Binder& b);
void BindPlatformSDK(host::lua::Binder& b);
void BindSingletonPlatformSDK(host::lua::Binder& b);

namespace {

class DeviceLua : public ::testing::Test {
 protected:
  void SetUp() override {
    XDevice::DestroyInstance();
    PlatformSDK::DestroyInstance();
    // The resource level lives in the resource store's info database.
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    ResService::Instance().Reset();
    activity_ = std::make_shared<host::ScriptedActivity>();
    host::Activity::Install(activity_);
    host::lua::Binder b(state_.L());
    BindXDevice(b);
    BindSingletonXDevice(b);
    BindPlatformSDK(b);
    BindSingletonPlatformSDK(b);
  }
  void TearDown() override {
    host::Activity::Install(nullptr);
    XDevice::DestroyInstance();
    PlatformSDK::DestroyInstance();
    ResService::DestroyInstance();
  }
  test::TempDir dir_;
  std::shared_ptr<host::ScriptedActivity> activity_;
  test::LuaTestState state_;
};

TEST_F(DeviceLua, HoldersAnswerTheOneInstance) {
  host::lua::StackGuard guard(state_.L());
  EXPECT_EQ(state_.Eval("Singleton_XDevice.GetInstance(0)"), "nil");  // never creates
  EXPECT_EQ(state_.Eval("Singleton_XDevice.GetInstance() == Singleton_XDevice.Instance"), "true");
  EXPECT_EQ(state_.Eval("Singleton_XDevice.GetInstance(0) == Singleton_XDevice.Instance"), "true");
  EXPECT_EQ(state_.Eval("Singleton_XDevice.GetInstance(1)"), "nil");
  EXPECT_EQ(state_.Eval("Singleton_XDevice.New() ~= nil"), "true");
  std::string error;
  ASSERT_TRUE(state_.DoBuffer("Singleton_XDevice.DestroyInstance()", "=test", &error)) << error;
  EXPECT_EQ(XDevice::GetInstance(0), nullptr);
  EXPECT_FALSE(state_.DoBuffer("Singleton_XDevice.GetInstance(1, 2)", "=test", &error));
  EXPECT_EQ(state_.Eval("Singleton_PlatformSDK.Instance:GetPlatForm()"), "true");
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(DeviceLua, DeviceCallsReachTheActivity) {
  host::lua::StackGuard guard(state_.L());
  activity_->Answer("CallPlatformFunc", host::ActivityValue(std::string("chan-9")));
  activity_->Answer("getStaticMsg", host::ActivityValue(std::string("app-2")));
  activity_->Answer("isWifiConnected", host::ActivityValue(true));
  ClientInfo::SetResLevel(0);
  struct Case {
    std::string expr, want;
  };
  const Case cases[] = {
      {"XDevice.getTargetPlatform()", "3"},
      {"Singleton_XDevice.Instance:getChannelId()", "chan-9"},
      {"Singleton_XDevice.Instance:isWifiConnected()", "true"},
      {"Singleton_XDevice.Instance:GetPlatForm()", "android"},
      {"Singleton_PlatformSDK.Instance:getStaticMsg(2)", "app-2"},
      {"(function() local d = Singleton_XDevice.Instance d:SetResLevel(40) "
       "return d:GetResLevel() end)()",
       "40"},
      {"(function() local d = Singleton_XDevice.Instance d.NeedTolvaneLog = true "
       "return d.NeedTolvaneLog end)()",
       "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(state_.Eval(c.expr), c.want);
  }
  EXPECT_EQ(ClientInfo::ResLevel(), 40);
  ClientInfo::SetResLevel(0);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(DeviceLua, AFailingHostCallIsALuaError) {
  host::lua::StackGuard guard(state_.L());
  activity_->Fail("getStaticMsg", "no SDK");
  std::string error;
  EXPECT_FALSE(state_.DoBuffer("Singleton_PlatformSDK.Instance:getStaticMsg(1)", "=test", &error));
  EXPECT_NE(error.find("PlatformSDK.getStaticMsg"), std::string::npos) << error;
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv
