/*
 * Unpacks resource archives on a worker thread and puts the entries that are needed and match
 * their expected MD5 in place as resource files. UnzipFile queues a request and wakes the worker;
 * WorkerLoop hands it to Extract and then to the finished list, from which Update runs its
 * callback. For each entry ExtractEntry writes a temporary file and adds it to a batch, and
 * CommitBatch flushes the batch, renames its files and records their versions. Requests change
 * hands through the two queues, and versions_ points into the request being extracted, so it is
 * set only while Extract runs.
 */
#include "engine/updater/zip_loader.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "engine/resources/res_service.h"
#include "engine/updater/www_downloader2.h"

namespace orv {
// --- ZipLoader ----------------------------------------------------------------------------------

ZipLoader::~ZipLoader() {
  // The flags change before the wake, so a worker coming out of Wait finds quit_ set at its loop
  // test. quit_ is read only between requests: Join waits for a running Extract to end, and
  // requests still queued are not run.
  quit_.store(true);
  _threadStartFlag.store(false);
  UnzipEvent.WakeAll();
  UnzipEvent.Set();
  _zipThread.Join();
}

// The thread is created by the first call. If it can't start, the request is queued all the same
// and its id returned, and the next call tries the start again.
int ZipLoader::UnzipFile(std::vector<std::string> fileList, UnzipCallback callback) {
  if (!_zipThread.started()) {
    _zipThread = host::threads::Thread([this] { WorkerLoop(); },
                                       static_cast<std::size_t>(HttpAccessor::threadStackSize));
    if (!_zipThread.started()) QLog::LogError("[keypath] ZipLoader could not start its thread");
  }
  _threadStartFlag.store(true);
  _stopUnzipFlag.store(false);
  UnzipRequest request;
  request.Id = GetTaskId();
  request.FileList = std::move(fileList);
  request.UnzipCallbackList = std::move(callback);
  request.Result = UnzipResult::Waiting;
  // The lists the request is checked against: a reload while it runs does not touch them.
  if (ResService* svc = ResService::GetInstance(0)) request.versions = svc->Snapshot();
  // Copied out because the request is moved into the queue on the next line. The push comes before
  // the Set, so a worker woken by it finds the request.
  const int id = request.Id;
  _unzipList.Push(std::move(request));
  UnzipEvent.Set();
  return id;
}

// Delivers at most one result per call, and the callback runs on the caller's thread. A request
// queued without a callback is dropped here silently.
void ZipLoader::Update() {
  auto done = _unzipFinishList.TryPop();
  if (done && done->UnzipCallbackList) done->UnzipCallbackList(done->Result);
}

void ZipLoader::WorkerLoop() {
  while (!quit_.load()) {
    // While the start flag is down, requests stay in the queue and the worker sleeps as if there
    // were none.
    auto request = _threadStartFlag.load() ? _unzipList.TryPop() : std::nullopt;
    if (!request) {
      UnzipEvent.Wait();
      continue;
    }
    Extract(*request);
    _unzipFinishList.Push(std::move(*request));
  }
}

// Success stands until something fails, and a later failure replaces an earlier one. A bad MD5 or
// a refused path costs only that entry, a write or commit failure ends the archive, and an archive
// that can't be opened or read ends the whole request.
void ZipLoader::Extract(UnzipRequest& request) {
  QLog::Log("[keypath] ZipLoader unzip_begin");
  request.Result = UnzipResult::Success;
  versions_ = request.versions ? &*request.versions : nullptr;
  _currentUnzippedByte.store(0);
  std::vector<char> buffer(kCopyBufferSize);
  for (const std::string& package : request.FileList) {
    const std::string zip_path = Util::GetWritablePath(package);
    std::string error;
    auto archive = zip_path.empty() ? nullptr : host::ZipReader::Open(zip_path, &error);
    if (!archive) {
      if (zip_path.empty()) error = "path refused";
      const std::string& shown = zip_path.empty() ? package : zip_path;
      QLog::LogError("[keypath]\tZipLoader unzip_error\tzip_file[{0}]\terror[{1}]", shown, error);
      request.Result = UnzipResult::UnzipError;
      break;
    }
    bool stop_request = false;
    std::vector<Pending> batch;
    const std::size_t count = archive->Count();
    for (std::size_t i = 0; i < count && !_stopUnzipFlag.load(); ++i) {
      auto info = archive->Entry(i, &error);
      EntryOutcome outcome =
          info ? ExtractEntry(*archive, i, *info, buffer, batch, &error) : EntryOutcome::ReadError;
      if (outcome == EntryOutcome::Md5Error) {
        request.Result = UnzipResult::ResMd5Error;
      } else if (outcome == EntryOutcome::Refused) {
        QLog::LogError("[keypath]\tZipLoader res_path_refused\tres[{0}]", info->name);
        request.Result = UnzipResult::ResWriteError;
      } else if (outcome == EntryOutcome::WriteError) {
        // Ends this archive only; the next one is still opened.
        QLog::LogError("[keypath]\tZipLoader res_write_error\tres[{0}]",
                       CommonProxy::NormalizePath(info->name));
        request.Result = UnzipResult::ResWriteError;
        break;
      } else if (outcome == EntryOutcome::CommitError) {
        // Not logged here, since CommitBatch has already named the entry. It also emptied the
        // batch, so the call after the loop has nothing to do and this result stays.
        request.Result = UnzipResult::ResWriteError;
        break;
      } else if (outcome == EntryOutcome::ReadError) {
        QLog::LogError("[keypath]\tZipLoader unzip_error\tzip_file[{0}]\terror[{1}]", zip_path,
                       error);
        request.Result = UnzipResult::UnzipError;
        stop_request = true;
        break;
      }
    }
    // The entries checked before a failure or a stop are put in place as they would have been
    // one by one.
    if (!CommitBatch(batch)) request.Result = UnzipResult::ResWriteError;
    // Tested before the stop flag, so a read error is not reported as a cancel when both happen.
    if (stop_request) break;
    if (_stopUnzipFlag.load()) {
      QLog::Log("[keypath]\tZipLoader user_cancel");
      request.Result = UnzipResult::UserCancel;
      break;
    }
  }
  // The request and its lists are moved to the finished list next, which would leave this pointer
  // dangling.
  versions_ = nullptr;
  QLog::Log("[keypath] ZipLoader unzip_finish\tresult[{0}]", static_cast<int>(request.Result));
}

ZipLoader::EntryOutcome ZipLoader::ExtractEntry(const host::ZipReader& archive, std::size_t index,
                                                const host::ZipEntryInfo& info,
                                                std::vector<char>& buffer,
                                                std::vector<Pending>& batch, std::string* error) {
  if (hooks_.on_entry) hooks_.on_entry(info.name);
  if (info.is_directory) return EntryOutcome::Skipped;
  if (info.name.empty() || !Util::IsSafeResourcePath(info.name)) return EntryOutcome::Refused;
  const std::string res = CommonProxy::NormalizePath(info.name);
  // With neither a hook nor version lists no entry counts as needed, and each one is skipped
  // without an error.
  const bool need = hooks_.need_update ? hooks_.need_update(res)
                                       : (versions_ && versions_->CheckIsNeedUpdate(res));
  if (!need) {
    QLog::Log("[keypath] ZipLoader res_not_need_update\t[{0}]", res);
    return EntryOutcome::Skipped;
  }
  const std::string dst = Util::GetWritablePath(res);
  if (dst.empty()) return EntryOutcome::Refused;

  // One temporary file per target: a second entry for a target already in the batch waits for
  // the batch to be put in place, so the later entry wins as it always did.
  uint64_t batch_bytes = 0;
  bool same_target = false;
  for (const Pending& p : batch) {
    batch_bytes += p.size;
    same_target = same_target || p.dst == dst;
  }
  // The batch is committed before the new entry would exceed a bound. Were kBatchBytes 100, with
  // 90 bytes waiting, an entry of 20 makes 110 and commits those 90 first. An entry larger than
  // the bound is still accepted into an empty batch.
  if (same_target || batch.size() >= kBatchEntries ||
      (!batch.empty() && batch_bytes + info.size > kBatchBytes)) {
    if (!CommitBatch(batch)) return EntryOutcome::CommitError;
  }

  host::Files& files = hooks_.files ? *hooks_.files : host::Files::Current();
  const std::string temp = dst + ".tmp";
  auto writer = files.Open(temp, host::Files::OpenMode::kNew, nullptr, error);
  if (!writer) return EntryOutcome::WriteError;
  CommonProxy::MD5Digest digest;
  std::string write_error;
  host::ZipReadStatus status = archive.StreamEntry(
      index, buffer,
      [&](const char* data, std::size_t n) {
        // Hashing the pieces as they are written saves reading the file again. A failed Write
        // returns false, which ends the stream as SinkStopped with the reason in write_error.
        digest.Update(data, n);
        return writer->Write(data, n, &write_error);
      },
      error);
  auto discard = [&](EntryOutcome outcome) {
    // The writer is released first, so the file is not removed while it is still held open here.
    writer.reset();
    files.Remove(temp);
    return outcome;
  };
  if (status == host::ZipReadStatus::ReadError) return discard(EntryOutcome::ReadError);
  if (status == host::ZipReadStatus::SinkStopped) {
    *error = write_error;
    return discard(EntryOutcome::WriteError);
  }
  const std::string md5 = digest.HexDigest();
  const std::string expected = hooks_.remote_md5
                                   ? hooks_.remote_md5(res)
                                   : (versions_ ? versions_->GetRemoteResMd5(res) : "");
  // Hex case doesn't matter in the comparison, and an empty digest fails whatever value is
  // expected.
  if (md5.empty() || !StringUtil::EqualsIgnoreCase(md5, expected)) {
    QLog::LogError("[keypath] ZipLoader res_md5_error\tres[{0}]\tres_md5[{1}]\tremote_md5[{2}]",
                   res, md5, StringUtil::ToLower(expected));
    return discard(EntryOutcome::Md5Error);
  }
  // Flushed with the rest of the batch in CommitBatch, before any rename.
  if (!writer->Close(error)) return discard(EntryOutcome::WriteError);
  batch.push_back(Pending{temp, dst, res, md5, info.compressed_size, info.size});
  return EntryOutcome::Written;
}

bool ZipLoader::CommitBatch(std::vector<Pending>& batch) {
  if (batch.empty()) return true;
  host::Files& files = hooks_.files ? *hooks_.files : host::Files::Current();
  ResService* svc = ResService::GetInstance(0);
  std::vector<std::string> temps;
  temps.reserve(batch.size());
  for (const Pending& p : batch) temps.push_back(p.temp);
  std::string error;
  // For a batch of 5, a failed rename of entry 2 sets both to 2, and temporaries 2 to 4 are
  // removed. If its row fails instead, its temporary has already been renamed, so leftover is 3
  // and only 3 and 4 go. Entries 0 and 1 stay in place and recorded either way. A failed flush
  // sets both to 0, which skips the loop and removes all five.
  std::size_t failed = batch.size();    // the entry that could not be put in place, if any
  std::size_t leftover = batch.size();  // the first one whose temporary file is still there
  if (!files.SyncFiles(temps, &error)) failed = leftover = 0;
  for (std::size_t i = 0; failed == batch.size() && i < batch.size(); ++i) {
    const Pending& p = batch[i];
    if (!files.Rename(p.temp, p.dst, &error)) {
      failed = leftover = i;
      break;
    }
    const int32_t version = hooks_.remote_version
                                ? hooks_.remote_version(p.res)
                                : (versions_ ? versions_->GetRemoteResVersion(p.res) : 0);
    const bool recorded = hooks_.update_res ? hooks_.update_res(p.res, version, p.md5)
                                            : (svc && svc->UpdateRes(p.res, version, p.md5));
    if (!recorded) {
      failed = i;
      leftover = i + 1;
      break;
    }
    // Progress counts compressed bytes, and only of files in place and recorded; skipped or
    // rejected entries add nothing.
    _currentUnzippedByte.fetch_add(static_cast<int>(p.compressed_size));
  }
  const bool ok = failed == batch.size();
  if (!ok) {
    QLog::LogError("[keypath]\tZipLoader res_write_error\tres[{0}]", batch[failed].res);
    for (std::size_t i = leftover; i < batch.size(); ++i) files.Remove(batch[i].temp);
  }
  // Emptied on failure too, so the caller can't commit the same entries twice.
  batch.clear();
  return ok;
}

}  // namespace orv
