// Forwarding of the host engine's error messages into the log: which messages pass, the text they
// become, and the messages that are dropped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/driver/x_client_proxy.h"
#include "engine/log/q_log.h"
#include "host/log/host_log.h"

namespace orv {
namespace {

struct Line {
  int level;
  std::string text;
};

class HandleLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLog::Reset();
    observer_ = QLog::AddObserver(
        [this](int level, std::string_view t) { lines_.push_back({level, std::string(t)}); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    QLog::Reset();
  }
  int observer_ = 0;
  std::vector<Line> lines_;
};

TEST_F(HandleLogTest, OnlyErrorsAndExceptionsPassAsOneLevelOneLine) {
  using host::LogType;
  struct Case {
    const char* condition;
    LogType type;
    const char* expected;  // nullptr: nothing is logged
  };
  const Case cases[] = {
      {"", LogType::Error, nullptr},
      {"a note", LogType::Log, nullptr},
      {"careful", LogType::Warning, nullptr},
      {"assertion", LogType::Assert, nullptr},
      {"Null mesh", LogType::Error, " type :Error \t condition :Null mesh\n stackTrace :at A.B()\n"},
      {"thrown", LogType::Exception,
       " type :Exception \t condition :thrown\n stackTrace :at A.B()\n"},
      // Braces in a message are text, not format places.
      {"bad {0} and {1}", LogType::Error,
       " type :Error \t condition :bad {0} and {1}\n stackTrace :at A.B()\n"},
      // The Lua logic's own errors go to the Lua log, the same text.
      {"LuaScriptException: x", LogType::Exception,
       " type :Exception \t condition :LuaScriptException: x\n stackTrace :at A.B()\n"},
      {"[LuaLog] y", LogType::Error, " type :Error \t condition :[LuaLog] y\n stackTrace :at A.B()\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    lines_.clear();
    xClientProxy::HandleLog(c.condition, "at A.B()", c.type);
    if (c.expected == nullptr) {
      EXPECT_TRUE(lines_.empty()) << lines_.front().text;
      continue;
    }
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].level, 1);
    EXPECT_EQ(lines_[0].text, c.expected);
  }
}

TEST_F(HandleLogTest, ABlankConditionIsAWarningAndIsDropped) {
  xClientProxy::HandleLog(" ", "at A.B()", host::LogType::Error);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].level, 1);
  EXPECT_NE(lines_[0].text.find("HandleLog: condition is \" \""), std::string::npos)
      << lines_[0].text;
  EXPECT_EQ(lines_[0].text.find("stackTrace"), std::string::npos);
}

}  // namespace
}  // namespace orv
