/*
 * Calls the Lua bindings of XDevice, PlatformSDK, Plinth3DHelper and HardWareQuality and checks
 * what reaches the host and what comes back. The fixture binds them into a fresh Lua state and
 * installs a scripted activity, which returns prepared answers and keeps a journal of calls. Tests
 * evaluate Lua expressions as text and compare them with the journal or with the C++ state. A
 * stack guard in each test checks that the Lua stack ends at the height where it began. The
 * singletons, the activity and the resource store are shared by the process, so SetUp and TearDown
 * renew or remove them.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/client_info.h"
#include "engine/foundation/util.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/x_device.h"
#include "engine/resources/res_service.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "host/lua/binder.h"
#include "host/lua/stack_guard.h"
#include "host/math/math_lua.h"
#include "host/screen/handheld.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {
// These signatures have to match the definitions of the binding functions, or the test does not
// link.
void BindXDevice(host::lua::Binder& b);
void BindSingletonXDevice(host::lua::Binder& b);
void BindPlatformSDK(host::lua::Binder& b);
void BindSingletonPlatformSDK(host::lua::Binder& b);
void BindPlinth3DHelper(host::lua::Binder& b);
void BindQualityLevelType(host::lua::Binder& b);
void BindHardWareQualityInfo(host::lua::Binder& b);
void BindHardWareQuality(host::lua::Binder& b);

namespace {

class DeviceLua : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops any instance left over, since the first test expects that none exists until Lua asks
    // for it.
    XDevice::DestroyInstance();
    PlatformSDK::DestroyInstance();
    // The resource level lives in the resource store's info database.
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    ResService::Instance().Reset();
    activity_ = std::make_shared<host::ScriptedActivity>();
    host::Activity::Install(activity_);
    // The binder is needed for registration alone; the bound tables stay in the Lua state after it
    // is gone.
    host::lua::Binder b(state_.L());
    BindXDevice(b);
    BindSingletonXDevice(b);
    BindPlatformSDK(b);
    BindSingletonPlatformSDK(b);
    BindPlinth3DHelper(b);
    BindQualityLevelType(b);
    BindHardWareQualityInfo(b);
    BindHardWareQuality(b);
    // The scripts also use value types, such as the Color.New passed to PlayMovie.
    host::BindMathValues(b);
  }
  void TearDown() override {
    host::Activity::Install(nullptr);
    XDevice::DestroyInstance();
    // PlatformSDK may still hold callbacks taken from Lua. It is destroyed here while `state_` is
    // alive, as the members go after TearDown.
    PlatformSDK::DestroyInstance();
    ResService::DestroyInstance();
    HardWareQuality::Reset();
    host::Handheld::Reset();
  }
  // The activity's journal since `from`: "method(arg, ...)" per call, joined by "; ".
  std::string Journal(size_t from) const {
    std::string out;
    const auto& calls = activity_->calls();
    for (size_t i = from; i < calls.size(); ++i) {
      if (!out.empty()) out += "; ";
      out += calls[i].method + "(";
      for (size_t a = 0; a < calls[i].args.size(); ++a) {
        out += (a ? ", " : "") + host::ToText(calls[i].args[a]);
      }
      out += ")";
    }
    return out;
  }
  test::TempDir dir_;
  std::shared_ptr<host::ScriptedActivity> activity_;
  test::LuaTestState state_;
};

TEST_F(DeviceLua, HoldersAnswerTheOneInstance) {
  host::lua::StackGuard guard(state_.L());
  // The order matters: argument 0 only looks the instance up, so this has to come before the lines
  // below, which create it.
  EXPECT_EQ(state_.Eval("Singleton_XDevice.GetInstance(0)"), "nil");  // never creates
  EXPECT_EQ(state_.Eval("Singleton_XDevice.GetInstance() == Singleton_XDevice.Instance"), "true");
  EXPECT_EQ(state_.Eval("Singleton_XDevice.GetInstance(0) == Singleton_XDevice.Instance"), "true");
  // With an instance in place, 0 returns it while 1 still answers nil.
  EXPECT_EQ(state_.Eval("Singleton_XDevice.GetInstance(1)"), "nil");
  EXPECT_EQ(state_.Eval("Singleton_XDevice.New() ~= nil"), "true");
  std::string error;
  ASSERT_TRUE(state_.DoBuffer("Singleton_XDevice.DestroyInstance()", "=test", &error)) << error;
  // Looking up with 0 shows that the instance is gone without making a new one.
  EXPECT_EQ(XDevice::GetInstance(0), nullptr);
  // Two arguments are refused with a Lua error instead of the second being dropped.
  EXPECT_FALSE(state_.DoBuffer("Singleton_XDevice.GetInstance(1, 2)", "=test", &error));
  EXPECT_EQ(state_.Eval("Singleton_PlatformSDK.Instance:GetPlatForm()"), "true");
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(DeviceLua, DeviceCallsReachTheActivity) {
  host::lua::StackGuard guard(state_.L());
  // The channel id has no host method of its own: getChannelId goes through the general
  // CallPlatformFunc, so that is the answer to prepare.
  activity_->Answer("CallPlatformFunc", host::ActivityValue(std::string("chan-9")));
  activity_->Answer("getStaticMsg", host::ActivityValue(std::string("app-2")));
  activity_->Answer("isWifiConnected", host::ActivityValue(true));
  // Starts from 0 so that the 40 read at the end can only come from the script. The level is put
  // back afterwards because it is kept outside the Lua state.
  ClientInfo::SetResLevel(0);
  struct Case {
    std::string expr, want;
  };
  // An expression that needs statements is wrapped in a function called on the spot, because Eval
  // takes one expression. It sets a value and reads it back through the same instance.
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
  // The scripted failure must come back as a Lua error that names the bound class and method, not
  // as a C++ exception leaving the Lua call.
  activity_->Fail("getStaticMsg", "no SDK");
  std::string error;
  EXPECT_FALSE(state_.DoBuffer("Singleton_PlatformSDK.Instance:getStaticMsg(1)", "=test", &error));
  EXPECT_NE(error.find("PlatformSDK.getStaticMsg"), std::string::npos) << error;
  // A method the host does not have: the error names it.
  EXPECT_FALSE(state_.DoBuffer("Singleton_XDevice.Instance:GetBatteryLevel()", "=test", &error));
  EXPECT_NE(error.find("GetBatteryLevel"), std::string::npos) << error;
  // The failed calls must not leave anything on the stack either.
  EXPECT_EQ(guard.Delta(), 0);
}

// Every bound host call from Lua: the journal shows the host method, the arguments in order with
// their types, and the answer as Lua sees it.
TEST_F(DeviceLua, EveryBoundOperationReachesItsHostMethod) {
  host::lua::StackGuard guard(state_.L());
  using V = host::ActivityValue;
  // The alternative chosen for each answer matters, because the binding expects a certain type:
  // int32_t for the core count, int64_t for sizes, float for screen measures. The SD card size of
  // 5000000000 does not fit in 32 bits, so a narrowing on the way to Lua would show.
  const std::pair<const char*, V> answers[] = {
      {"getNumberOfCPUCores", int32_t{8}},
      {"getCPUMaxFreqKHz", int32_t{2048000}},
      {"getNativeHeapAllocateSize", int64_t{1048576}},
      {"getNativeHeapFreeSize", int64_t{2097152}},
      {"getNativeHeapSize", int64_t{3145728}},
      {"getVailMemory", int64_t{1048576}},
      {"getSdcardRootPath", std::string("/sdcard")},
      {"getSDCardAvailaleSize", int64_t{5000000000}},
      {"checkSDCardUsable", true},
      {"isWifiConnected", true},
      {"is2GConnected", false},
      {"is3GConnected", false},
      {"is4GConnected", true},
      {"getScreenWidth", 1280.0f},
      {"getScreenHeight", 720.0f},
      {"getScreenMetricsWidth", 1080.0f},
      {"getScreenMetricsHeight", 2340.0f},
      {"getScreenInches", 5.3f},
      {"getDPI", int32_t{401}},
      {"getMacAddress", std::string("aa:bb")},
      {"getSdkVersion", std::string("30")},
      {"getAndroidVersion", std::string("11")},
      {"getDeviceModel", std::string("host model")},
      {"getOsType", std::string("dev-1")},
      {"getSingleOsType", std::string("single-1")},
      {"IsFileExist", true},
      {"getPkgName", std::string("orv.game")},
      {"getManufacturer", std::string("maker")},
      {"getTextFormClipBoard", std::string("clip")},
      {"GetBatteryLevel", int32_t{77}},
      {"getStaticMsg", std::string("chan")},
      {"CallPlatformFunc", std::string("pf")},
  };
  for (const auto& [method, value] : answers) activity_->Answer(method, value);
  // These calls return nothing, but they still need an empty answer: to the scripted host a method
  // without one does not exist, and calling it is an error.
  for (const char* method :
       {"openLink", "showProgress", "closeProgress", "popUpdateAlertView", "copyToClipBoard",
        "openCrashReport", "Bugly_Init", "updatePhoto", "OpenLogin", "OpenYYBLogin", "OpenPay",
        "setUserInfo", "SendStatistic", "OpenUserPanel", "Logout", "SubmitTlogExtendsInfo"}) {
    activity_->Answer(method, V{});
  }
  // `lua` is the expression to evaluate, `journal` the host calls it must cause, and `result` its
  // value as text.
  struct Case {
    std::string lua;
    std::string journal;
    std::string result;
  };
  // Plinth3DHelper is called as a plain table with a dot, while the other two are instances and
  // take a colon, which passes the object as the first argument.
  const std::string H = "Plinth3DHelper.";
  const std::string D = "Singleton_XDevice.Instance:";
  const std::string P = "Singleton_PlatformSDK.Instance:";
  // Lua and host names can differ: getDeviceId calls getOsType. Heap and free memory sizes are
  // turned from bytes into units of 1048576, so 3145728 reads 3, but the SD card size stays in
  // bytes. Asking for one side of the screen size still queries both. The inches print as
  // 5.3000001907349 because the float 5.3 is widened to a double. getDeviceSystemInfo makes no
  // host call, hence its empty journal. The login callback is kept on this side and is not among
  // the host arguments. ShowLoadCircle picks showProgress or closeProgress by its flag.
  const Case cases[] = {
      {H + "getNumberOfCPUCores()", "getNumberOfCPUCores()", "8"},
      {H + "getCPUMaxFreqKHz()", "getCPUMaxFreqKHz()", "2048000"},
      {H + "getNativeHeapAllocateSize()", "getNativeHeapAllocateSize()", "1"},
      {H + "getNativeHeapFreeSize()", "getNativeHeapFreeSize()", "2"},
      {H + "getNativeHeapSize()", "getNativeHeapSize()", "3"},
      {H + "memory_vail", "getVailMemory()", "1"},
      {H + "getSdcardRootPath()", "getSdcardRootPath()", "/sdcard"},
      {H + "getSDCardAvailaleSize()", "getSDCardAvailaleSize()", "5000000000"},
      {H + "checkSDCardUsable()", "checkSDCardUsable()", "true"},
      {H + "isWifiConnected()", "isWifiConnected()", "true"},
      {H + "is2GConnected()", "is2GConnected()", "false"},
      {H + "is3GConnected()", "is3GConnected()", "false"},
      {H + "is4GConnected()", "is4GConnected()", "true"},
      {H + "jumpToLink('http://a')", "openLink(\"http://a\")", "nil"},
      {H + "getScreenSize().y", "getScreenWidth(); getScreenHeight()", "720"},
      {H + "getScreenPhysicsSize().x", "getScreenMetricsWidth(); getScreenMetricsHeight()", "1080"},
      {H + "getScreenInches()", "getScreenInches()", "5.3000001907349"},
      {H + "getDPI()", "getDPI()", "401"},
      {H + "getMacAddress()", "getMacAddress()", "aa:bb"},
      {H + "getSdkVersion()", "getSdkVersion()", "30"},
      {H + "getAndroidVersion()", "getAndroidVersion()", "11"},
      {H + "getDeviceSystemInfo()", "", "android"},
      {H + "getDeviceModel()", "getDeviceModel()", "host model"},
      {H + "getDeviceId()", "getOsType()", "dev-1"},
      {H + "getSingleDeviceId()", "getSingleOsType()", "single-1"},
      {H + "IsFileExist('a/b')", "IsFileExist(\"a/b\")", "true"},
      {H + "getPackageName()", "getPkgName()", "orv.game"},
      {H + "showProgress('m')", "showProgress(\"m\")", "nil"},
      {H + "closeProgress()", "closeProgress()", "nil"},
      {H + "popUpdateAlertView('t', 'm', 'ok', 'no', 'u')",
       "popUpdateAlertView(\"t\", \"m\", \"ok\", \"no\", \"u\")", "nil"},
      {H + "getManufacturer()", "getManufacturer()", "maker"},
      {H + "copyToClipBoard('c')", "copyToClipBoard(\"c\")", "nil"},
      {H + "getTextFormClipBoard()", "getTextFormClipBoard()", "clip"},
      {H + "getBatteryLevel()", "GetBatteryLevel()", "77"},
      {H + "openCrashReport()", "openCrashReport()", "nil"},
      {H + "InitBugly('app')", "Bugly_Init(\"app\")", "nil"},
      {H + "UpdateLibrary('p.png')", "updatePhoto(\"p.png\")", "nil"},
      {D + "getDeviceId()", "getOsType()", "dev-1"},
      {D + "getSingleDeviceId()", "getSingleOsType()", "single-1"},
      {D + "getChannelId()", "CallPlatformFunc(3, \"\", 0)", "pf"},
      {D + "getNativeHeapSize()", "getNativeHeapSize()", "3"},
      {D + "getNativeHeapFreeSize()", "getNativeHeapFreeSize()", "2"},
      {D + "is2GConnected()", "is2GConnected()", "false"},
      {D + "is3GConnected()", "is3GConnected()", "false"},
      {D + "is4GConnected()", "is4GConnected()", "true"},
      {D + "jumpToLink('http://b')", "openLink(\"http://b\")", "nil"},
      {D + "getMacAddress()", "getMacAddress()", "aa:bb"},
      {D + "getSdkVersion()", "getSdkVersion()", "30"},
      {D + "getDeviceSystemInfo()", "", "android"},
      {D + "getScreenInches()", "getScreenInches()", "5.3000001907349"},
      {D + "getDPI()", "getDPI()", "401"},
      {D + "GetPackageName()", "getPkgName()", "orv.game"},
      {D + "GetManufacturer()", "getManufacturer()", "maker"},
      {D + "CopyToClipBoard('x')", "copyToClipBoard(\"x\")", "nil"},
      {D + "GetTextFormClipBoard()", "getTextFormClipBoard()", "clip"},
      {D + "GetBatteryLevel()", "GetBatteryLevel()", "77"},
      {D + "UpdateLibrary('q.png')", "updatePhoto(\"q.png\")", "nil"},
      {P + "OpenLogin(nil)", "OpenLogin()", "nil"},
      {P + "OpenYYBLogin(2, nil)", "OpenYYBLogin(2)", "nil"},
      {P + "OpenPay(1, 2, 3, 4, 5, 6, 'u', 'n', 's', 'm', 1.5, 'r', 'x', 'e1', 'e2', 'e3')",
       "OpenPay(1, 2, 3, 4, 5, 6, \"u\", \"n\", \"s\", \"m\", 1.5f, \"r\", \"x\", \"e1\", "
       "\"e2\", \"e3\")",
       "nil"},
      {P + "setUserInfo(1, 2, 3, 'u', 'n', 's', 'r', 40, 'x')",
       "setUserInfo(1, 2, 3, \"u\", \"n\", \"s\", \"r\", 40, \"x\")", "nil"},
      {P + "SendStatistic(7, 'm')", "SendStatistic(7, \"m\")", "nil"},
      {P + "OpenUserPanel()", "OpenUserPanel()", "nil"},
      {P + "Logout('u')", "Logout(\"u\")", "nil"},
      {P + "getStaticMsg(2)", "getStaticMsg(2)", "chan"},
      {P + "CallPlatformFunc(5, 'd', 9)", "CallPlatformFunc(5, \"d\", 9)", "pf"},
      {P + "SubmitTlogExtendsInfo(1, 'r', 2, 3, 4, 'a', 'b', 'c', 'd', 'e')",
       "SubmitTlogExtendsInfo(1, \"r\", 2, 3, 4, \"a\", \"b\", \"c\", \"d\", \"e\")", "nil"},
      {P + "ShowLoadCircle(true)", "showProgress(\"Loading...\")", "nil"},
      {P + "ShowLoadCircle(false)", "closeProgress()", "nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    // The journal grows through the whole loop, so the length before the call marks where this
    // case's entries begin.
    const size_t from = activity_->calls().size();
    EXPECT_EQ(state_.Eval("(" + c.lua + ")"), c.result);  // one value, nil for none
    EXPECT_EQ(Journal(from), c.journal);
  }
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(DeviceLua, TheLastLoginRequestGetsTheResult) {
  host::lua::StackGuard guard(state_.L());
  // Opening the login is a host call, so it needs an empty answer before the script runs.
  activity_->Answer("OpenLogin", host::ActivityValue{});
  // The callbacks write to Lua globals, which are read back below. The second OpenLogin replaces
  // the first one's callback, so `first` stays nil. `paused` is a counter, so a pause event
  // delivered twice would read 2.
  state_.Run(
      "local sdk = Singleton_PlatformSDK.Instance\n"
      "sdk:OpenLogin(function(m) first = m end)\n"
      "sdk:OpenLogin(function(m) second = m end)\n"
      "sdk:SetPauseCallback(function() paused = (paused or 0) + 1 end)\n"
      "sdk:SetRebackCallback(function() back = true end)");
  // These C++ calls take the place of the host reporting back; the callbacks run before they
  // return, so the globals can be read at once.
  PlatformSDK::Instance().nativeLoginCallback("token-1");
  PlatformSDK::Instance().CallPauseEvent();
  PlatformSDK::Instance().CallReBackEvent();
  EXPECT_EQ(state_.Eval("first"), "nil");
  EXPECT_EQ(state_.Eval("second"), "token-1");
  EXPECT_EQ(state_.Eval("paused"), "1");
  EXPECT_EQ(state_.Eval("back"), "true");
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(DeviceLua, DeviceFactsWithoutTheHost) {
  host::lua::StackGuard guard(state_.L());
  // Removes the activity that SetUp installed, so from here on a call that needs the host has
  // nobody to answer it.
  host::Activity::Install(nullptr);
  // The platform's own model name; the host's device id cannot be asked.
  EXPECT_NE(state_.Eval("Singleton_XDevice.Instance:getDeviceModel()"), "");
  std::string error;
  EXPECT_FALSE(state_.DoBuffer("Singleton_XDevice.Instance:getDeviceId()", "=test", &error));
  // The file test takes the path as given, not under the writable root.
  dir_.Write("persistent/here.txt", "x");
  const std::string raw = "Singleton_XDevice.Instance:IsFileExist('";
  // The same file is found by its full path and not by its bare name, which shows that the
  // writable root is not put in front.
  EXPECT_EQ(state_.Eval(raw + dir_.str() + "/persistent/here.txt')"), "true");
  EXPECT_EQ(state_.Eval(raw + "here.txt')"), "false");
  // The directory of a file under the writable root; a failure answers false.
  EXPECT_EQ(state_.Eval("Singleton_XDevice.Instance:CreateDictionary('logs/a/b.txt')"), "true");
  // The last part of the path is taken as a file name: 'logs/a/b.txt' creates logs and logs/a, and
  // no directory called b.txt.
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "persistent/logs/a"));
  // A plain file where a directory is needed makes the creation fail, and that has to arrive in
  // Lua as false, not as an error.
  dir_.Write("persistent/blocker", "file");
  EXPECT_EQ(state_.Eval("Singleton_XDevice.Instance:CreateDictionary('blocker/x/y.txt')"), "false");
  // A path that climbs out of the writable root answers false, and the check below makes sure that
  // nothing was created beside the root.
  EXPECT_EQ(state_.Eval("Singleton_XDevice.Instance:CreateDictionary('../out/y.txt')"), "false");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out"));
  // Vibration and the movie are the platform's.
  state_.Run(
      "local d = Singleton_XDevice.Instance\n"
      "d:Vibrate()\n"
      "d:PlayMovie('intro.mp4', Color.New(0, 0, 0, 1), 2, 1)");
  EXPECT_EQ(host::Handheld::vibrationCount(), 1);
  // The platform layer records the request, so the arguments can be checked without playing
  // anything. The 2 passed from Lua arrives as CancelOnInput.
  ASSERT_EQ(host::Handheld::movieRequests().size(), 1u);
  EXPECT_EQ(host::Handheld::movieRequests()[0].path, "intro.mp4");
  EXPECT_EQ(host::Handheld::movieRequests()[0].controlMode,
            host::FullScreenMovieControlMode::CancelOnInput);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(DeviceLua, LuaBuildsTheTiers) {
  host::lua::StackGuard guard(state_.L());
  // The info object is changed again after it was handed over, and `kept` holds on to it for the
  // identity check below. Both show that the tier refers to the script's object and not to a copy.
  state_.Run(
      "local info = HardWareQualityInfo.New()\n"
      "info.mParticleBalanceCount = 25\n"
      "HardWareQuality.SetMediumQualityInfo(info)\n"
      "HardWareQuality.SetPlayerQualityLevel(QualityLevelType.Medium)\n"
      "kept = info\n"
      "info.mTargetFrameRate = 45\n"
      "HardWareQuality.mLowQuality = nil\n");
  EXPECT_EQ(HardWareQuality::GetPlayerQualityLevel(), QualityLevelType::Medium);
  EXPECT_EQ(HardWareQuality::GetParticleBalanceCount(), 25);
  EXPECT_EQ(HardWareQuality::GetTargetFrameRate(), 45);  // edited after it was handed over
  // Assigning nil from Lua must not leave the low tier null, since C++ code reads through this
  // pointer.
  ASSERT_TRUE(HardWareQuality::mLowQuality);
  EXPECT_EQ(state_.Eval("HardWareQuality.GetQualityInfo() == kept"), "true");
  EXPECT_EQ(state_.Eval("HardWareQuality.GetTargetFrameRate()"), "45");
  // The enum value reaches Lua as its number, and Medium is 2.
  EXPECT_EQ(state_.Eval("HardWareQuality.mPlayerQualityLevel"), "2");
  // The script does not set this field, so the 80 is a value the info object already had.
  EXPECT_EQ(state_.Eval("HardWareQuality.GetQualityInfo().mSceneEffectAoiRadis.y"), "80");
  EXPECT_EQ(state_.Eval("HardWareQuality.SupportStencilBuffer()"), "true");
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv
