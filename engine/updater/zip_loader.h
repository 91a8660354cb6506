#pragma once
// The unzip worker: extracts downloaded zip packages on a thread of its own, writes every
// contained resource that is out of date into the writable directory, records it in the info
// database and reports one result per request to the main thread (at most one per frame).
//
// Each entry is decompressed once into a sibling temporary file while its MD5 is computed; only a
// matching entry is renamed over the target, and only then is its row written. Entry names that
// would leave the data root are refused.
//
// Threads: UnzipFile, Update, StopZipFile and the getters run on the main thread; the worker
// (created by the first UnzipFile with the configured stack size, joined when the instance goes)
// runs the extraction, including file writes and database rows. _unzipList and _unzipFinishList
// each have their own lock, never held together; the byte counter and the stop flag are atomic.
//
// ZipArchive is the one reader of zip archives (libzip) for the updater and the file layer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "host/threads/events.h"
#include "host/threads/locked_queue.h"
#include "host/threads/thread.h"

struct zip;
struct zip_file;

namespace orv {

class UpdaterFiles;

// A zip archive opened by file path: entries with name, directory flag and compressed size, and
// a readable stream of an entry's data. Any thread; one thread per archive.
class ZipArchive {
 public:
  struct EntryInfo {
    std::string name;
    bool is_directory = false;
    uint64_t compressed_size = 0;
    uint64_t size = 0;
  };
  class EntryReader {
   public:
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;
    // Bytes read (0 at the end); -1 on a read error (a damaged entry), with the reason.
    int64_t Read(void* buffer, std::size_t size, std::string* error);

   private:
    friend class ZipArchive;
    explicit EntryReader(zip_file* f) : file_(f) {}
    zip_file* file_;
  };

  // None with the reason when the file is missing or not a readable zip archive.
  static std::unique_ptr<ZipArchive> Open(const std::string& path, std::string* error);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  std::size_t Count() const;
  std::optional<EntryInfo> Entry(std::size_t index, std::string* error) const;
  std::unique_ptr<EntryReader> OpenEntry(std::size_t index, std::string* error) const;

 private:
  explicit ZipArchive(zip* z) : zip_(z) {}
  zip* zip_;
};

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
  };

  // What the worker asks of the resource store; the defaults call ResService. Worker thread.
  struct Hooks {
    UpdaterFiles* files = nullptr;  // null: UpdaterFiles::Real()
    std::function<bool(const std::string& path)> need_update;
    std::function<std::string(const std::string& path)> remote_md5;
    std::function<int32_t(const std::string& path)> remote_version;
    std::function<bool(const std::string& path, int32_t version, const std::string& md5)>
        update_res;
    // Called before each entry is looked at (tests stop there).
    std::function<void(const std::string& entry)> on_entry;
  };

  static constexpr std::size_t kCopyBufferSize = 1048576;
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
  enum class EntryOutcome { Written, Skipped, Md5Error, WriteError, Refused, ReadError };
  void WorkerLoop();
  void Extract(UnzipRequest& request);
  EntryOutcome ExtractEntry(const ZipArchive& archive, std::size_t index,
                            const ZipArchive::EntryInfo& info, std::vector<char>& buffer,
                            std::string* error);

  host::threads::LockedQueue<UnzipRequest> _unzipList;
  host::threads::LockedQueue<UnzipRequest> _unzipFinishList;
  host::threads::Thread _zipThread;
  std::atomic<bool> _threadStartFlag{false};
  std::atomic<bool> quit_{false};  // the instance is going: the worker returns
  int32_t _taskId = 0;
  std::atomic<int> _currentUnzippedByte{0};
  std::atomic<bool> _stopUnzipFlag{false};
  Hooks hooks_;
};

}  // namespace orv
