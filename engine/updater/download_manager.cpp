/*
 * Feeds a batch of files to the resource store and follows it to one result. AddBatchDownload
 * fills two lists with the same entries: Update drains _downloadList by one entry per call, while
 * _unfinishList shrinks only as successful results reach EachFileDownloadComplete. The last
 * arrival or the first failure leads to EndBatch, which calls Reset and then the batch callback.
 * Reset clears the counters and lists these steps share and advances the stamp that tells late
 * results from current ones. Update must keep being called, as it also measures the speed and
 * picks up the version of a stored list.
 */
#include "engine/updater/download_manager.h"

#include <filesystem>
#include <numeric>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/client_info.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "engine/updater/www_downloader2.h"
#include "host/files/files.h"
#include "host/loop/time.h"

namespace orv {
namespace {

// Keeps the low 32 bits, so 2147483648 becomes -2147483648.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

double DownloadManager::NowMs() const {
  return clock_ ? clock_() : host::Time::realtimeSinceStartupAsDouble() * 1000.0;
}

int32_t DownloadManager::Hash(const std::string& path) {
  // Over UTF-16 code units, wrapping.
  uint32_t h = 0;
  // Each UTF-8 sequence is decoded to a code point and fed to the hash as one or two UTF-16 units.
  // "ab" gives 97 * 131 + 98 = 12805; U+1F600 goes in as the pair 0xD83D, 0xDE00. A sequence cut
  // off by the end of the string uses the bytes it has.
  std::size_t i = 0;
  auto unit = [&](uint32_t c) { h = h * 131u + c; };
  while (i < path.size()) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    uint32_t cp = c;
    int extra = 0;
    if (c >= 0xF0) {
      cp = c & 0x07, extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F, extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F, extra = 1;
    }
    ++i;
    for (int k = 0; k < extra && i < path.size(); ++k, ++i) {
      cp = (cp << 6) | (static_cast<unsigned char>(path[i]) & 0x3F);
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return static_cast<int32_t>(h);
}

void DownloadManager::Reset() {
  SettleStores(true);  // no list of the old batch lands after this
  _totalDownSize = 0;
  _currentDownSpeed = 0;
  _needDownloadCount = 0;
  _actualDownloadCount = 0;
  _currentDownSize = 0;
  _actualDownSize = 0;
  _isDownloading = false;
  _calBeginTime = static_cast<float>(NowMs());
  _downloadList.Clear();
  _unfinishList.Clear();
  _checkCallbackList.clear();
  _zipList.clear();
  _downloadStoreCount = ClientInfo::ReadConfigNumber("EngineModule.download_store_count");
  // EachFileDownloadComplete divides by this count, so it must never be zero.
  if (_downloadStoreCount <= 0) _downloadStoreCount = 10;
  ResService* svc = ResService::GetInstance(0);
  // The store's counter is not restarted for a batch; ShowDownSize subtracts this reading to begin
  // from zero.
  _downloadSizeZeroPoint = svc ? svc->GetDownloadSizeFetched() : 0;
  _sizeNoNeedDownload = 0;
  _sizeOnDisk = 0;
  ++batch_;
}

void DownloadManager::AddBatchDownload(const DiffFileList& list, DownloadAllComplete allCallback,
                                       FileType fileType) {
  Reset();
  // Reset has emptied both working lists by now but leaves last_unfinish_ alone, so a caller can
  // pass LastUnfinishList() straight back for a retry.
  _downloadList = list;
  _downloadList.file_type = fileType;
  _totalDownSize = ToMB(list.size);
  QLog::Log("need to download: {0} M", _totalDownSize);
  _downloadAllCallback = std::move(allCallback);
  _needDownloadCount = static_cast<int32_t>(_downloadList.Count());
  _isDownloading = true;
  // The paths are saved now because Update empties _downloadList long before the callback needs
  // them.
  if (fileType == FileType::ZipFile) _zipList = _downloadList.Paths();
  if (!_downloadList.Empty()) {
    // This copy shares the DataInfo objects but has its own entries and size, so the two lists can
    // shrink at different times.
    _unfinishList = _downloadList;
    CountBytesOnDisk();
  } else {
    EndBatch(DownloadResult::SUCCESS, {});
  }
}

void DownloadManager::CountBytesOnDisk() {
  ResService* svc = ResService::GetInstance(0);
  int64_t total = 0;
  for (const auto& [path, info] : _downloadList.list()) {
    if (!info) continue;
    const std::string output = Util::GetWritablePath(path);
    // A file the batch will not download (current already) counts in full later.
    if (svc && host::FileExists(output) && !svc->CheckIsNeedUpdate(path, info->version)) continue;
    int64_t size = info->size;
    if (size < 1 && svc) size = svc->GetRemoteResSize(path);
    total += WWWDownloader2::ResumableBytes(host::Files::Current(), output, info->version, size);
  }
  _sizeOnDisk = Wrap(total);
}

void DownloadManager::AddBatchDownload(const std::vector<std::string>& paths, int size,
                                       DownloadAllComplete allCallback, FileType fileType) {
  Reset();
  _downloadAllCallback = std::move(allCallback);
  _isDownloading = true;
  _needDownloadCount = static_cast<int32_t>(paths.size());
  ResService* svc = ResService::GetInstance(0);
  for (const std::string& raw : paths) {
    const std::string path = StringUtil::Trim(raw);
    DataInfo info;
    info.priority = 0;
    if (svc) {
      info.md5 = svc->GetRemoteResMd5(path);
      info.version = svc->GetRemoteResVersion(path);
    }
    auto shared = std::make_shared<DataInfo>(info);
    // A repeated path arrives only once. For a, a and b the count set below is 2; the 3 of the raw
    // vector would never be reached and the batch would not end.
    if (_downloadList.Contains(path)) continue;
    if (_downloadList.Add(path, shared)) _unfinishList.Add(path, shared);
  }
  _downloadList.file_type = fileType;
  _unfinishList.file_type = fileType;
  if (fileType == FileType::ZipFile) _zipList = _downloadList.Paths();
  _totalDownSize = ToMB(size);
  // Refused paths never arrive: the batch counts what it can download.
  _needDownloadCount = static_cast<int32_t>(_downloadList.Count());
  CountBytesOnDisk();
  if (_needDownloadCount == 0) EndBatch(DownloadResult::SUCCESS, {});
}

void DownloadManager::Update() {
  SettleStores(false);
  if (auto entry = _downloadList.TakeFirst()) {
    const auto& [path, info] = *entry;
    DownResInfo request;
    request.Path = path;
    request.md5 = info->md5;
    request.priority = info->priority;
    request.version = info->version;
    request.size = info->size;
    request.check_md5 = info->check_md5;
    request.OutputPath = Util::GetWritablePath(path);
    request.FileType = _downloadList.file_type;
    // The request may outlive the manager, so its callback holds only a weak pointer, along with
    // the stamp of the batch that made it.
    std::weak_ptr<DownloadManager> self = weak_from_this();
    const uint64_t stamp = batch_;
    request.Callback = [self, stamp](const DownResInfo& finished) {
      auto me = self.lock();
      if (!me) return;
      if (me->batch_ != stamp || !me->_isDownloading) {
        QLog::Log("DownloadManager ignores a result of an ended batch: {0} {1}", finished.Path,
                  DownloadResultName(finished.Result));
        return;
      }
      me->EachFileDownloadComplete(finished);
    };
    ResService* svc = ResService::GetInstance(0);
    if (svc && host::FileExists(request.OutputPath) &&
        !svc->CheckIsNeedUpdate(path, request.version)) {
      request.Result = DownloadResult::SUCCESS;
      if (request.size < 1) request.size = svc->GetRemoteResSize(path);
      // Added before the completion call, which may end the batch: Reset then zeroes this sum, and
      // a later addition would leak into the next batch.
      _sizeNoNeedDownload += request.size;
      EachFileDownloadComplete(request);
      return;
    }
    request.Result = DownloadResult::UNHANDLE;
    if (svc) {
      svc->CreateNewLoadQuest(std::move(request));
    } else {
      QLog::LogError("DownloadManager: no resource store for {0}", path);
      request.Result = DownloadResult::FAILED;
      EachFileDownloadComplete(request);
      return;
    }
  }

  if (_isDownloading) {
    const double now = NowMs();
    if (now - _lastCalcTime >= 1000.0) {
      ResService* svc = ResService::GetInstance(0);
      const int32_t counter = svc ? svc->GetDownloadSizeForSpeed() : 0;
      int32_t progress = 0;
      // The difference is wrapped so that a counter overflow still counts: from 2147483647 to
      // -2147483648 gives 1. A counter that fell back gives a progress of 0 and leaves the last
      // reading as it was.
      if (Wrap(int64_t{counter} - _lastCalcDownSize) > 0) {
        progress = Wrap(int64_t{counter} - _lastCalcDownSize);
        _lastCalcDownSize = counter;
      }
      const double elapsed = now - _lastCalcTime;
      if (elapsed > 0) {
        for (int i = 0; i + 1 < MaxHistorySize; ++i) {
          _historySpeedPerSec[i] = _historySpeedPerSec[i + 1];
        }
        // Bytes per millisecond equal thousands of bytes per second: 512000 bytes in 1000 ms give
        // 512. The shown speed is the mean of five samples, so after four empty ones this reads
        // 102.4.
        _historySpeedPerSec[MaxHistorySize - 1] = static_cast<float>(progress / elapsed);
        _currentDownSpeed =
            std::accumulate(_historySpeedPerSec.begin(), _historySpeedPerSec.end(), 0.0f) /
            MaxHistorySize;
      }
      _lastCalcTime = static_cast<float>(now);
    }
  }
}

void DownloadManager::EachFileDownloadComplete(const DownResInfo& request) {
  QLog::Log("EachFileDownloadComplete: {0} {1}", request.Path, DownloadResultName(request.Result));
  if (!_isDownloading) return;
  // One failed file ends the whole batch; what had not arrived by then remains in last_unfinish_.
  if (request.Result != DownloadResult::SUCCESS) {
    EndBatch(request.Result, {});
    return;
  }
  const std::string path = CommonProxy::NormalizePath(request.Path);
  // A second success for the same path must not count, or the batch could reach its total with
  // files still missing.
  if (!_checkCallbackList.insert(path).second) return;
  _currentDownSize += request.size;
  _actualDownSize += request.size;
  _unfinishList.size -= request.size;
  ++_actualDownloadCount;
  // Removed before the store below, so the saved list no longer names this file. With a store
  // count of 10 and 20 files, only the tenth arrival saves: at the twentieth the list is empty.
  _unfinishList.Remove(path);
  if (_actualDownloadCount % _downloadStoreCount == 0 && !_unfinishList.Empty()) {
    StorePendingList();
  }
  if (_actualDownloadCount == _needDownloadCount) {
    EndBatch(DownloadResult::SUCCESS, _zipList);  // empty unless a ZipFile batch
  }
}

void DownloadManager::StorePendingList() {
  // A hint for the next start, stored every few arrivals by the writer thread, so a frame waits
  // neither for the text nor for the disk (see PendingListWriter). `tmp_version` follows once the
  // list has landed.
  const std::string target = Util::GetWritablePath(kPendingList);
  if (target.empty()) {
    QLog::LogError("DownloadManager could not store the pending list {0}", kPendingList);
    return;
  }
  SettleStores(false);
  if (!writer_) writer_ = std::make_unique<PendingListWriter>();
  // The snapshot holds DataInfo values, so the writer shares no object with the lists that change
  // here.
  writer_->Submit(target, _unfinishList.TakeSnapshot(), ClientInfo::remoteResVersion);
}

void DownloadManager::SettleStores(bool drain) {
  if (!writer_) return;
  if (drain) writer_->Drain();
  const std::optional<int32_t> version = writer_->TakeStored();
  if (!version) return;
  if (ResService* svc = ResService::GetInstance(0)) svc->SetTempVersion(*version);
}

// The files come by value because the caller passes _zipList, which Reset clears before the
// callback reads them.
void DownloadManager::EndBatch(DownloadResult result, std::vector<std::string> files) {
  // Reset first: the callback may start the next batch, and results still in the queue are
  // stale from here on.
  SettleStores(true);  // the batch's last list is on disk before its end is reported
  DownloadAllComplete callback = std::move(_downloadAllCallback);
  _downloadAllCallback = nullptr;
  // Copied before Reset empties the list; after a complete batch it is empty.
  last_unfinish_ = _unfinishList;
  Reset();
  // Nothing may follow this call, since the callback can already have started another batch in the
  // same fields.
  if (callback) callback(result, files);
}

float DownloadManager::ShowDownSize() const {
  ResService* svc = ResService::GetInstance(0);
  // The network bytes rather than the progress counter: the bytes a resumed download found on
  // disk are in _sizeOnDisk from the first frame on, and must not count twice once a worker
  // takes the file.
  const int64_t fetched = svc ? svc->GetDownloadSizeFetched() : 0;
  // With 5000000 fetched, a zero point of 3000000, 1000000 already current and 500000 resumable,
  // the sum is 3500000 bytes: 427 whole units of 8 KiB, shown as about 3.34 MB.
  return ToMB(Wrap(fetched + _sizeNoNeedDownload + _sizeOnDisk - _downloadSizeZeroPoint));
}

}  // namespace orv
