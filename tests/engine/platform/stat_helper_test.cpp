/*
 * Checks how StatHelper routes alerts to the on-screen error list and to an HTTP upload, and how
 * its timers, debug switches and memory report write to the log. Alerts enter through AlertWindow
 * directly or through QLog errors, which reach the helper by a hook. The base fixture resets the
 * helper and records log lines with their levels. The upload fixture adds a local HTTP server and
 * a routine driver, whose frames must be run before a request arrives. Posts runs those frames and
 * splits the form bodies into fields.
 */
#include "engine/platform/stat_helper.h"

#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "engine/net/protocal.h"
#include "host/http/http_client.h"
#include "host/system/process_memory.h"
#include "tests/engine/net/http_test_util.h"
#include "tests/support/http_server.h"

namespace orv {
namespace {

// Form-encoded text back to its bytes.
std::string Decode(const std::string& s) {
  // Turns "a%20b+c" into "a b c". A '%' without two characters after it is copied as it stands, so
  // the substr below has both digits to read; std::stoi throws if they do not start with a hex
  // digit.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

class StatHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StatHelper::ResetForTest();
    // The lines and their levels are stored in parallel, and the text is copied because the
    // callback receives just a view.
    id_ = QLog::AddObserver([this](int level, std::string_view t) {
      logs_.emplace_back(t);
      levels_.push_back(level);
    });
  }
  void TearDown() override {
    QLog::RemoveObserver(id_);
    StatHelper::ResetForTest();
  }
  bool Contains(const std::string& s) {
    for (auto& l : logs_) {
      if (l.find(s) != std::string::npos) return true;
    }
    return false;
  }
  int Count(const std::string& s) {
    // Compares whole lines, where Contains accepts a part of one.
    int n = 0;
    for (auto& l : logs_) n += l == s;
    return n;
  }
  int id_ = 0;
  std::vector<std::string> logs_;
  std::vector<int> levels_;
};

TEST_F(StatHelperTest, QueuesAtMostSixScriptErrorsAndNoEngineErrors) {
  StatHelper::SetNeedShowErrorWindow(true);
  StatHelper::AlertWindow(StatHelper::kEngineAlertType, "engine", true);
  // Seven texts compete for six places: e0 to e5 stay and e6 is turned away, so a full list keeps
  // its oldest entries.
  for (int i = 0; i < 7; ++i) StatHelper::AlertWindow("lua", "e" + std::to_string(i), true);
  auto list = StatHelper::ErrorList();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list.front(), "e0");
  EXPECT_EQ(list.back(), "e5");
  EXPECT_TRUE(StatHelper::NeedShowErrorWindow());
  EXPECT_EQ(StatHelper::GetFirstErrorInfo(), "e0");
  StatHelper::RemoveFirstErrorInfo();
  EXPECT_EQ(StatHelper::GetFirstErrorInfo(), "e1");
}

// The logger sits below the helper and reaches it only through the alert hook the helper hands it
// when an alert switch is set; each test runs in a process of its own, so no earlier test fills
// the hook for it.
TEST_F(StatHelperTest, LogErrorsAndTheLoggersAlertsReachTheWindowOnceItIsOn) {
  StatHelper::SetNeedShowErrorWindow(true);
  // Level 1 is an error and reaches the list; level 3 below is a warning and does not.
  QLog::LuaLog(1, "script broke");
  QLog::LogError("engine broke");  // engine errors are uploaded, never shown
  QLog::LuaLog(3, "only a warning");
  Protocal::WriteBegin(1);
  // 300 lies above 127, the largest signed 8-bit value, so the write logs an error that has to
  // show up in the list after the script's own.
  Protocal::WriteFmt("c", {300.0});
  EXPECT_EQ(StatHelper::ErrorList(),
            (std::vector<std::string>{
                "script broke",
                "WriteFmt OverflowException, index 0, reason Value was either too large or too "
                "small for a signed 8-bit integer."}));
}

class ErrorUploadTest : public StatHelperTest {
 protected:
  void SetUp() override {
    // The base resets the helper, so it has to run before the upload switch is set.
    StatHelperTest::SetUp();
    StatHelper::SetUploadLuaError(true);
    CommonProxy::getDeviceModelFun = [] { return std::string("model-x"); };
    CommonProxy::error_url = server_.Url("/err");
    server_.Route("/err", {.status = 200, .body = "ok"});
  }
  void TearDown() override {
    CommonProxy::error_url.clear();
    CommonProxy::getDeviceModelFun = nullptr;
    Protocal::g_read_msg_type = 0;
    StatHelperTest::TearDown();
  }
  // The form fields of each request to /err, after the frames needed for `count` requests.
  std::vector<std::vector<std::pair<std::string, std::string>>> Posts(size_t count) {
    // Waits for at least `count` requests but returns whatever has arrived, so an unwanted extra
    // post also shows up in the result.
    driver_.FramesUntil([&] { return server_.Requests("/err").size() >= count; });
    std::vector<std::vector<std::pair<std::string, std::string>>> out;
    for (const auto& r : server_.Requests("/err")) {
      std::vector<std::pair<std::string, std::string>> fields;
      std::string body = r.body;
      size_t at = 0;
      // Splits before decoding, so an encoded '&' or '=' inside a value cannot break a field:
      // "a=1&b=x%26y" gives (a, 1) and (b, x&y). An empty body yields one empty pair, and a piece
      // without '=' comes back as both name and value.
      while (at <= body.size()) {
        size_t amp = body.find('&', at);
        std::string pair = body.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        fields.emplace_back(pair.substr(0, eq), Decode(pair.substr(eq + 1)));
        if (amp == std::string::npos) break;
        at = amp + 1;
      }
      out.push_back(fields);
    }
    return out;
  }
  test::RoutineDriver driver_;
  test::HttpServer server_;
};

TEST_F(ErrorUploadTest, OnePostPerDistinctTextWithTheSevenFields) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  // Texts over 200 UTF-16 units are told apart by their first 199. Here 99 emoji are 198 units and
  // the 'a' makes 199, so the X and Y that follow fall outside the compared part and the two
  // alerts count as one.
  std::string base;
  for (int i = 0; i < 99; ++i) base += emoji;
  base += "a";  // 199 units
  StatHelper::AlertWindow("lua", base + "X tail one", true);
  StatHelper::AlertWindow("lua", base + "Y tail two", true);  // same first 199 units: not again
  std::string whole;
  for (int i = 0; i < 100; ++i) whole += emoji;  // exactly 200 units: hashed whole
  StatHelper::AlertWindow("lua", whole, true);
  // The third argument asks for the upload; with false the text is not posted.
  StatHelper::AlertWindow("lua", "not asked", false);
  auto posts = Posts(2);
  ASSERT_EQ(posts.size(), 2u);
  // The two uploads run side by side: take them in the order they were raised.
  if (posts[0][4].second == whole) std::swap(posts[0], posts[1]);
  std::vector<std::string> names;
  for (auto& [k, v] : posts[0]) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"sys_type", "res_ver", "code_type", "error_id", "msg",
                                             "cur_time", "code_ver"}));
  // Field 5, the current time, is left unchecked because its value depends on when the test runs.
  EXPECT_EQ(posts[0][0].second, "model-x");
  EXPECT_EQ(posts[0][1].second, "36250");
  EXPECT_EQ(posts[0][2].second, "lua");
  EXPECT_EQ(posts[0][3].second, StatHelper::StrToMD5(base));
  EXPECT_EQ(posts[0][4].second, base + "X tail one");
  EXPECT_EQ(posts[0][6].second, "0000");
  EXPECT_EQ(posts[1][3].second, StatHelper::StrToMD5(whole));
  // The server sees a request before the client has handled the answer, so the success lines need
  // further frames.
  driver_.FramesUntil(
      [&] { return Count("upload error log success, Http Status Code: 200") == 2; });
  EXPECT_EQ(Count("upload error log success, Http Status Code: 200"), 2);
}

TEST_F(ErrorUploadTest, LogErrorsAreUploadedWithTheirKind) {
  QLog::LuaLog(1, "script broke");
  QLog::LogError("engine broke");
  QLog::LogWarning("only a warning");
  // Keyed by message because the two uploads may arrive in either order.
  std::map<std::string, std::string> kinds;  // msg -> code_type
  for (const auto& post : Posts(2)) kinds[post[4].second] = post[2].second;
  EXPECT_EQ(kinds, (std::map<std::string, std::string>{{"engine broke", "engine"},
                                                       {"script broke", "lua"}}));
}

TEST_F(ErrorUploadTest, WithoutAnEndpointTheTextStillCountsAsUploaded) {
  CommonProxy::error_url.clear();
  StatHelper::AlertWindow("lua", "first", true);
  EXPECT_EQ(Count("start upload lua error"), 1);
  EXPECT_EQ(Count("Have not get the ClientInfo.error_url, can't send wwwform"), 1);
  CommonProxy::error_url = server_.Url("/err");
  // The text was marked as uploaded although nothing was sent, so giving the endpoint back does
  // not bring it out again; "second" is the sole post.
  StatHelper::AlertWindow("lua", "first", true);
  StatHelper::AlertWindow("lua", "second", true);
  auto posts = Posts(1);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0][4].second, "second");
}

TEST_F(ErrorUploadTest, AFailingEndpointGetsThreeAttemptsAndAWarning) {
  // The fourth answer would succeed, so a fourth attempt would show both as an extra request and
  // as a success instead of the failure line.
  server_.Route("/err", {{.status = 500}, {.status = 500}, {.status = 500}, {.status = 200}});
  Protocal::g_read_msg_type = 4321;
  StatHelper::AlertWindow("lua", "boom", true);
  EXPECT_EQ(Count("upload error NetId = 4321"), 1);
  Posts(3);
  driver_.FramesUntil([&] { return Contains("upload error log failed: "); });
  EXPECT_EQ(server_.Requests("/err").size(), 3u);
  EXPECT_TRUE(Contains("upload error log failed: "));
  for (int level : levels_) EXPECT_NE(level, 1);  // never an error line: no new alert
}

// An alert raised on a worker thread used to start the upload routine on that thread.
TEST_F(ErrorUploadTest, AWorkersAlertIsUploadedFromTheMainThread) {
  std::thread::id started_on;
  HttpAccessor::StartYieldletFunc = [&](host::Routine r) {
    started_on = std::this_thread::get_id();
    return driver_.component().StartRoutine(std::move(r));
  };
  std::thread([] { StatHelper::AlertWindow("lua", "from a worker", true); }).join();
  // A default id stands for no thread: the alert was queued, and nothing was started until
  // OnUpdate ran here. The join above makes reading the variable free of a race.
  EXPECT_EQ(started_on, std::thread::id());
  StatHelper::OnUpdate();
  EXPECT_EQ(started_on, std::this_thread::get_id());
  auto posts = Posts(1);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0][4].second, "from a worker");
}

TEST_F(StatHelperTest, AlertsFromWorkerThreads) {
  StatHelper::SetNeedShowErrorWindow(true);
  StatHelper::SetUploadLuaError(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) {
        // Multiplying by 1000 keeps the texts of the eight threads distinct, for example 3007 for
        // thread 3 and step 7. Which six get into the list depends on scheduling, so the test
        // looks at the size alone.
        StatHelper::AlertWindow("lua", std::to_string(t * 1000 + i), true);
        QLog::LogError("worker {0}", i);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(StatHelper::ErrorList().size(), 6u);
}

TEST_F(StatHelperTest, TimersUseTheClock) {
  double now = 10;
  // The clock refers to the local `now`, so assigning to it moves time without waiting, and the
  // helper must not call it after the test returns. A timer that was never begun reports zero.
  StatHelper::SetClock([&] { return now; });
  auto& s = StatHelper::Instance();
  EXPECT_EQ(s.EndTimer("never"), 0.0f);
  EXPECT_EQ(Count("[key_stat] never:0.00ms"), 1);
  s.BeginTimer("load");
  now = 10.25;
  EXPECT_FLOAT_EQ(s.EndTimer("load"), 0.25f);
  EXPECT_EQ(Count("[key_stat] load:250.00ms"), 1);
  now = 10.5;
  EXPECT_FLOAT_EQ(s.EndTimer("load"), 0.5f);  // measured from the same start
}

TEST_F(StatHelperTest, DebugSwitchesLogTheirChange) {
  auto& s = StatHelper::Instance();
  s.SetOpenLogDebug(true);
  EXPECT_TRUE(s.GetOpenLogDebug());
  EXPECT_EQ(Count("set log debug : True"), 1);
  s.SetOpenLogModelDebug(true);
  EXPECT_EQ(Count("set model log debug : True"), 1);
}

TEST_F(StatHelperTest, TheMemoryLineAndTheForcedReportUseTheRecordersFigures) {
  // In units of 1024 * 1024 bytes, 5 and 6 GiB print as 5120 and 6144. The second pair divides by
  // 1024 and then by 1000: 5242880 / 1000 = 5242.9 and 6291456 / 1000 = 6291.5. The 64-bit
  // literals are needed because 6 << 30 does not fit in an int.
  host::ProcessMemory::SetHeap(
      {.reserved = uint64_t{6} << 30, .used = uint64_t{5} << 30, .unused = uint64_t{1} << 30});
  int reads = 0;
  // The value depends on the number of reads, so the 100 in the line shows that printing it asked
  // once.
  CommonProxy::GetUsedMemoryFun = [&] { return ++reads * 100; };
  StatHelper::Instance().PrintMemoryDetail();
  EXPECT_EQ(Count("PSS Memory:100  Allocate/Reserved Memory:5120/6144 usedMote / TotalMote: "
                  "5242.9/6291.5"),
            1);
  StatHelper::Instance().PrintMemPerformanceLog();  // its first line reads the used memory
  EXPECT_EQ(reads, 2);
  CommonProxy::GetUsedMemoryFun = nullptr;
  host::ProcessMemory::Reset();
}

}  // namespace
}  // namespace orv
