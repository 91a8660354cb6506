/*
 * Drives download batches frame by frame on a hand-stepped clock, with a held downloader that
 * completes a request when the test says so. A batch goes from the manager to the resource service
 * and on to the held downloader; results travel back on later frames until the batch callback
 * runs. The manager and the service are singletons, so the fixture rebuilds them around each test.
 * Files and database rows are real ones in a temporary directory, and the pending list is written
 * by another thread, so one test polls for it.
 */
#include "engine/updater/download_manager.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/client_info.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/res_service.h"
#include "engine/resources/sql_tools.h"
#include "engine/updater/www_downloader2.h"
#include "host/files/app_paths.h"
#include "tests/engine/updater/www_downloader2_test_util.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

using test::HeldDownloader;

class DownloadManagerTest : public ::testing::Test {
 protected:
  // The old singletons are destroyed before the factory is installed, so the service that S()
  // creates below gets its downloaders from it.
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    ClientInfo::remoteResVersion = 42;
    ResService::DestroyInstance();
    DownloadManager::DestroyInstance();
    ResService::SetDownloaderFactory([this](DownloaderRole) {
      auto d = std::make_unique<HeldDownloader>();
      fore_ = d.get();
      return d;
    });
    S().Reset();
    S().Start();
    M().SetClock([this] { return now_ms_; });
  }
  // The clock and the factory both capture this, so neither may outlive the fixture. The statics
  // are put back because the next test shares them.
  void TearDown() override {
    DownloadManager::DestroyInstance();
    ResService::DestroyInstance();
    ResService::SetDownloaderFactory(nullptr);
    CommonProxy::ClearSlots();
    ClientInfo::remoteResVersion = 0;
  }

  static ResService& S() { return ResService::Instance(); }
  static DownloadManager& M() { return DownloadManager::Instance(); }
  // Advances both time sources by the same step, 33 ms and 0.033 s, with the manager going before
  // the service.
  void Frame() {
    now_ms_ += 33;
    M().Update();
    S().Update(0.033f);
  }
  // Builds n entries named prefix plus index and keeps the list total in step: List(20, "/f")
  // holds "/f0" to "/f19" with a size of 2000.
  static DiffFileList List(int n, const std::string& prefix, int size = 100) {
    DiffFileList l;
    for (int i = 0; i < n; ++i) {
      DataInfo info{.priority = 0, .md5 = "m", .version = 3, .size = size};
      l.Add(prefix + std::to_string(i), info);
      l.size += size;
    }
    return l;
  }
  // The callback keeps a reference to results and the raw files pointer, so both must live until
  // the batch has ended. Each call appends, which lets a test see a callback that ran twice.
  DownloadManager::DownloadAllComplete Record(std::vector<DownloadResult>& results,
                                              std::vector<std::string>* files = nullptr) {
    return [&results, files](DownloadResult r, const std::vector<std::string>& f) {
      results.push_back(r);
      if (files) *files = f;
    };
  }

  test::TempDir dir_;
  // Not owned: the service holds the downloader, and this stays null until the factory has run.
  HeldDownloader* fore_ = nullptr;
  double now_ms_ = 0;
};

TEST_F(DownloadManagerTest, TwentyFilesWithStoreCountTenStoreThePendingListOnce) {
  std::vector<DownloadResult> results;
  M().AddBatchDownload(List(20, "/f"), Record(results), FileType::NormalFile);
  EXPECT_EQ(M().GetNeedDownCount(), 20);
  const std::string pending = Util::GetWritablePath(DownloadManager::kPendingList);
  // Stops at exactly ten arrivals, so the stored list can be inspected while the other ten files
  // are still outstanding.
  for (int frame = 0; frame < 200 && M().GetActualDownLoadCount() < 10; ++frame) {
    Frame();
    fore_->FinishAll(DownloadResult::SUCCESS);
  }
  ASSERT_EQ(M().GetActualDownLoadCount(), 10);
  // The list is stored by the writer thread; its version follows on a frame after it landed.
  for (int i = 0; i < 500 && S().GetTempVersion() != 42; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    M().Update();
  }
  EXPECT_EQ(S().GetTempVersion(), 42);
  std::string error;
  auto stored = DiffFileList::FromJsonText(
      dir_.Read("persistent/" + std::string(DownloadManager::kPendingList)), &error);
  ASSERT_TRUE(stored) << error;
  // The list holds what is still to come, not what arrived: 20 - 10 = 10 files of 100 bytes, hence
  // a size of 1000.
  EXPECT_EQ(stored->Count(), 10u);
  EXPECT_EQ(stored->size, 1000);
  EXPECT_FALSE(fs::exists(pending + ".tmp"));
  fs::remove(pending);  // a second store would bring it back
  for (int frame = 0; frame < 200 && results.empty(); ++frame) {
    Frame();
    fore_->FinishAll(DownloadResult::SUCCESS);
  }
  EXPECT_EQ(results, (std::vector<DownloadResult>{DownloadResult::SUCCESS}));
  EXPECT_FALSE(fs::exists(pending));
  EXPECT_FALSE(M().DownloadState());
}

TEST_F(DownloadManagerTest, TheBatchEndWaitsForTheLastStoredList) {
  // Eleven files: the list stored at the tenth arrival holds the last one, and the next frame's
  // arrival ends the batch. The end is reported only once that list is on disk with its version.
  const std::string pending = Util::GetWritablePath(DownloadManager::kPendingList);
  // Doubles as the loop's end signal: it stays empty until the callback has run and the stored
  // file has parsed.
  std::optional<DiffFileList> at_end;
  int32_t version_at_end = 0;
  M().AddBatchDownload(
      List(11, "/f"),
      [&](DownloadResult r, const std::vector<std::string>&) {
        EXPECT_EQ(r, DownloadResult::SUCCESS);
        std::string error;
        at_end = DiffFileList::FromJsonText(
            dir_.Read("persistent/" + std::string(DownloadManager::kPendingList)), &error);
        version_at_end = S().GetTempVersion();
      },
      FileType::NormalFile);
  for (int frame = 0; frame < 200 && !at_end; ++frame) {
    Frame();
    fore_->FinishAll(DownloadResult::SUCCESS);
  }
  ASSERT_TRUE(at_end);
  // "/f0" to "/f9" had arrived when the list was stored, which leaves the eleventh file.
  EXPECT_EQ(at_end->Paths(), (std::vector<std::string>{"/f10"}));
  EXPECT_EQ(version_at_end, 42);
  EXPECT_FALSE(fs::exists(pending + ".tmp"));
}

TEST_F(DownloadManagerTest, StaleResultsOfAnEndedBatchChangeNothing) {
  S().m_download_max_retry_time = 0;  // failures report at once
  std::vector<DownloadResult> first, second;
  M().AddBatchDownload(List(2, "/a"), Record(first), FileType::NormalFile);
  Frame();
  Frame();
  ASSERT_EQ(fore_->requests.size(), 2u);
  // One failure ends the whole batch although "/a1" is still in flight; its late result is what
  // the rest of the test is about.
  fore_->Finish("/a0", DownloadResult::FAILED);
  Frame();
  EXPECT_EQ(first, (std::vector<DownloadResult>{DownloadResult::FAILED}));

  // The second batch must be running when the old result comes in, otherwise there would be
  // nothing for it to disturb.
  M().AddBatchDownload(List(1, "/b"), Record(second), FileType::NormalFile);
  Frame();
  fore_->Finish("/a1", DownloadResult::FAILED);  // of the ended batch
  Frame();
  EXPECT_TRUE(second.empty());
  EXPECT_TRUE(M().DownloadState());
  EXPECT_EQ(first.size(), 1u);  // the first batch's callback ran exactly once

  fore_->Finish("/b0", DownloadResult::SUCCESS);
  Frame();
  EXPECT_EQ(second, (std::vector<DownloadResult>{DownloadResult::SUCCESS}));
}

TEST_F(DownloadManagerTest, CurrentFilesCountAtOnceAndAreNotDownloaded) {
  dir_.Write("persistent/cur0", "x");
  // The row carries the version 3 and MD5 "m" that List() gives its entries, and the file exists
  // on disk, so the entry counts as current.
  ASSERT_TRUE(SQLTools::UpdateRes(S().info_db(), "/cur0", 3, "m"));
  std::vector<DownloadResult> results;
  M().AddBatchDownload(List(1, "/cur", 8192), Record(results), FileType::NormalFile);
  Frame();
  EXPECT_EQ(results, (std::vector<DownloadResult>{DownloadResult::SUCCESS}));
  // The pointer may still be null here, since nothing had to be downloaded.
  EXPECT_TRUE(fore_ == nullptr || fore_->requests.empty());
}

TEST_F(DownloadManagerTest, EmptyListSucceedsAtOnce) {
  std::vector<DownloadResult> results;
  M().AddBatchDownload(DiffFileList{}, Record(results), FileType::NormalFile);
  // No frame has run yet: the callback is called from within AddBatchDownload itself.
  EXPECT_EQ(results, (std::vector<DownloadResult>{DownloadResult::SUCCESS}));
  EXPECT_FALSE(M().DownloadState());
}

TEST_F(DownloadManagerTest, ZipBatchPassesItsPathsAndDuplicatesCountOnce) {
  std::vector<DownloadResult> results;
  std::vector<std::string> files;
  M().AddBatchDownload(List(2, "/z", 8192), Record(results, &files), FileType::ZipFile);
  Frame();
  Frame();
  ASSERT_EQ(fore_->requests.size(), 2u);
  EXPECT_EQ(fore_->requests[0].FileType, FileType::ZipFile);
  DownResInfo dup = fore_->requests[0];
  dup.Result = DownloadResult::SUCCESS;
  // Reports the same file twice, bypassing the downloader. FinishAll below then completes the held
  // requests as well, and the batch must still end once with both paths.
  M().EachFileDownloadComplete(dup);
  M().EachFileDownloadComplete(dup);
  EXPECT_EQ(M().GetActualDownLoadCount(), 1);
  EXPECT_FLOAT_EQ(M().ShowDownSize(), 0);  // the held downloader has counted nothing yet
  fore_->FinishAll(DownloadResult::SUCCESS);
  Frame();
  Frame();
  EXPECT_EQ(results, (std::vector<DownloadResult>{DownloadResult::SUCCESS}));
  EXPECT_EQ(files, (std::vector<std::string>{"/z0", "/z1"}));
}

// A resumed download showed only its new bytes until a worker took the file, then jumped by the
// bytes on disk. The batch counts them from its first frame on, and once only.
TEST_F(DownloadManagerTest, BytesOfAResumedFileCountFromTheFirstFrame) {
  const int saved = WWWDownloader2::sizeAllowResumeDownload;
  // Lowered so that these files of 81920 bytes qualify for resuming. It is a static, so it is
  // restored at the end, and the checks in between are EXPECTs, which do not return early.
  WWWDownloader2::sizeAllowResumeDownload = 1000;
  dir_.Write("persistent/r0.part", std::string(8192 * 3, 'p'));
  dir_.Write("persistent/r0.version", "3");
  dir_.Write("persistent/r1.part", std::string(8192 * 5, 'p'));
  dir_.Write("persistent/r1.version", "2");  // another version: downloaded from the start
  std::vector<DownloadResult> results;
  M().AddBatchDownload(List(2, "/r", 8192 * 10), Record(results), FileType::NormalFile);
  // Just the part file with the matching version 3 counts: 3 * 8192 bytes is 3/128 MB. The five
  // blocks of "/r1" are left out.
  EXPECT_FLOAT_EQ(M().ShowDownSize(), 3.0f / 128);
  Frame();
  // The same value after a frame shows that the bytes on disk were not added a second time.
  EXPECT_FLOAT_EQ(M().ShowDownSize(), 3.0f / 128);
  WWWDownloader2::sizeAllowResumeDownload = saved;
}

TEST_F(DownloadManagerTest, SizesSpeedAndHash) {
  // Sizes are counted in whole blocks of 8192 bytes, 128 to the megabyte, so 8191 bytes round down
  // to zero.
  EXPECT_FLOAT_EQ(DownloadManager::ToMB(8191), 0.0f);
  EXPECT_FLOAT_EQ(DownloadManager::ToMB(8192), 1.0f / 128);
  EXPECT_EQ(DownloadManager::Hash("ab"), 97 * 131 + 98);
  // The two UTF-8 bytes decode to the single unit U+00E9; hashing them byte by byte would give
  // another value.
  EXPECT_EQ(DownloadManager::Hash("\xC3\xA9"), 0xE9);  // one UTF-16 unit

  std::vector<DownloadResult> results;
  M().AddBatchDownload(List(1, "/s", 1 << 20), Record(results), FileType::NormalFile);
  EXPECT_FLOAT_EQ(M().TotalDownSize(), 1.0f);
  now_ms_ = 5000;
  M().Update();  // first sample: no progress yet
  fore_->speed = 50000;
  now_ms_ = 6000;
  M().Update();
  // The one non-zero sample, 50000 / 1000 = 50, is divided by the full history length and not by
  // the number of samples taken so far, so the shown speed climbs gradually.
  EXPECT_FLOAT_EQ(M().ShowDownSpeed(), 50000.0f / 1000 / DownloadManager::MaxHistorySize);
}

}  // namespace
}  // namespace orv
