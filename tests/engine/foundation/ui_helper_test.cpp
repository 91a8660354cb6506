/*
 * Puts recorders in place of UIHelper's static delegates and checks which one each logging call
 * reaches, from C++ and from Lua. Text and arguments arrive separately and unformatted, so a
 * recorded line keeps placeholders such as {0} and has the arguments after it. The recorders
 * capture the fixture, so the delegates are reset after each test and cannot call into a destroyed
 * one.
 */
#include "engine/foundation/ui_helper.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/lua/binder.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"

namespace orv {
void BindUIHelper(host::lua::Binder& b);

namespace {

// Records what reaches each delegate as "<role>:<text>|<arg>|<arg>".
class UIHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIHelper::ResetDelegates();
    auto record = [this](const char* role) {
      // role is copied as a pointer, which is enough because the names passed in are string
      // literals.
      return [this, role](std::string_view text, const LogArgs& args) {
        std::string line = std::string(role) + ":" + std::string(text);
        for (const auto& a : args) line += "|" + a.ToString();
        lines_.push_back(line);
      };
    };
    UIHelper::log = record("log");
    UIHelper::ifLog = record("ifLog");
    UIHelper::logWarning = record("warning");
    UIHelper::logError = record("error");
    UIHelper::logDebug = record("debug");
  }
  void TearDown() override { UIHelper::ResetDelegates(); }
  std::vector<std::string> lines_;
};

TEST_F(UIHelperTest, EachOperationReachesItsOwnDelegate) {
  UIHelper::Log("a {0}", MakeLogArgs(1));
  UIHelper::IfLog("b");
  UIHelper::LogWarning("c");
  UIHelper::LogError("d");
  UIHelper::LogDebug("e");
  EXPECT_EQ(lines_, (std::vector<std::string>{"log:a {0}|1", "ifLog:b", "warning:c", "error:d",
                                              "debug:e"}));
}

TEST_F(UIHelperTest, WithoutDelegatesNothingHappens) {
  UIHelper::ResetDelegates();
  UIHelper::Log("a");
  UIHelper::LogError("b");
  // No recorder is left to fill lines_, so what counts is that these calls return without a
  // delegate to take them.
  UIHelper::PrintLuaStack();
  EXPECT_TRUE(lines_.empty());
}

TEST_F(UIHelperTest, PrintLuaStackRunsTheTracebackChunk) {
  std::vector<std::string> chunks;
  // The chunk is collected instead of run, so no Lua state is needed.
  UIHelper::doLuaString = [&](const std::string& s) { chunks.push_back(s); };
  UIHelper::PrintLuaStack();
  EXPECT_EQ(chunks, std::vector<std::string>{"loginfo(debug.traceback())"});
}

TEST_F(UIHelperTest, LuaLogsTextAndArgumentsAndReadsTheSwitches) {
  host::lua::State state;
  host::lua::Binder b(state.L());
  BindUIHelper(b);
  // Made after the binding, so that it measures the script alone.
  host::lua::StackGuard guard(state.L());
  std::string error;
  ASSERT_TRUE(
      state.DoBuffer("UIHelper.Log('x {0} {1}', 3, true) UIHelper.LogError('y', nil, {}) "
                     "UIHelper.openUIProfiler = true "
                     "assert(UIHelper.version == 38074) "
                     "assert(UIHelper.openReportStatics == false)",
                     "=test", &error))
      << error;
  // A table is recorded by its type name, which keeps the line the same from run to run.
  EXPECT_EQ(lines_, (std::vector<std::string>{"log:x {0} {1}|3|true", "error:y|nil|table"}));
  EXPECT_TRUE(UIHelper::openUIProfiler);
  // The switch is static and would stay on for later tests.
  UIHelper::openUIProfiler = false;
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv
