#include "engine/platform/stat_helper.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/q_log.h"

namespace orv {
namespace {

class StatHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StatHelper::ResetForTest();
    id_ = QLog::AddObserver([this](int, std::string_view t) { logs_.emplace_back(t); });
  }
  void TearDown() override {
    QLog::RemoveObserver(id_);
    StatHelper::ResetForTest();
  }
  int Count(const std::string& s) {
    int n = 0;
    for (auto& l : logs_) n += l == s;
    return n;
  }
  int id_ = 0;
  std::vector<std::string> logs_;
};

TEST_F(StatHelperTest, QueuesAtMostSixScriptErrorsAndNoEngineErrors) {
  StatHelper::SetNeedShowErrorWindow(true);
  StatHelper::AlertWindow(StatHelper::kEngineAlertType, "engine", true);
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

TEST_F(StatHelperTest, UploadsEachTextOnceByItsFirst199Units) {
  StatHelper::SetUploadLuaError(true);
  std::vector<std::vector<std::pair<std::string, std::string>>> sent;
  StatHelper::SetErrorSender([&](const std::string& url, const auto& form) {
    EXPECT_EQ(url, "http://errors");
    sent.push_back(form);
  });
  // Without an endpoint: logged, and the text counts as uploaded.
  StatHelper::AlertWindow("lua", "first", true);
  EXPECT_EQ(Count("start upload lua error"), 1);
  EXPECT_EQ(Count("Have not get the ClientInfo.error_url, can't send wwwform"), 1);
  StatHelper::SetErrorUrl("http://errors");
  StatHelper::AlertWindow("lua", "first", true);
  EXPECT_TRUE(sent.empty());
  std::string base(199, 'a');
  StatHelper::AlertWindow("lua", base + "X tail one", true);
  StatHelper::AlertWindow("lua", base + "Y tail two", true);     // same first 199: not again
  StatHelper::AlertWindow("lua", std::string(200, 'b'), false);  // not asked to upload
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][2], std::make_pair(std::string("code_type"), std::string("lua")));
  EXPECT_EQ(sent[0][3].second, StatHelper::StrToMD5(base));
  EXPECT_EQ(sent[0][4].second, base + "X tail one");
  EXPECT_EQ(StatHelper::StrToMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(StatHelperTest, AlertsFromWorkerThreads) {
  StatHelper::SetNeedShowErrorWindow(true);
  StatHelper::SetUploadLuaError(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) {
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

}  // namespace
}  // namespace orv
