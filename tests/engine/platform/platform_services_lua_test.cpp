/*
 * Checks that Lua scripts can reach the platform services through their bindings. The fixture
 * binds the host's base types and then the three service groups into a fresh Lua state, with a
 * scripted activity standing in for the host. The test writes from Lua and reads back in C++, or
 * the reverse, so both directions of the bindings are covered. The service state is static and
 * outlives a test, so it is reset before and after.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/phone_services.h"
#include "engine/platform/platform_msg_handler.h"
#include "engine/platform/stat_helper.h"
#include "host/activity/scripted_activity.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/math/math_lua.h"
#include "tests/support/lua_test_state.h"

namespace orv {
// Declared by hand in the same namespace as their definitions; a differing name or signature would
// show up only when linking.
void BindStatHelper(host::lua::Binder& b);
void BindPlatformMsgHandler(host::lua::Binder& b);
void BindPhoneServices(host::lua::Binder& b);

namespace {

class PlatformServicesLua : public ::testing::Test {
 protected:
  void SetUp() override {
    StatHelper::ResetForTest();
    PlatformMsgHandler::ResetForTest();
    SoundRecorder::m_record_finish_handler = {};
    activity_ = std::make_shared<host::ScriptedActivity>();
    host::Activity::Install(activity_);
    host::lua::Binder b(state_.L());
    host::BindObject(b);
    host::BindComponent(b);
    host::BindMathValues(b);
    BindStatHelper(b);
    BindPlatformMsgHandler(b);
    BindPhoneServices(b);
  }
  void TearDown() override {
    host::Activity::Install(nullptr);
    StatHelper::ResetForTest();
    PlatformMsgHandler::ResetForTest();
    // The test stores a Lua function here. The Lua state is destroyed with the fixture, after
    // TearDown, so the static handler has to let go of it first.
    SoundRecorder::m_record_finish_handler = {};
  }
  std::shared_ptr<host::ScriptedActivity> activity_;
  test::LuaTestState state_;
};

TEST_F(PlatformServicesLua, SwitchesFieldsAndServicesAreReachable) {
  // The pieces join into one chunk, and the space ending each piece keeps statements apart. The
  // queued message is copied to a global before the list is emptied; Lua counts from 1, so index 1
  // is the first entry.
  state_.Run(
      "local s = StatHelper.Instance() "
      "s:SetHideSceneEffect(true) s:SetHideMainRoleEffect(true) s.showDebugUI = true "
      "StatHelper.mErrorPrint = true StatHelper.m_upload_lua_error = false "
      "StatHelper.m_force_destroy = true "
      "StatHelper.AlertWindow('lua', 'from lua', true) "
      "queued = StatHelper.mErrorList[1] "
      "StatHelper.mErrorList = {}");
  auto& s = StatHelper::Instance();
  EXPECT_TRUE(s.GetHideSceneEffect());
  EXPECT_TRUE(s.GetHideMainRoleEffect());
  // Never set by the script, so it shows that the two neighbouring setters do not touch this
  // switch.
  EXPECT_FALSE(s.GetHideOtherRoleEffect());
  EXPECT_TRUE(s.showDebugUI);
  EXPECT_TRUE(StatHelper::GetForceDestroy());
  EXPECT_EQ(state_.Eval("queued"), "from lua");
  EXPECT_TRUE(StatHelper::ErrorList().empty());

  activity_->Answer("Jpush_GetRegistationID", std::string());
  activity_->Answer("scheduleNotification", host::ActivityValue{});
  EXPECT_EQ(state_.Eval("Singleton_JPushHelper.GetInstance():GetJpushRegistationID()"),
            "Not Found");
  state_.Run("NoticePush.New():scheduleNotification(3, 10, 'title', 'body', 60)");
  ASSERT_EQ(activity_->CountOf("scheduleNotification"), 1);
  EXPECT_EQ(activity_->calls().back().args.size(), 5u);
  EXPECT_EQ(state_.Eval("Singleton_LocationService.GetInstance():isLocatingDenied()"), "false");
  state_.Run("function done() end SoundRecorder.m_record_finish_handler = done");
  // Only checks that the handler now holds something callable; the Lua function is not run.
  EXPECT_TRUE(SoundRecorder::m_record_finish_handler);
  EXPECT_EQ(state_.Eval("type(PlatformMsgHandler.WebLog)"), "function");
  EXPECT_EQ(state_.Eval("PlatformMsgHandler.is_upload_last_log"), "false");
}

}  // namespace
}  // namespace orv
