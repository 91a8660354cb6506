#pragma once
// The unzip worker: extracts downloaded zip packages on a thread of its own, writes every
// contained resource that is out of date into the writable directory, records it in the info
// database and reports one result per request to the main thread (at most one per frame).
//
// Each entry is decompressed once into a sibling temporary file ("<target>.tmp") while its MD5 is
// computed; a mismatching one is removed at once. The matching ones of an archive are gathered in
// a batch (at most kBatchEntries entries or kBatchBytes bytes, and never the same target twice):
// all their temporary files are flushed to the disk in one pass, then each is renamed over its
// target and only then is its row written. A kill at any moment leaves each entry's old file with
// its old row, or its new file with its new row. Entry names that would leave the data root are
// refused.
//
// Threads: UnzipFile, Update, StopZipFile and the getters run on the main thread; the worker
// (created by the first UnzipFile with the configured stack size, joined when the instance goes)
// runs the extraction, including file writes and database rows, against the version lists as they
// were when the request was queued. _unzipList and _unzipFinishList
// each have their own lock, never held together; the byte counter and the stop flag are atomic.
//
// Archives are read through host::ZipReader, which checks each entry's size and CRC.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/resources/res_service.h"
#include "host/files/files.h"
#include "host/threads/events.h"
#include "host/threads/locked_queue.h"
#include "host/threads/thread.h"
#include "host/zip/zip_reader.h"

namespace orv {

class ZipLoader : public Singleton<ZipLoader> {
 public:
  enum class UnzipResult : int {
    Waiting = 0,
    Success = 1,
    UnzipError = 2,
    ResMd5Error = 3,
    ResWriteError = 4,
    UserCancel = 5
  };
  using UnzipCallback = std::function<void(UnzipResult)>;

  struct UnzipRequest {
    int32_t Id = 0;
    std::vector<std::string> FileList;  // zip package paths, relative to the data roots
    UnzipCallback UnzipCallbackList;
    UnzipResult Result = UnzipResult::Waiting;
    std::optional<ResService::VersionSnapshot> versions;  // taken when the request is queued
  };

  // What the worker asks of the resource store; the defaults call ResService. Worker thread.
  struct Hooks {
    host::Files* files = nullptr;  // null: host::Files::Current()
    std::function<bool(const std::string& path)> need_update;
    std::function<std::string(const std::string& path)> remote_md5;
    std::function<int32_t(const std::string& path)> remote_version;
    std::function<bool(const std::string& path, int32_t version, const std::string& md5)>
        update_res;
    // Called before each entry is looked at (tests stop there).
    std::function<void(const std::string& entry)> on_entry;
  };

  static constexpr std::size_t kCopyBufferSize = 1048576;
  static constexpr std::size_t kBatchEntries = 512;
  static constexpr uint64_t kBatchBytes = 64ull * 1024 * 1024;
  static inline host::threads::AutoResetEvent UnzipEvent;

  ZipLoader() = default;
  ~ZipLoader();
  ZipLoader(const ZipLoader&) = delete;
  ZipLoader& operator=(const ZipLoader&) = delete;

  // Main thread, before the first UnzipFile.
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  int UnzipFile(std::vector<std::string> fileList, UnzipCallback callback);
  void Update();
  void StopZipFile(bool flag) { _stopUnzipFlag.store(flag); }
  int GetUnzipBytes(int id) const { return _currentUnzippedByte.load(); }
  int GetTaskId() { return _taskId++; }
  // The worker's stack size (0 before the first UnzipFile).
  std::size_t WorkerStackSize() const { return _zipThread.stack_size(); }

 private:
  // CommitError: a batch commit failed (already logged).
  enum class EntryOutcome {
    Written,
    Skipped,
    Md5Error,
    WriteError,
    Refused,
    ReadError,
    CommitError
  };
  // An entry written to its temporary file and checked, waiting for its batch's commit.
  struct Pending {
    std::string temp;
    std::string dst;
    std::string res;
    std::string md5;
    uint64_t compressed_size = 0;
    uint64_t size = 0;
  };
  void WorkerLoop();
  void Extract(UnzipRequest& request);
  EntryOutcome ExtractEntry(const host::ZipReader& archive, std::size_t index,
                            const host::ZipEntryInfo& info, std::vector<char>& buffer,
                            std::vector<Pending>& batch, std::string* error);
  // Flush all, then rename and record each in order. On the first failure (logged) the rest are
  // removed and false returned. Empties the batch.
  bool CommitBatch(std::vector<Pending>& batch);

  host::threads::LockedQueue<UnzipRequest> _unzipList;
  host::threads::LockedQueue<UnzipRequest> _unzipFinishList;
  host::threads::Thread _zipThread;
  std::atomic<bool> _threadStartFlag{false};
  std::atomic<bool> quit_{false};  // the instance is going: the worker returns
  int32_t _taskId = 0;
  std::atomic<int> _currentUnzippedByte{0};
  std::atomic<bool> _stopUnzipFlag{false};
  Hooks hooks_;
  const ResService::VersionSnapshot* versions_ = nullptr;  // of the running request; worker
};

}  // namespace orv
