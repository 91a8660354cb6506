// GCC 12 warns inside its own <regex> when building with the address sanitizer (a false
// "may be used uninitialized" in the automaton's states).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "engine/log/q_log.h"

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/util.h"
#include "engine/log/debugger.h"
#include "engine/platform/performance_module.h"
#include "engine/platform/stat_helper.h"
#include "host/files/app_paths.h"
#include "host/native/log_manager.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Puts the logger's files under a temporary directory and records every line an observer sees,
// with its level. The logger, statistics, performance and debugger state is static, so it is reset
// both before and after each test.
class QLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLog::Reset();
    StatHelper::ResetForTest();
    PerformanceModule::ResetForTest();
    Debugger::Reset();
    // Must come before Initpath, which takes the writable root from these paths; in the other
    // order the logs would not land in the temporary directory.
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();  // the logs live in Util's writable root
    observer_ = QLog::AddObserver(
        [this](int level, std::string_view t) { lines_.emplace_back(level, std::string(t)); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    QLog::Reset();
    StatHelper::ResetForTest();
    PerformanceModule::ResetForTest();
    Debugger::Reset();
  }
  // Ends logging as a side effect, so a test logs everything it needs first. Once it has run, the
  // other log files can be read directly from the directory.
  std::string LogFile(const std::string& name) {
    QLog::QuitGame();  // closes the native files so their contents are complete
    return dir_.Read("persistent/" + name);
  }
  // Splits on newlines; a final newline adds no empty last element, so the size equals the number
  // of lines written.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  test::TempDir dir_;
  int observer_ = 0;
  std::vector<std::pair<int, std::string>> lines_;
};

TEST(QLogFormat, CompositeFormattingTable) {
  struct Case {
    const char* content;
    LogArgs args;
    const char* expected;  // null: formatting fails
  };
  // A positive width pads on the left and a negative one on the right. In "{0,8:F1}|" the value
  // 1.25 lies exactly between two results and gives "1.2", which five spaces bring to eight
  // characters. The failing rows cover an index past the arguments, an unclosed brace, a lone
  // closing brace, an index that is not a number and an empty width.
  const Case cases[] = {
      {"a {0} b {1}", MakeLogArgs(1, "x"), "a 1 b x"},
      {"{{0}} {0}", MakeLogArgs(5), "{0} 5"},
      {"{1}{0}", MakeLogArgs("a", "b"), "ba"},
      {"[{0,5}]", MakeLogArgs(42), "[   42]"},
      {"[{0,-5}]", MakeLogArgs(42), "[42   ]"},
      {"[{1, 20}]", MakeLogArgs(0, "name"), "[                name]"},
      {"{0:F2}", MakeLogArgs(3.14159), "3.14"},
      {"{0:f1}", MakeLogArgs(2), "2.0"},
      {"{0:D4}", MakeLogArgs(7), "0007"},
      {"{0:X}", MakeLogArgs(255), "FF"},
      {"{0:N0}", MakeLogArgs(1234567), "1,234,567"},
      {"{0,8:F1}|", MakeLogArgs(1.25), "     1.2|"},
      {"{0} {1}", MakeLogArgs(true, 1.5), "True 1.5"},
      // A float prints at its own precision, a double at its own.
      {"{0} {1}", MakeLogArgs(1.606219f, 1.606219f * 1.0), "1.606219 1.6062190532684326"},
      {"{0:F3}", MakeLogArgs(1.606219f), "1.606"},
      {"{2}", MakeLogArgs(1, 2), nullptr},
      {"{0", MakeLogArgs(1), nullptr},
      {"a } b", MakeLogArgs(1), nullptr},
      {"{x}", MakeLogArgs(1), nullptr},
      {"{0,}", MakeLogArgs(1), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    std::string out, error;
    bool ok = QLog::Format(c.content, c.args, &out, &error);
    if (c.expected == nullptr) {
      EXPECT_FALSE(ok);
      // A failure must explain itself, because callers put no text of their own in the error
      // string.
      EXPECT_FALSE(error.empty());
    } else {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST_F(QLogTest, BadFormattingWarnsAndLogsTheContentUnchanged) {
  // Without arguments the text is not formatted at all, so its braces pass through and no warning
  // appears. The next call has one argument and asks for index 3, which gives the warning and then
  // the raw content: three lines in total.
  QLog::Log("no args {0}");
  QLog::Log("beyond {3}", 1);
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_EQ(lines_[0].second, "no args {0}");
  EXPECT_EQ(lines_[1].first, 3);
  EXPECT_NE(lines_[1].second.find("越界  内容：beyond {3}, 参数个数：1"), std::string::npos);
  EXPECT_EQ(lines_[2], std::make_pair(4, std::string("beyond {3}")));
}

TEST_F(QLogTest, AgentsWriteMainDebugAndPieces) {
  QLog::OpenLog(5);
  QLog::Log("hello {0}", "world");
  QLog::LuaLog(3, "from lua");
  QLog::DebugLog(5, "dbg {0}", MakeLogArgs(1));
  // The content "LuaLog" has no placeholders, yet its arguments are not lost: they are joined with
  // spaces, giving "LuaLog 1 a".
  QLog::DebugLog(5, "LuaLog", MakeLogArgs(1, "a"));
  // A 5000-unit text reaches the agent as 2048 + 2048 + 904.
  QLog::Log(std::string(5000, 'z'));
  // A character that would straddle a piece boundary starts the next piece.
  QLog::Log(std::string(2047, 'y') + "\xF0\x9F\x98\x80" + "tail");
  auto main = Lines(LogFile("orvgame.log"));
  // Two short lines, three pieces of the 5000-unit text and two pieces of the text with the emoji;
  // the debug lines go to their own file.
  ASSERT_EQ(main.size(), 7u);
  EXPECT_NE(main[0].find("Engine (Info): hello world"), std::string::npos);
  EXPECT_NE(main[1].find("Lua (Warn): from lua"), std::string::npos);
  std::vector<size_t> sizes;
  // Subtracts the prefix and the three characters of "): ", leaving the length of the text alone.
  for (int i = 2; i < 5; ++i) sizes.push_back(main[i].size() - main[i].find("): ") - 3);
  EXPECT_EQ(sizes, (std::vector<size_t>{2048, 2048, 904}));
  // After 2047 letters only one unit is left in the piece, too little for the emoji, so this piece
  // stops one short of 2048.
  EXPECT_EQ(main[5].substr(main[5].size() - 2047), std::string(2047, 'y'));
  EXPECT_NE(main[6].find("): \xF0\x9F\x98\x80tail"), std::string::npos);
  auto debug = Lines(dir_.Read("persistent/game_debug.log"));
  ASSERT_EQ(debug.size(), 2u);
  EXPECT_NE(debug[0].find("dbg 1"), std::string::npos);
  EXPECT_NE(debug[1].find("LuaLog 1 a"), std::string::npos);
}

TEST_F(QLogTest, LevelGatesAndSwitches) {
  QLog::OpenLog(5);
  std::vector<std::string> remote;
  // The type handed to the remote side is 0 for an error, 2 for a warning and 3 for plain or more
  // detailed lines.
  QLog::SetRemoteHandler([&](std::string_view t, std::string_view, int type) {
    remote.push_back(std::string(t) + "#" + std::to_string(type));
  });
  QLog::SetOutToLogServer(true);
  QLog::EngineLog(6, "too detailed", {});  // above the record level: remote only
  QLog::LogWarning("warned");
  // Each switch closes the file route in its own way, the whole file output here and the agent
  // below, while the remote handler keeps receiving. That leaves "warned" as the only line in the
  // file.
  QLog::SetOutToFile(false);
  QLog::LogError("no file");
  QLog::SetOutToFile(true);
  QLog::SetLogByAgent(false);
  QLog::Log("no agent");
  EXPECT_EQ(remote,
            (std::vector<std::string>{"too detailed#3", "warned#2", "no file#0", "no agent#3"}));
  auto main = Lines(LogFile("orvgame.log"));
  ASSERT_EQ(main.size(), 1u);
  EXPECT_NE(main[0].find("warned"), std::string::npos);
}

TEST_F(QLogTest, ErrorsRaiseAlertsByKind) {
  StatHelper::SetNeedShowErrorWindow(true);
  QLog::LogError("engine side");
  QLog::LuaLog(1, "script side");
  QLog::LuaLog(0, "critical");
  // Only the Lua error at level 1 is listed; the engine error and the Lua line at level 0 are not.
  EXPECT_EQ(StatHelper::ErrorList(), std::vector<std::string>{"script side"});
}

TEST_F(QLogTest, SecondRunKeepsFirstRunsLogAsLast) {
  QLog::OpenLog(5);
  QLog::Log("first run");
  QLog::QuitGame();
  // Stands in for a restart of the process: the next OpenLog finds the earlier file and keeps it
  // under the "last_" name.
  QLog::Reset();
  QLog::OpenLog(5);
  QLog::Log("second run");
  std::string main = LogFile("orvgame.log");
  std::string last = dir_.Read("persistent/last_orvgame.log");
  EXPECT_NE(last.find("first run"), std::string::npos);
  EXPECT_EQ(main.find("first run"), std::string::npos);
  EXPECT_NE(main.find("second run"), std::string::npos);
}

TEST_F(QLogTest, StreamModeWritesEachLineOnceWithPrefix) {
  QLog::OpenLog(5);
  QLog::SetLogByStreamWrite(true);
  QLog::Log("one {0}", 1);
  QLog::LuaLog(1, "two");
  // Level 9 lies above the record level of 5, so this line is dropped. The same call after
  // SetRecordLevel(9) is written, which makes four lines and not five.
  QLog::EngineLog(9, "odd level", {});
  QLog::SetRecordLevel(9);
  QLog::EngineLog(9, "odd level", {});
  QLog::DebugLog(5, "debug bare", {});
  auto main = Lines(LogFile("orvgame.log"));
  ASSERT_EQ(main.size(), 4u);
  // Lua lines carry the "Engine" prefix in this mode as well, while the DebugLog line at the end
  // has no prefix at all.
  std::regex prefix(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] Engine \((\w+)\): (.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(main[0], m, prefix)) << main[0];
  EXPECT_EQ(m[1], "Info");
  EXPECT_EQ(m[2], "one 1");
  ASSERT_TRUE(std::regex_match(main[1], m, prefix));
  EXPECT_EQ(m[1], "Error");
  ASSERT_TRUE(std::regex_match(main[2], m, prefix));
  EXPECT_EQ(m[1], "Info");  // a level without a name
  EXPECT_EQ(main[3], "debug bare");
  // The debug agent got the bare text too.
  EXPECT_NE(dir_.Read("persistent/game_debug.log").find("debug bare"), std::string::npos);
}

TEST_F(QLogTest, LogsLiveInUtilsWritableRoot) {
  QLog::OpenLog(5);
  EXPECT_EQ(std::filesystem::path(QLog::LogPath()),
            std::filesystem::path(Util::GetWritablePath("")));
  QLog::Log("kept");
  EXPECT_NE(LogFile("orvgame.log").find("kept"), std::string::npos);
}

// Without roots Util answers "/" for the writable root; the logger must not write there.
TEST_F(QLogTest, WithoutAWritableRootNoFileIsOpened) {
  // A copy, because ReplaceRoots overwrites the shared roots. The checks before the restore at the
  // end are EXPECTs, which let the test go on; a failing ASSERT would return early and leave the
  // roots empty.
  auto saved = *Util::Roots();
  Util::ReplaceRoots(UtilRoots{});
  QLog::OpenLog(5);
  EXPECT_EQ(QLog::LogPath(), "");
  bool logged = false;
  for (const auto& [level, text] : lines_) {
    logged |= level == 1 && text.find("no writable root") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  QLog::SetLogByStreamWrite(true);
  QLog::Log("nowhere");
  EXPECT_FALSE(std::filesystem::exists("orvgame.log"));  // nor beside the working directory
  // The facade still reaches the logger.
  Debugger::Log("through the facade");
  EXPECT_EQ(lines_.back().second, "through the facade");
  Util::ReplaceRoots(saved);
}

// Stream mode alone does not open a file; that takes OpenLog.
TEST_F(QLogTest, StreamModeBeforeOpenLogWritesNothing) {
  QLog::SetLogByStreamWrite(true);
  QLog::Log("early");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "persistent/orvgame.log"));
  EXPECT_EQ(lines_.size(), 1u);  // observers still see it
}

TEST_F(QLogTest, ConcurrentStreamLinesStayWhole) {
  QLog::OpenLog(5);
  QLog::SetLogByStreamWrite(true);
  // Gives 1600 lines in all; a lost line or one split in two changes the count.
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        QLog::Log("thread {0} line {1} {2}", t, i, std::string(100, 'a' + t));
    });
  }
  for (auto& th : threads) th.join();
  auto main = Lines(LogFile("orvgame.log"));
  ASSERT_EQ(main.size(), static_cast<size_t>(kThreads * kLines));
  // The group takes one letter and the back reference demands 99 more of the same, matching the
  // 100 copies each thread writes. Text from another thread mixed into a line breaks the match.
  std::regex whole(R"(\[[^\]]+\] Engine \(Info\): thread (\d) line \d+ ([a-h])\2{99})");
  for (const auto& l : main) ASSERT_TRUE(std::regex_match(l, whole)) << l;
}

TEST_F(QLogTest, DebuggerDelegatesInstalledByOpenLog) {
  // The facade has no delegates yet, so this message vanishes and is not delivered later.
  Debugger::LogError("x");
  EXPECT_TRUE(lines_.empty());
  QLog::OpenLog(5);
  Debugger::traceProvider = [] { return std::string("TRACE"); };
  Debugger::LogError("x");
  Debugger::LuaLog(4, "plain");
  Debugger::LuaLog(1, "bad");
  ASSERT_EQ(lines_.size(), 3u);
  // LogError and LuaLog add the trace with slightly different wording, and LuaLog adds it at level
  // 1 but not at level 4.
  EXPECT_EQ(lines_[0], std::make_pair(1, std::string("x \n Lua statck trace:  TRACE")));
  EXPECT_EQ(lines_[1], std::make_pair(4, std::string("plain")));
  EXPECT_EQ(lines_[2], std::make_pair(1, std::string("bad \nstatck trace:  TRACE")));
}

// LogDebug writes nothing until the switch is on, and a line refused earlier is not kept for
// later.
TEST_F(QLogTest, LogDebugFollowsTheDebugSwitch) {
  QLog::OpenLog(5);
  QLog::LogDebug("hidden");
  StatHelper::Instance().SetOpenLogDebug(true);
  QLog::LogDebug("shown {0}", 2);
  QLog::QuitGame();
  std::string debug = dir_.Read("persistent/game_debug.log");
  EXPECT_EQ(debug.find("hidden"), std::string::npos);
  EXPECT_NE(debug.find("shown 2"), std::string::npos);
}

TEST_F(QLogTest, PerformanceLogOnlyWithMemoryStatistics) {
  QLog::OpenLog(5);
  QLog::PerformanceLog("dropped");
  // Set before the performance log is opened. The line logged earlier is gone for good, not
  // queued.
  PerformanceModule::mem_static_flag = true;
  QLog::OpenPerformanceLog();
  QLog::PerformanceLog("kept {0}", MakeLogArgs(3));
  // One argument but index 1, so the content is written unformatted instead of being lost.
  QLog::PerformanceLog("bad {1}", MakeLogArgs(3));  // caught like the others
  QLog::QuitGame();
  std::string perf = dir_.Read("persistent/game_performance.log");
  EXPECT_EQ(perf.find("dropped"), std::string::npos);
  EXPECT_NE(perf.find("kept 3"), std::string::npos);
  EXPECT_NE(perf.find("bad {1}"), std::string::npos);
}

}  // namespace
}  // namespace orv
