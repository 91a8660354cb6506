/*
 * Checks how a level's list of files is built from JSON text, downloaded and reported through a
 * callback. A held downloader replaces the real one, so requests wait until the test finishes them
 * with a chosen result. Calls to Frame then carry requests out to that downloader and results back
 * to the level's callback. The managers are singletons, so the fixture destroys them before and
 * after a test to keep state from passing between tests.
 */
#include "engine/updater/level_pack_manager.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/client_info.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/res_service.h"
#include "engine/resources/sql_tools.h"
#include "engine/updater/download_manager.h"
#include "host/files/app_paths.h"
#include "host/lua/binder.h"
#include "host/lua/state.h"
#include "tests/engine/updater/www_downloader2_test_util.h"
#include "tests/support/temp_dir.h"

namespace orv {
// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function with internal linkage.
void BindLevelPackManager(host::lua::Binder& b);

namespace {

using Call = std::tuple<int, int, bool>;

class LevelPackManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paths are redirected to the temporary folder before Initpath and before the managers are
    // used again, so the test works on its own files.
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    ResService::DestroyInstance();
    DownloadManager::DestroyInstance();
    LevelPackManager::DestroyInstance();
    // Installed after the old service is destroyed and before the next one is first used. The
    // service owns the downloader; fore_ just points to the one made last.
    ResService::SetDownloaderFactory([this](DownloaderRole) {
      auto d = std::make_unique<test::HeldDownloader>();
      fore_ = d.get();
      return d;
    });
    S().Reset();
    // Without retries, one FAILED result is final, and the failure test can count on it.
    S().m_download_max_retry_time = 0;
  }
  void TearDown() override {
    LevelPackManager::DestroyInstance();
    DownloadManager::DestroyInstance();
    ResService::DestroyInstance();
    // The factory captures this fixture, so it must not stay installed after the fixture is gone.
    ResService::SetDownloaderFactory(nullptr);
    CommonProxy::ClearSlots();
  }
  static ResService& S() { return ResService::Instance(); }
  static LevelPackManager& L() { return LevelPackManager::Instance(); }
  void Frame() {
    DownloadManager::Instance().Update();
    S().Update(0.033f);
  }
  LevelPackManager::LevelCallback Record() {
    return [this](int level, int n, bool ok) { calls_.emplace_back(level, n, ok); };
  }

  test::TempDir dir_;
  test::HeldDownloader* fore_ = nullptr;
  std::vector<Call> calls_;
};

// Sizes and versions come both as numbers and as strings, as in "/l/b", and both forms must be
// read: 10 + 20 + 30 gives the size of 60 checked below.
constexpr const char* kThree =
    R"({"/l/a": {"size": 10, "md5": "m", "version": 2},
        "/l/b": {"size": "20", "md5": "m", "version": "2"},
        "/l/c": {"size": 30, "md5": "m", "version": 2}})";

TEST_F(LevelPackManagerTest, UnknownLevelCallsBackFalse) {
  // The callback runs inside the call, with no frame needed, even though the call itself returns
  // false.
  EXPECT_FALSE(L().DownloadLevelRes(3, 0, Record()));
  EXPECT_EQ(calls_, (std::vector<Call>{{3, 0, false}}));
}

TEST_F(LevelPackManagerTest, CurrentFilesGiveAnEmptyListThatSucceedsAtOnce) {
  // The database now holds "/l/a" with the same version and md5 as the list, so nothing is left to
  // fetch and the count is 0.
  ASSERT_TRUE(SQLTools::UpdateRes(S().info_db(), "/l/a", 2, "m"));
  EXPECT_EQ(L().SetLevelPackList(1, R"({"/l/a": {"size": 1, "md5": "m", "version": 2}})"), 0);
  EXPECT_TRUE(L().DownloadLevelRes(1, 0, Record()));
  EXPECT_EQ(calls_, (std::vector<Call>{{1, 0, true}}));
}

TEST_F(LevelPackManagerTest, StoredListIgnoresLaterTextAndBadMembersFail) {
  EXPECT_EQ(L().SetLevelPackList(1, kThree), 3);
  EXPECT_EQ(L().LevelList(1)->size, 60);
  // Level 1 already has its list, so the new text is ignored and the old count of 3 comes back.
  EXPECT_EQ(L().SetLevelPackList(1, "{}"), 3);
  EXPECT_EQ(L().SetLevelPackList(2, "{}"), 0);
  // An empty object stores no list, so the level remains unknown.
  EXPECT_EQ(L().LevelList(2), nullptr);
  EXPECT_EQ(L().SetLevelPackList(4, R"({"/x": {"size": 1, "md5": "m", "version": 2},
                                         "/y": {"size": 1, "version": 2}})"),
            -1);
  ASSERT_NE(L().LevelList(4), nullptr);
  EXPECT_EQ(L().LevelList(4)->Count(), 1u);  // the members before the bad one stay
  // A path that climbs out with ".." is left out without failing the whole text, hence 0 and not
  // -1.
  EXPECT_EQ(L().SetLevelPackList(5, R"({"../up": {"size": 1, "md5": "m", "version": 2}})"), 0);
  EXPECT_EQ(L().SetLevelPackList(6, "not json"), -1);
}

// A failed level download was reported as success and the level's list was emptied, so the
// files that had not arrived were never fetched again.
TEST_F(LevelPackManagerTest, FailureReportsFalseAndKeepsUnfinishedEntries) {
  ASSERT_EQ(L().SetLevelPackList(7, kThree), 3);
  ASSERT_TRUE(L().DownloadLevelRes(7, 4, Record()));
  // The second argument of the download call becomes the number of download threads.
  EXPECT_EQ(S().m_download_thread_num, 4);
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(fore_->requests.size(), 3u);
  fore_->Finish("/l/a", DownloadResult::SUCCESS);
  Frame();
  fore_->Finish("/l/b", DownloadResult::FAILED);
  Frame();
  fore_->Finish("/l/c", DownloadResult::FAILED);  // a second failure of the ended batch
  Frame();
  // One callback for the batch despite two failures. Its second value is 2, matching the two
  // entries still unfinished.
  EXPECT_EQ(calls_, (std::vector<Call>{{7, 2, false}}));
  EXPECT_EQ(L().LevelList(7)->Paths(), (std::vector<std::string>{"/l/b", "/l/c"}));

  calls_.clear();
  ASSERT_TRUE(L().DownloadLevelRes(7, 0, Record()));
  for (int i = 0; i < 3; ++i) Frame();
  // "/l/a" arrived in the first attempt and left the list, so the repeat requests two files.
  ASSERT_EQ(fore_->requests.size(), 2u);
  fore_->FinishAll(DownloadResult::SUCCESS);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(calls_, (std::vector<Call>{{7, 0, true}}));
  EXPECT_EQ(L().LevelList(7)->Count(), 0u);
}

TEST_F(LevelPackManagerTest, LuaBinding) {
  host::lua::State state;
  lua_State* Ls = state.L();
  host::lua::Binder b(Ls);
  BindLevelPackManager(b);
  const int top = lua_gettop(Ls);
  std::string error;
  ASSERT_TRUE(state.DoBuffer(
      "local m = LevelPackManager.GetInstance() "
      "count = m:SetLevelPackList(9, '{\"/q\": {\"size\": 5, \"md5\": \"m\", \"version\": 1}}') "
      "m:DownloadLevelRes(3, 0, function(l, n, ok) got = {l, n, ok} end) "
      "m:GetDownLoadInfo(function(...) info = select('#', ...) end) "
      "state = m:GetDownloadState()",
      "=test", &error))
      << error;
  EXPECT_EQ(lua_gettop(Ls), top);
  // Asks for six results, which then lie at -6 (count) to -1 (state). The five values seen by the
  // second callback were counted with select('#'), which counts nils too.
  ASSERT_TRUE(
      state.DoBuffer("return count, got[1], got[2], got[3], info, state", "=test", &error, 6))
      << error;
  EXPECT_EQ(lua_tointeger(Ls, -6), 1);
  EXPECT_EQ(lua_tointeger(Ls, -5), 3);
  EXPECT_EQ(lua_tointeger(Ls, -4), 0);
  EXPECT_FALSE(lua_toboolean(Ls, -3));
  EXPECT_EQ(lua_tointeger(Ls, -2), 5);
  EXPECT_FALSE(lua_toboolean(Ls, -1));
  lua_settop(Ls, top);
}

}  // namespace
}  // namespace orv
