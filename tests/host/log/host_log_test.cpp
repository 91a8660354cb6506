/*
 * Checks how a log call is passed to subscribers and to the stderr console. Subscribers get every
 * type with its text and trace, while the console has its own switch and minimum level. That state
 * is static, so the fixture resets it before and after each test.
 */
#include "host/log/host_log.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orv::host {
namespace {

class HostLogTest : public ::testing::Test {
 protected:
  void SetUp() override { HostLog::Reset(); }
  void TearDown() override { HostLog::Reset(); }
};

TEST_F(HostLogTest, SubscribersSeeEveryTypeUntilTheyUnsubscribe) {
  std::vector<std::string> seen;
  const int id = HostLog::Subscribe([&](std::string_view text, std::string_view trace, LogType t) {
    seen.push_back(std::string(LogTypeName(t)) + ":" + std::string(text) + ":" +
                   std::string(trace));
  });
  HostLog::SetConsoleEnabled(false);
  HostLog::Log("a");
  HostLog::LogWarning("b");
  HostLog::LogError("c");
  HostLog::LogAssertion("d");
  HostLog::LogException("e", "at f()");
  HostLog::Unsubscribe(id);
  HostLog::Log("after");
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Log:a:", "Warning:b:", "Error:c:", "Assert:d:", "Exception:e:at f()"}));
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);  // the host engine's numbering
}

TEST_F(HostLogTest, ASubscriberMayUnsubscribeItselfAndAThrowingOneIsContained) {
  int calls = 0;
  int id = 0;
  // The lambda captures id by reference and reads it at the first Log, after the assignment. Two
  // messages but one call show that it was removed during delivery.
  id = HostLog::Subscribe([&](std::string_view, std::string_view, LogType) {
    ++calls;
    HostLog::Unsubscribe(id);
  });
  HostLog::Subscribe([](std::string_view, std::string_view, LogType) { throw 1; });
  HostLog::SetConsoleEnabled(false);
  HostLog::Log("one");
  HostLog::Log("two");
  EXPECT_EQ(calls, 1);
}

// The console is never switched on here, so the test relies on Reset leaving it on. "quiet" falls
// below the minimum and "off" comes after the switch.
TEST_F(HostLogTest, ConsoleSinkWritesAtOrAboveItsMinimum) {
  HostLog::SetConsoleMinimum(LogType::Warning);
  ::testing::internal::CaptureStderr();
  HostLog::Log("quiet");
  HostLog::LogError("loud");
  HostLog::SetConsoleEnabled(false);
  HostLog::LogError("off");
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "Error: loud\n");
}

}  // namespace
}  // namespace orv::host
