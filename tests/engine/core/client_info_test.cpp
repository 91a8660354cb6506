/*
 * Tests how start-up settings are read from Lua files into static ClientInfo fields, along with
 * the key readers, loading texts, update check and screen size file. Each test gets a temporary
 * directory whose "streaming" part holds the packaged fixtures, and may add files under
 * "persistent"; an engine config there is used ahead of the packaged one. The read methods run
 * these files in the fixture's Lua state, after which the test checks fields and log lines.
 * ClientInfo and CommonProxy outlive a test, so their state is reset on both sides of it.
 */
#include "engine/core/client_info.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/res_service.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {
namespace fs = std::filesystem;

// Collects log text for as long as it is in scope, so it must be declared before the call under
// test. The observer captures this, so the object has to stay where it was made.
struct LogCapture {
  LogCapture() {
    id = QLog::AddObserver([this](int, std::string_view t) { lines.emplace_back(t); });
  }
  ~LogCapture() { QLog::RemoveObserver(id); }
  bool Has(const std::string& prefix) const {
    for (const auto& l : lines) {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test. Text in the middle of a line does not count.
      if (l.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  int id;
  std::vector<std::string> lines;
};

class ClientInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    // The copies act as the packaged files. Tests overwrite them below "streaming" or put their
    // own below "persistent", and the source tree stays untouched.
    fs::copy(fs::path(ORV_SOURCE_DIR) / "tests/fixtures/config", dir_.path() / "streaming",
             fs::copy_options::recursive);
    CommonProxy::ClearSlots();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    CommonProxy::BResReadOutSide = false;
    activity_ = std::make_shared<host::ScriptedActivity>();
    // Argument 1 is answered with "desktop" and other values with "app1". These are the two keys
    // used to look into ditch_tb_p, as in { desktop = { app1 = 'p_name' } }.
    activity_->Answer("getStaticMsg", [](const host::ActivityArgs& a) -> host::ActivityValue {
      return std::string(std::get<int32_t>(a.at(0)) == 1 ? "desktop" : "app1");
    });
    host::Activity::Install(activity_);
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    ClientInfo::LuaStateProvider = [this] { return L_; };
    ResetClientInfo();
  }
  void TearDown() override {
    // Cleared before lua_close, so that ClientInfo cannot fetch a closed state or call into a
    // fixture that is gone.
    ClientInfo::LuaStateProvider = nullptr;
    ResetClientInfo();
    lua_close(L_);
    host::Activity::Install(nullptr);
    CommonProxy::ClearSlots();
    CommonProxy::BResReadOutSide = false;
  }
  // Also called inside the table-driven tests, where one case must not inherit fields from the
  // case before. A field whose starting value a test relies on has to be listed here.
  static void ResetClientInfo() {
    ClientInfo::LoginMode = 0;
    ClientInfo::DitchName.clear();
    ClientInfo::LocalSDKVersion.clear();
    ClientInfo::AppVersion.clear();
    ClientInfo::login_in_loading = false;
    ClientInfo::bReadDebugConfig = false;
    ClientInfo::IsDebugBuild = false;
    ClientInfo::open_debug_module = true;
    ClientInfo::switches = {};
    ClientInfo::SetResLevel(0);
    ClientInfo::SetbSceneResDownload(false);
    ClientInfo::SetbPlayResDownload(false);
  }
  void Run(const std::string& lua) { ASSERT_EQ(luaL_dostring(L_, lua.c_str()), 0); }

  test::TempDir dir_;
  std::shared_ptr<host::ScriptedActivity> activity_;
  // Owned by the fixture: created in SetUp, closed in TearDown, and only lent to ClientInfo
  // through the provider.
  lua_State* L_ = nullptr;
};

TEST_F(ClientInfoTest, ReadAllConfigOverTheFixtures) {
  ClientInfo::ReadAllConfig();
  EXPECT_EQ(ClientInfo::LoginMode, 2);
  EXPECT_EQ(ClientInfo::ConfigUrl, "http://127.0.0.1:1/config");
  EXPECT_EQ(ClientInfo::ConfigUrl2, "http://127.0.0.1:1/config2");
  EXPECT_TRUE(ClientInfo::bSkipUpdate);
  EXPECT_FALSE(ClientInfo::bReadDebugConfig);
  EXPECT_TRUE(ClientInfo::bSceneResDownload());
  // The setting is mirrored in CommonProxy, and both sides must agree.
  EXPECT_TRUE(CommonProxy::bSceneResDownload());
  EXPECT_FALSE(ClientInfo::bPlayResDownload());  // 2 is not 1
  EXPECT_EQ(ClientInfo::StaticUrl, "http://127.0.0.1:1/stat");
  EXPECT_FALSE(ClientInfo::SkipCheckInternetReachability());
  EXPECT_EQ(ClientInfo::AppVersion, "1.2.3");
  EXPECT_TRUE(ClientInfo::login_in_loading);
  // ditch_tb holds the channel "desktop".
  EXPECT_EQ(ClientInfo::DitchName, "ditch_desktop");
  // Follows from the name found for the channel: "ditch_desktop" with "_v22" added.
  EXPECT_EQ(ClientInfo::LocalSDKVersion, "ditch_desktop_v22");

  const auto& s = ClientInfo::switches;
  EXPECT_TRUE(s.error_printer);
  EXPECT_FALSE(s.out_to_console);
  EXPECT_TRUE(s.upload_lua_error);
  EXPECT_TRUE(s.log_by_stream_write);
  EXPECT_FALSE(s.log_by_agent_write);
  EXPECT_DOUBLE_EQ(s.gc_time, 120.5);
  EXPECT_TRUE(s.print_performance_log);
  EXPECT_FALSE(s.print_fps_static);
  EXPECT_TRUE(s.print_mem_static);
  EXPECT_EQ(s.time_interval_print, 30);
  EXPECT_TRUE(s.out_to_file);
  EXPECT_EQ(s.thread_stack_size, 4096000);
  EXPECT_FALSE(ClientInfo::open_debug_module);
  EXPECT_FALSE(CommonProxy::BResReadOutSide);
}

// Runs each reader over good keys, missing keys, wrong types and absent tables. The readers differ
// on a missing key: the bool reader writes false and the double reader writes 0, while the number
// and string readers leave the caller's variable alone. Callers that rely on a default held in the
// variable depend on these differences.
TEST_F(ClientInfoTest, KeyReaderTable) {
  ClientInfo::ReadAllConfig();
  LogCapture log;
  struct BoolCase {
    const char* key;
    bool expected;
  };
  // The form that returns a value gives false for a missing key, a wrong type and an absent table
  // alike, so the result cannot be told from a flag that is off.
  const BoolCase bools[] = {
      {"upload_lua_error", true},
      {"PrintModule.out_to_console", false},
      {"PrintModule.error_printer", true},
      {"log_by_agent_write", false},
      {"no_such_key", false},
      {"EngineModule.no_such_key", false},
      {"bool_as_text", false},
      {"NoSuchModule.flag", false},
  };
  for (const auto& c : bools) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ClientInfo::ReadConfigBool(c.key), c.expected);
  }
  struct RefBoolCase {
    const char* key;
    bool start, expected;
  };
  // Starting from true separates the outcomes: a missing key ends as false, while a wrong type or
  // an absent table leaves true in place.
  const RefBoolCase ref_bools[] = {
      {"upload_lua_error", false, true},
      {"no_such_key", true, false},
      {"bool_as_text", true, true},       // wrong type: unchanged
      {"NoSuchModule.flag", true, true},  // no table: unchanged
  };
  for (const auto& c : ref_bools) {
    SCOPED_TRACE(c.key);
    bool v = c.start;
    ClientInfo::ReadConfigBool(c.key, v);
    EXPECT_EQ(v, c.expected);
  }
  struct NumberCase {
    const char* key;
    int start, by_ref, by_value;
  };
  // A start of -1 shows whether the reader wrote at all. The form that returns a value has no old
  // value to keep, so it gives 0 in the rows where the reference stays at -1.
  const NumberCase numbers[] = {
      {"EngineModule.http_thread", -1, 3, 3},
      {"EngineModule.download_store_count", -1, 3, 3},  // 2.6 rounds to 3
      {"EngineModule.Nested.depth", -1, 7, 7},          // two dots
      {"zero_number", -1, -1, 0},                       // 0 leaves the ref alone
      {"no_such_key", -1, -1, 0},
      {"text_number", -1, -1, 0},  // a string is not a number
      {"NoSuchModule.n", -1, -1, 0},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.key);
    int v = c.start;
    ClientInfo::ReadConfigNumber(c.key, v);
    EXPECT_EQ(v, c.by_ref);
    EXPECT_EQ(ClientInfo::ReadConfigNumber(c.key), c.by_value);
  }
  struct DoubleCase {
    const char* key;
    double expected;
  };
  const DoubleCase doubles[] = {
      {"EngineModule.gc_time", 120.5},
      {"no_such_key", 0},      // missing: 0
      {"NoSuchModule.d", -1},  // no table: unchanged
      {"config_name", -1},     // wrong type: unchanged
  };
  for (const auto& c : doubles) {
    SCOPED_TRACE(c.key);
    double v = -1;
    ClientInfo::ReadConfigDouble(c.key, v);
    EXPECT_DOUBLE_EQ(v, c.expected);
  }
  struct StringCase {
    const char* key;
    const char* expected;
  };
  const StringCase strings[] = {
      {"config_name", "release"},
      {"no_such_key", "start"},               // missing is a failure: unchanged
      {"EngineModule.http_thread", "start"},  // a number is not text
  };
  for (const auto& c : strings) {
    SCOPED_TRACE(c.key);
    std::string v = "start";
    ClientInfo::ReadConfigString(c.key, v);
    EXPECT_EQ(v, c.expected);
  }
  // The capture spans all the loops above, so these lines show only that each form of message
  // appeared at least once.
  EXPECT_TRUE(log.Has("Read Config Error, error = "));
  EXPECT_TRUE(log.Has("Read Config Error "));
  EXPECT_EQ(lua_gettop(L_), 0);  // every reader leaves the stack balanced
}

// The key is changed in place, which is why each case works on a copy. Everything before the last
// dot moves into the returned path under ConfigTable: "A.B.c" gives "ConfigTable.A.B" and leaves
// "c", while a key without a dot stays whole.
TEST(ClientInfoStatic, GetTableName) {
  struct Case {
    const char* key;
    const char* table;
    const char* rest;
  };
  const Case cases[] = {
      {"gc_time", "ConfigTable", "gc_time"},
      {"PrintModule.out_to_file", "ConfigTable.PrintModule", "out_to_file"},
      {"A.B.c", "ConfigTable.A.B", "c"},
  };
  for (const auto& c : cases) {
    std::string key = c.key;
    EXPECT_EQ(ClientInfo::GetTableName(key), c.table);
    EXPECT_EQ(key, c.rest);
  }
}

// Either a debug build or a read_debug_config of exactly 1 selects the debug engine config; 2 does
// not. The flag sits in the platform file, so that file has to be read before the engine config is
// chosen.
TEST_F(ClientInfoTest, DebugConfigSwitch) {
  struct Case {
    const char* name;
    bool debug_build;
    const char* platform_flag;
    const char* config_name;
  };
  const Case cases[] = {
      {"release", false, "0", "release"},
      {"debug build", true, "0", "debug"},
      {"read_debug_config = 1", false, "1", "debug"},
      {"read_debug_config = 2", false, "2", "release"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetClientInfo();
    ClientInfo::IsDebugBuild = c.debug_build;
    // The cases share one Lua state, so each file assigns PlatformTable afresh and replaces what
    // the case before left there.
    dir_.Write("streaming/platform/platform.lua",
               std::string("PlatformTable = { common = { read_debug_config = ") + c.platform_flag +
                   ", ditch_name = 'd', sdk_version = 's' } }");
    LogCapture log;
    ClientInfo::ReadAllConfig();
    std::string name;
    ClientInfo::ReadConfigString("config_name", name);
    EXPECT_EQ(name, c.config_name);
    bool debug = std::string(c.config_name) == "debug";
    EXPECT_TRUE(log.Has(std::string("Load Engine Config scriptspak/engineconfig") +
                        (debug ? "_debug.lua" : ".lua")));
    EXPECT_EQ(ClientInfo::open_debug_module, debug);
    // The value tells which file was really run: 5 comes from the debug config and 120.5 from the
    // release one.
    EXPECT_DOUBLE_EQ(ClientInfo::switches.gc_time, debug ? 5 : 120.5);
  }
}

TEST_F(ClientInfoTest, WithoutEngineModuleTheDefaultsStay) {
  // This file is used instead of the packaged one and not merged with it, so the packaged gc_time
  // of 120.5 must not show up and the built-in 3000 stays.
  dir_.Write("persistent/scriptspak/engineconfig.lua", "ConfigTable = { upload_lua_error = 1 }");
  ClientInfo::ReadAllConfig();
  EXPECT_DOUBLE_EQ(ClientInfo::switches.gc_time, 3000);
  EXPECT_TRUE(ClientInfo::open_debug_module);
  EXPECT_EQ(ClientInfo::switches.time_interval_print, 25);
  EXPECT_EQ(ClientInfo::switches.thread_stack_size, 8192000);
}

// The writable copy does not parse, so the packaged one is tried next and succeeds. The two
// messages begin alike and differ only after the comma, so the prefixes checked here must run past
// it.
TEST_F(ClientInfoTest, BrokenEngineConfigFallsBackToThePackage) {
  dir_.Write("persistent/scriptspak/engineconfig.lua", "ConfigTable = { broken ");
  LogCapture log;
  ClientInfo::ReadAllConfig();
  EXPECT_TRUE(log.Has("Load engineconfig error, try to reload engineconfig from asset : "));
  EXPECT_FALSE(log.Has("Load engineconfig error, stop the game"));
  std::string name;
  ClientInfo::ReadConfigString("config_name", name);
  EXPECT_EQ(name, "release");
}

TEST_F(ClientInfoTest, BrokenEverywhereIsLoggedAndStartUpGoesOn) {
  // The two engine configs fail in different ways: this one does not parse, while the packaged one
  // parses and raises an error when run. Both must end in a log line.
  dir_.Write("persistent/scriptspak/engineconfig.lua", "ConfigTable = { broken ");
  dir_.Write("streaming/scriptspak/engineconfig.lua", "error('bad config')");
  dir_.Write("streaming/platform/platform.lua", "PlatformTable = { common = { login_mode = 4 ");
  LogCapture log;
  ClientInfo::ReadAllConfig();
  EXPECT_TRUE(log.Has("Load platform error, stop the game : "));
  EXPECT_TRUE(log.Has("Load engineconfig error, stop the game : "));
  EXPECT_TRUE(log.Has("ClientInfo Reload Debug Config"));  // the sequence went on
  // The platform file sets login_mode to 4 but has a syntax error. Lua compiles a chunk before
  // running it, so no assignment in it takes place.
  EXPECT_EQ(ClientInfo::LoginMode, 0);
  EXPECT_DOUBLE_EQ(ClientInfo::switches.gc_time, 3000);
  EXPECT_EQ(lua_gettop(L_), 0);
}

// The read stops where the channel is asked for. LoginMode and AppVersion were filled in before
// that point and are kept, while DitchName comes later and stays empty.
TEST_F(ClientInfoTest, PlatformFailuresKeepWhatWasRead) {
  activity_->Fail("getStaticMsg", "no sdk");
  LogCapture log;
  ClientInfo::ReadPlatformConfig();
  EXPECT_EQ(ClientInfo::LoginMode, 2);
  EXPECT_EQ(ClientInfo::AppVersion, "1.2.3");
  EXPECT_EQ(ClientInfo::DitchName, "");
  EXPECT_TRUE(log.Has("Load platform error, stop the game : no sdk, sta "));
}

TEST_F(ClientInfoTest, ChannelTables) {
  struct Case {
    const char* name;
    const char* tables;
    const char* ditch;
    const char* sdk;
  };
  const Case cases[] = {
      {"no channel tables", "", "common_ditch", "common_sdk"},
      // Without ditch_tb the common names replace what ditch_tb_p gave.
      {"ditch_tb_p alone", "ditch_tb_p = { desktop = { app1 = 'p_name' } },", "common_ditch",
       "common_sdk"},
      {"ditch_tb_p wins over ditch_tb",
       "ditch_tb_p = { desktop = { app1 = 'p_name' } }, ditch_tb = { desktop = 'tb' },", "p_name",
       "p_name_v22"},
      {"ditch_tb_p without the channel",
       "ditch_tb_p = { other = {} }, ditch_tb = { desktop = 'tb' },", "tb", "tb_v22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a name left by the previous case could pass for the result of this one.
    ResetClientInfo();
    dir_.Write("streaming/platform/platform.lua",
               std::string("PlatformTable = { ") + c.tables +
                   " common = { ditch_name = 'common_ditch', sdk_version = 'common_sdk' } }");
    ClientInfo::ReadPlatformConfig();
    EXPECT_EQ(ClientInfo::DitchName, c.ditch);
    EXPECT_EQ(ClientInfo::LocalSDKVersion, c.sdk);
  }
}

// The level is the resource store's: a full package recorded there (level 40) is recognised.
TEST_F(ClientInfoTest, FullPackageTurnsOnDemandDownloadsOff) {
  ResService::Instance().Reset();
  ResService::Instance().SetLocalLevel(40);
  ClientInfo::ReadPlatformConfig();
  // The same fixtures give true in ReadAllConfigOverTheFixtures, so it is the recorded level that
  // turns this off.
  EXPECT_FALSE(ClientInfo::bSceneResDownload());
  EXPECT_FALSE(CommonProxy::bSceneResDownload());
  EXPECT_TRUE(CommonProxy::IsFullPackage());
  // Setting the level writes through to both the resource store and CommonProxy, as the next two
  // checks show.
  ClientInfo::SetResLevel(20);
  EXPECT_EQ(ResService::Instance().GetLocalLevel(), 20);
  EXPECT_EQ(CommonProxy::ResLevel(), 20);
  // The level is held in two places outside the fixture, so the test puts both back.
  ResService::DestroyInstance();
  CommonProxy::SetResLevelValue(0);
}

// The engine config is read after the platform file. When it asks for outside reading, the
// platform file is read again from "persistent", and LoginMode goes from the packaged 2 to 9. With
// the old table left in place, ditch_tb would still give "ditch_desktop" instead of "w".
TEST_F(ClientInfoTest, ReadOutResFirstRereadsThePlatformFromTheWritableCopy) {
  dir_.Write("persistent/scriptspak/engineconfig.lua", "ConfigTable = { read_out_res_first = 1 }");
  // The writable platform file adds to whatever PlatformTable holds: only a cleared table loses
  // the packaged ditch_tb.
  dir_.Write("persistent/platform/platform.lua",
             "PlatformTable = PlatformTable or {}\n"
             "PlatformTable.common = { login_mode = 9, ditch_name = 'w', sdk_version = 'wsdk' }");
  LogCapture log;
  ClientInfo::ReadAllConfig();
  EXPECT_TRUE(CommonProxy::BResReadOutSide);
  EXPECT_TRUE(log.Has("ResService BResReadOutSide: True"));
  EXPECT_EQ(ClientInfo::LoginMode, 9);
  EXPECT_EQ(ClientInfo::DitchName, "w");
  EXPECT_EQ(ClientInfo::LocalSDKVersion, "wsdk");
  // The engine's own override leaves the flag alone.
  CommonProxy::BResReadOutSide = false;
  ClientInfo::BPHPResReadOutSide = true;
  // The config still asks for outside reading, so the flag staying false is the effect of the
  // override.
  ClientInfo::ReadDebugConfig();
  ClientInfo::BPHPResReadOutSide = false;
  EXPECT_FALSE(CommonProxy::BResReadOutSide);
}

// The scripts' own table clearing runs when they define it.
TEST_F(ClientInfoTest, ReadOutResFirstClearsThePlatformTableThroughDeleteTabel) {
  // This DeleteTabel notes its argument in the global "deleted" before removing the table, so the
  // test can see that it was called and for which table.
  dir_.Write("persistent/scriptspak/engineconfig.lua",
             "ConfigTable = { read_out_res_first = 1 }\n"
             "function DeleteTabel(name) deleted = name _G[name] = nil end");
  ClientInfo::ReadAllConfig();
  lua_getglobal(L_, "deleted");
  EXPECT_STREQ(lua_tostring(L_, -1), "PlatformTable");
  lua_pop(L_, 1);
}

TEST_F(ClientInfoTest, LoadingTexts) {
  // The texts come straight from a global Lua table named after the module, so no config file is
  // read in this test.
  Run("LoadingModule = { tip = 'Loading...', num = 3 }");
  LogCapture log;
  struct Case {
    const char* module;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"LoadingModule", "tip", "Loading..."},
      {"LoadingModule", "none", "start"},  // missing: unchanged, logged
      {"LoadingModule", "num", "start"},   // not text: unchanged
      {"NoModule", "tip", "start"},
      {"LoadingModule", "", ""},  // empty key: empty text, no lookup
      {"", "tip", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.module) + "." + c.key);
    // A non-empty start value separates a failed lookup, which keeps it, from an empty key or
    // module name, which clears it.
    std::string v = "start";
    ClientInfo::ReadModuleStringByKey(c.module, c.key, v);
    EXPECT_EQ(v, c.expected);
  }
  EXPECT_TRUE(log.Has("Read Config Error "));
  // The first line belongs to the missing key "none", since the successful lookup before it logs
  // nothing. The spelling "moudle" is part of the message and has to match.
  EXPECT_NE(log.lines[0].find(" moudle:LoadingModule key:none"), std::string::npos);
  std::string via_slot = "x";
  CommonProxy::ReadLoadingModuleStringFun = &ClientInfo::ReadLoadingModuleString;
  // The slot takes only a key; ReadLoadingModuleString supplies the module name "LoadingModule"
  // itself.
  CommonProxy::ReadLoadingModuleString("tip", via_slot);
  EXPECT_EQ(via_slot, "Loading...");
}

// With no provider there is no Lua state to run files in. The read must end in a log line, and the
// key readers must still return their fallback.
TEST_F(ClientInfoTest, NoLuaStateIsASoftFailure) {
  ClientInfo::LuaStateProvider = nullptr;
  LogCapture log;
  ClientInfo::ReadAllConfig();
  EXPECT_TRUE(log.Has("Load platform error, stop the game : "));
  EXPECT_FALSE(ClientInfo::ReadConfigBool("upload_lua_error"));
}

// NO_UPDATE shows no prompt, NEED_CONFIRM_UPDATE prompts with false, and FORCE_UPDATE prompts with
// true. Only the last returns true. Three calls leave two log lines, so one of the options logs
// nothing.
TEST_F(ClientInfoTest, CheckClientNeedUpdate) {
  std::vector<bool> prompts;
  ClientInfo::popUpdateAlertView = [&](bool forced) { prompts.push_back(forced); };
  LogCapture log;
  ClientInfo::UpdateOption = ForceUpdateOption::NO_UPDATE;
  EXPECT_FALSE(ClientInfo::CheckClientNeedUpdate());
  ClientInfo::UpdateOption = ForceUpdateOption::NEED_CONFIRM_UPDATE;
  EXPECT_FALSE(ClientInfo::CheckClientNeedUpdate());
  ClientInfo::UpdateOption = ForceUpdateOption::FORCE_UPDATE;
  EXPECT_TRUE(ClientInfo::CheckClientNeedUpdate());
  // ResetClientInfo covers neither of these static fields. The callback also refers to the local
  // prompts, so it must be cleared before the test returns.
  ClientInfo::UpdateOption = ForceUpdateOption::NO_UPDATE;
  ClientInfo::popUpdateAlertView = nullptr;
  EXPECT_EQ(prompts, (std::vector<bool>{false, true}));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"key-path>>>>>>>> app no need to force update",
                                                 "key-path>>>>>>>> app need force update"}));
}

// Only a JSON object with numeric Width and Height is accepted. Text in place of a number, a
// negative size or an array gives no value and one kind of log message, whatever the cause.
TEST_F(ClientInfoTest, ScreenSetting) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {R"({"Width": 1024, "Height": 768})", true},
      {"{not json", false},
      {R"({"Width": "1024", "Height": 768})", false},
      {R"({"Width": -5, "Height": 768})", false},
      {R"([1024, 768])", false},
  };
  // Has to run before the loop, because screen.txt stays in the directory from the first case on.
  EXPECT_FALSE(ClientInfo::ReadScreenSetting());  // absent: silently nothing
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    dir_.Write("persistent/screen.txt", c.text);
    LogCapture log;
    auto size = ClientInfo::ReadScreenSetting();
    EXPECT_EQ(size.has_value(), c.ok);
    EXPECT_EQ(log.Has("screen.txt is malformed"), !c.ok);
    if (c.ok) {
      EXPECT_EQ(*size, std::make_pair(1024, 768));
    }
  }
}

}  // namespace
}  // namespace orv
