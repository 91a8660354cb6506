#pragma once
// The thread-pool file downloader. The download queue of the resource store hands it one request
// at a time (main thread); worker threads take requests from a locked request queue, fetch the
// file, verify its MD5, put it in place and record its version, and leave the result on a locked
// response queue from which the main thread takes one result per frame.
//
// Putting a file in place: the bytes go to a sibling temporary file ("<path>.tmp" for files held
// in memory, "<path>.part" for large files with resume, whose version lives in the side file
// "<path>.version"), are checked against the MD5 (of a large file: computed on a thread of its own
// as the body arrives, after the bytes a resumed partial file already held, so hashing overlaps
// the transfer), written through to the disk, renamed over the target, and only then is the row of
// the info database written. A kill at any moment leaves the old file with its old row or the new
// file with its new row. A failed row write fails the request (the queue retries it, on both
// roads). A resume answered 200 instead of 206 carries the whole file: the bytes held before are
// dropped. The time-out (ResService.ResDownloadTimeoutSecond) bounds the connection and every
// silence of the server, never the whole transfer.
//
// Threads: Start, StartRequestGetEx, TakeFinished, the flag setters and the getters are
// called from the main thread. Workers own everything of a request while they run it; requests
// cross threads only through the two queues, whose locks are never held together. DownloadEvent is
// one auto-reset event shared by all downloaders; a worker looks at its queue at least every
// 500 ms, and a stop wakes it at once. OnDestroy and the destructor also end running transfers at
// once (a resumed large file keeps its partial file); the destructor then joins the workers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/down_res_info.h"
#include "engine/resources/res_downloader.h"
#include "host/files/files.h"
#include "host/http/http_client.h"
#include "host/threads/events.h"
#include "host/threads/locked_queue.h"
#include "host/threads/thread.h"

namespace orv {

struct DownResInfoEx : DownResInfo {
  DownResInfoEx() = default;
  explicit DownResInfoEx(const DownResInfo& r) : DownResInfo(r) {}
  int32_t Id = 0;
  std::string Url;
  int32_t ThreadId = 0;
  std::string Error;
};

class WWWDownloader2 : public ResDownloader {
 public:
  // Worker count of Start() without argument.
  static inline int threadNum = 1;
  // Larger files are downloaded with resume, straight to disk.
  static inline int sizeAllowResumeDownload = 10485760;
  static inline host::threads::AutoResetEvent DownloadEvent;

  struct Hooks {
    host::Files* files = nullptr;  // null: host::Files::Current()
    // Records a file now in place; false when the row could not be written. Null: the resource
    // store's UpdateRes. Worker threads.
    std::function<bool(const std::string& path, int32_t version, const std::string& md5)>
        update_res;
    // Observes the resume download after each piece written (bytes in the partial file).
    // Worker thread.
    std::function<void(int64_t)> on_piece;
  };

  WWWDownloader2();
  explicit WWWDownloader2(Hooks hooks);
  ~WWWDownloader2() override;
  WWWDownloader2(const WWWDownloader2&) = delete;
  WWWDownloader2& operator=(const WWWDownloader2&) = delete;

  void Start(int threadNum) override;
  void Start() { Start(threadNum); }
  bool HasRunningWorkers() const override;
  int StartRequestGetEx(const DownResInfo& request) override;
  int GetRequestId() { return _requestId.fetch_add(1); }
  std::optional<DownResInfo> TakeFinished() override;
  void SetThreadStartFlag(bool flag) override;
  void OnDestroy() override;
  int GetDownloadSizeForSpeed() const override {
    return static_cast<int>(_downloadSizeForSpeed.load());
  }
  int GetDownloadSizeForProgress() const override {
    return static_cast<int>(_downloadSizeForProgress.load());
  }
  int GetDownloadSizeFetched() const override {
    return static_cast<int>(_downloadSizeFetched.load());
  }
  // The bytes a download of the file would take from its partial file instead of the network:
  // the partial file's length when the request takes the resume road and the partial file is of
  // the requested version, else 0.
  static int64_t ResumableBytes(host::Files& fsys, const std::string& outputPath, int32_t version,
                                int64_t size);

  int threadTotalNumber() const { return threadTotalNumber_.load(); }
  std::size_t PendingRequests() const { return RequestQueue.Size(); }
  std::size_t FinishedWaiting() const { return ResponseQueue.Size(); }

  // Makes the resource store build its downloaders as WWWDownloader2 (driver start-up).
  static void InstallAsResServiceDownloader();

  // True for http and https URLs (any case); every other scheme is refused.
  static bool IsAllowedUrl(const std::string& url);

 private:
  void WorkerLoop(int index);
  void Run(DownResInfoEx& r, host::http::BlockingClient& client);
  void RunInMemory(DownResInfoEx& r, host::http::BlockingClient& client);
  void RunResume(DownResInfoEx& r, host::http::BlockingClient& client);
  bool Record(const DownResInfoEx& r, int32_t version, const std::string& md5);
  void Respond(DownResInfoEx r);
  void AddSpeed(std::size_t n) { _downloadSizeForSpeed.fetch_add(static_cast<uint32_t>(n)); }
  void AddProgress(int64_t n) { _downloadSizeForProgress.fetch_add(static_cast<uint32_t>(n)); }
  // Network bytes: counted with the progress, except the bytes found on disk.
  void AddFetched(int64_t n) { _downloadSizeFetched.fetch_add(static_cast<uint32_t>(n)); }
  host::Files& files() const { return hooks_.files ? *hooks_.files : host::Files::Current(); }

  std::atomic<bool> _threadStartFlag{false};
  host::threads::LockedQueue<DownResInfoEx> RequestQueue;
  host::threads::LockedQueue<DownResInfoEx> ResponseQueue;
  // Counters wrap at 2^32 like the 32-bit counters they stand for; readers take differences.
  std::atomic<uint32_t> _downloadSizeForSpeed{0};
  std::atomic<uint32_t> _downloadSizeForProgress{0};
  std::atomic<uint32_t> _downloadSizeFetched{0};
  std::atomic<int> _requestId{0};
  // Workers alive. Counts from 0, so Start(n) runs n workers.
  std::atomic<int> threadTotalNumber_{0};
  std::mutex workers_mutex_;  // Start's count and a worker's decision to end
  // OnDestroy and the destructor: running transfers end at once, even while no bytes arrive.
  host::http::StopSignal stop_;
  Hooks hooks_;
  host::threads::ThreadPool pool_;
};

}  // namespace orv
