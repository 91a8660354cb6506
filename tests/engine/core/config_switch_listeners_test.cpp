/*
 * Checks that listeners registered under an owner name run whenever ClientInfo reads its debug
 * configuration, and that the logger switches and the HTTP worker stack size follow what was read.
 * A test writes a ConfigTable into a private Lua state, calls ClientInfo::ReadDebugConfig and
 * looks at the result. Listeners hang on the single hook ClientInfo::OnSwitchesRead and wrap
 * whatever was there before. Hook, provider and switches are static, so the fixture saves or
 * resets them around each test.
 */
#include "engine/core/config_switch_listeners.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/core/client_info.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "host/files/app_paths.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// ClientInfo's debug configuration read over a Lua state holding only the given ConfigTable.
class ConfigSwitchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_provider_ = ClientInfo::LuaStateProvider;
    saved_hook_ = ClientInfo::OnSwitchesRead;
    saved_out_side_ = ClientInfo::BPHPResReadOutSide;
    ClientInfo::BPHPResReadOutSide = true;  // keeps the platform file out of these reads
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    ClientInfo::LuaStateProvider = [this] { return L_; };
    ClientInfo::switches = {};
  }
  // Listeners go before the saved hook returns, and the Lua state is closed last, after the
  // provider that hands it out has been replaced.
  void TearDown() override {
    ConfigSwitchListeners::Remove("test");
    ConfigSwitchListeners::Remove("QLog");
    ClientInfo::OnSwitchesRead = saved_hook_;
    ClientInfo::LuaStateProvider = saved_provider_;
    ClientInfo::BPHPResReadOutSide = saved_out_side_;
    ClientInfo::switches = {};
    HttpAccessor::threadStackSize = 8192000;
    QLog::Reset();
    lua_close(L_);
  }
  // Assigns the whole global anew, so keys from an earlier call are gone and count as absent in
  // the next read.
  void Config(const std::string& table) {
    ASSERT_EQ(luaL_dostring(L_, ("ConfigTable = " + table).c_str()), 0) << lua_tostring(L_, -1);
  }

  lua_State* L_ = nullptr;
  std::function<lua_State*()> saved_provider_;
  ConfigSwitchListeners::Listener saved_hook_;
  bool saved_out_side_ = false;
};

TEST_F(ConfigSwitchesTest, EveryOwnerAndThePreviousHookSeeEachRead) {
  std::vector<std::string> calls;
  ClientInfo::OnSwitchesRead = [&](const ClientEngineSwitches&) { calls.push_back("previous"); };
  ConfigSwitchListeners::Add("test", [&](const ClientEngineSwitches&) { calls.push_back("a"); });
  // Adding the same owner again replaces its listener instead of stacking a second one.
  ConfigSwitchListeners::Add("test", [&](const ClientEngineSwitches& s) {
    calls.push_back("b" + std::to_string(s.thread_stack_size));
  });
  Config("{ thread_stack_size = 65536 }");
  ClientInfo::ReadDebugConfig();
  ASSERT_GE(calls.size(), 2u);
  // The wrapped hook runs ahead of the registered listeners.
  EXPECT_EQ(calls.front(), "previous");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "b65536"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a"), 0);
}

TEST_F(ConfigSwitchesTest, AHookAssignedLaterIsWrappedAgainByTheNextAdd) {
  int previous = 0, ours = 0;
  ConfigSwitchListeners::Add("test", [&](const ClientEngineSwitches&) { ++ours; });
  // A direct assignment discards the wrapper along with its listeners, which is why Has turns
  // false until the next Add wraps the new hook.
  ClientInfo::OnSwitchesRead = [&](const ClientEngineSwitches&) { ++previous; };
  EXPECT_FALSE(ConfigSwitchListeners::Has("test"));
  ConfigSwitchListeners::Add("test", [&](const ClientEngineSwitches&) { ++ours; });
  EXPECT_TRUE(ConfigSwitchListeners::Has("test"));
  Config("{}");
  ClientInfo::ReadDebugConfig();
  EXPECT_EQ(previous, 1);
  // One read, one call: adding again did not leave the first listener active beside the second.
  EXPECT_EQ(ours, 1);
}

TEST_F(ConfigSwitchesTest, LoggerSwitchesFollowTheConfigurationOnceTheLoggerIsAdded) {
  test::TempDir dir;
  // The paths are pointed at the temporary directory before they are initialised and the log is
  // opened, so the order of these calls matters.
  host::AppPaths::SetUnder(dir.str());
  Util::Initpath();
  QLog::OpenLog(5);
  ConfigSwitchListeners::AddLogger();
  // Every switch starts opposite to what the read below must leave.
  QLog::SetOutToConsole(false);
  QLog::SetOutToFile(false);
  QLog::SetOutToLogServer(true);
  QLog::SetLogByStreamWrite(false);
  QLog::SetLogByAgent(true);
  Config(R"({ PrintModule = { out_to_console = 1, out_to_file = 1 },
              log_by_stream_write = 1, log_by_agent_write = 2 })");
  ClientInfo::ReadDebugConfig();
  EXPECT_TRUE(QLog::GetOutToConsole());
  EXPECT_TRUE(QLog::GetOutToFile());
  EXPECT_FALSE(QLog::GetOutToLogServer());  // absent: off
  EXPECT_TRUE(QLog::GetLogByStreamWrite());
  EXPECT_FALSE(QLog::GetLogByAgent());  // 2 is not a true setting
  // A second read without the keys turns them off again.
  Config("{}");
  ClientInfo::ReadDebugConfig();
  EXPECT_FALSE(QLog::GetOutToConsole());
  EXPECT_FALSE(QLog::GetOutToFile());
  EXPECT_FALSE(QLog::GetLogByStreamWrite());
}

TEST_F(ConfigSwitchesTest, StackSizeFollowsTheConfigurationAfterTheWorkersStart) {
  Config("{ thread_stack_size = 1048576 }");
  ClientInfo::ReadDebugConfig();  // before the start, as the driver reads it
  {
    // The accessor is gone at the end of this block, yet the reads below still change the stack
    // size, so following the configuration does not depend on a live accessor.
    HttpAccessor acc;
    acc.Start();
    EXPECT_EQ(HttpAccessor::threadStackSize, 1048576);
  }
  struct Case {
    const char* table;
    int32_t expected;
  } cases[] = {
      {"{ thread_stack_size = 2097152 }", 2097152},
      {"{}", 2097152},                             // absent: unchanged
      {"{ thread_stack_size = -4096 }", 2097152},  // refused, logged
  };
  // The rows run in order and build on each other: the 2097152 set by the first must survive both
  // the empty table and the negative value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    Config(c.table);
    ClientInfo::ReadDebugConfig();
    EXPECT_EQ(HttpAccessor::threadStackSize, c.expected);
  }
}

}  // namespace
}  // namespace orv
