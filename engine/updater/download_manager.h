#pragma once
// Batch download bookkeeping: takes a list of files with one callback for the whole batch, hands
// one file per frame to the download queue of the resource store, counts files already current at
// once, counts arrivals, stores the list of files still missing ("pack/rawpack/tmp_download.json")
// every download_store_count arrivals so an interrupted update continues after a restart, computes
// the sizes and speed shown on the loading screen, and reports the batch result exactly once.
//
// Every request carries the stamp of its batch; a result of an earlier batch (still in the queue
// when its batch ended) changes nothing. The caller's list is copied: its object is never emptied
// behind its back. The entries that had not arrived when the last batch ended stay readable
// through LastUnfinishList() (the level packs keep them for a retry).
//
// Single instance; main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/singleton.h"
#include "engine/resources/down_res_info.h"
#include "engine/resources/download_result.h"
#include "engine/resources/file_type.h"
#include "engine/updater/diff_file_list.h"
#include "engine/updater/pending_list_writer.h"

namespace orv {

class DownloadManager : public Singleton<DownloadManager>,
                        public std::enable_shared_from_this<DownloadManager> {
 public:
  using DownloadAllComplete = CommonProxy::DownloadAllComplete;
  static constexpr int MaxHistorySize = 5;
  static constexpr const char* kPendingList = "pack/rawpack/tmp_download.json";

  DownloadManager() = default;

  void AddBatchDownload(const DiffFileList& list, DownloadAllComplete allCallback,
                        FileType fileType);
  void AddBatchDownload(const std::vector<std::string>& paths, int size,
                        DownloadAllComplete allCallback, FileType fileType);
  void Reset();
  void Update();
  void EachFileDownloadComplete(const DownResInfo& request);
  static int32_t Hash(const std::string& path);

  float TotalDownSize() const { return _totalDownSize; }
  void SetTotalDownSize(float mb) { _totalDownSize = mb; }
  float GetTotalDownSize() const { return _totalDownSize; }
  float ShowDownSize() const;
  float GetShowDownSize() const { return ShowDownSize(); }
  float ShowDownSpeed() const { return _currentDownSpeed; }
  float GetShowDownSpeed() const { return _currentDownSpeed; }
  int GetNeedDownCount() const { return _needDownloadCount; }
  int GetActualDownLoadCount() const { return _actualDownloadCount; }
  bool DownloadState() const { return _isDownloading; }

  const DiffFileList& LastUnfinishList() const { return last_unfinish_; }
  const DiffFileList& UnfinishList() const { return _unfinishList; }
  int32_t CurrentDownSize() const { return _currentDownSize; }
  int32_t ActualDownSize() const { return _actualDownSize; }
  uint64_t BatchStamp() const { return batch_; }

  // Milliseconds since start-up; the host's real clock unless a test steps its own.
  void SetClock(std::function<double()> now_ms) { clock_ = std::move(now_ms); }

  // Bytes to MB as shown: whole 8 KiB units, times 1/128.
  static float ToMB(int32_t bytes) { return static_cast<float>(bytes >> 13) * (1.0f / 128.0f); }

 private:
  double NowMs() const;
  void EndBatch(DownloadResult result, std::vector<std::string> files);
  void StorePendingList();
  // Sets the list's version once a stored list has landed; with `drain`, waits for the writer
  // first.
  void SettleStores(bool drain);
  void CountBytesOnDisk();

  DownloadAllComplete _downloadAllCallback;
  bool _isDownloading = false;
  float _totalDownSize = 0;
  float _currentDownSpeed = 0;
  float _lastCalcTime = 0;
  int32_t _lastCalcDownSize = 0;
  int32_t _currentDownSize = 0;
  int32_t _actualDownSize = 0;
  float _calBeginTime = 0;
  int32_t _downloadSizeZeroPoint = 0;
  int32_t _sizeNoNeedDownload = 0;
  // Bytes the batch's resumed downloads hold on disk already, counted from the batch's start on
  // (the downloader counts them only when a worker takes the file).
  int32_t _sizeOnDisk = 0;
  int32_t _needDownloadCount = 0;
  int32_t _actualDownloadCount = 0;
  std::array<float, MaxHistorySize> _historySpeedPerSec{};
  std::vector<std::string> _zipList;
  DiffFileList _downloadList;
  DiffFileList _unfinishList;
  // Paths counted in this batch (a set of paths: equal hashes of different paths both count).
  std::unordered_set<std::string> _checkCallbackList;
  int32_t _downloadStoreCount = 10;

  uint64_t batch_ = 0;  // stamp of the running batch; advanced by every Reset
  DiffFileList last_unfinish_;
  std::function<double()> clock_;
  std::unique_ptr<PendingListWriter> writer_;
};

}  // namespace orv
