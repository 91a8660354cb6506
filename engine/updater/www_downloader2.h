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
// the transfer), flushed to the disk, renamed over the target, the directory flushed, and only
// then is the row of the info database written. Files held in memory are put in place in groups
// by the commit thread: a group closes when kCommitGroupFiles files wait, kCommitWindowMs have
// passed since its first, or no worker is busy. The group's bytes are written through to the
// device together, then renamed, each directory flushed once (the one device flush of the group,
// after the bytes) and their rows written in one commit; rows of files being replaced are
// deleted (durably) before the renames. Files fetched and waiting for their group no longer
// count as transfers (WaitingForCommit). Their results then go to the response queue one by one,
// in the order the files were done. A kill or a power cut at any moment leaves each file with
// its old row, with no row (it is fetched again), or new with its new row: no row ever names
// other bytes than the file's. A failed row write fails the request (the queue
// retries it, on both roads). A resume answered 200 instead of 206 carries the whole file: the
// bytes held before are dropped. The time-out (ResService.ResDownloadTimeoutSecond) bounds the
// connection and every silence of the server, never the whole transfer.
//
// Threads: Start, StartRequestGetEx, TakeFinished, the flag setters and the getters are
// called from the main thread. Workers own everything of a request while they run it; requests
// cross threads only through the two queues and the commit group, whose locks are never held
// together. A worker sleeps until a request is queued for its own downloader or a stop; the
// commit thread until a file waits; WaitForFinished lets a caller sleep until a result is there.
// OnDestroy and the destructor also end running transfers at once (a resumed large file keeps its
// partial file); the destructor then commits what waits and joins the threads.

#include <atomic>
#include <condition_variable>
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
#include "engine/resources/res_service.h"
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
  // Shared by all downloaders, so a set could wake another downloader's worker; workers wait on
  // their own downloader's wake instead and nothing here sets it any more.
  static inline host::threads::AutoResetEvent DownloadEvent;
  // A commit group closes at this many files, or this long after its first file.
  static constexpr int kCommitGroupFiles = 64;
  static constexpr int kCommitWindowMs = 20;

  struct Hooks {
    host::Files* files = nullptr;  // null: host::Files::Current()
    // Records a file now in place; false when the row could not be written. Null: the resource
    // store's UpdateRes. Worker threads.
    std::function<bool(const std::string& path, int32_t version, const std::string& md5)>
        update_res;
    // Records a group of files now in place in one commit; false when the rows could not be
    // written. Null: update_res per file when that is set, else the resource store's
    // UpdateResRows. Commit thread.
    std::function<bool(const std::vector<ResService::FileRecord>&)> update_rows;
    // Forgets the rows of files about to be replaced, durably (before their renames); false when
    // that failed. Null: the resource store's ForgetRows. Commit thread.
    std::function<bool(const std::vector<std::string>& paths)> forget_rows;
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
  int WaitingForCommit() const override { return staged_count_.load(); }
  // Sleeps until a finished request waits or `timeout_ms` passed; true when one waits. Any thread.
  bool WaitForFinished(int timeout_ms);
  // Counts every transfer that ended (its file waits for its commit) and every result queued.
  uint64_t Progress() const { return progress_.load(); }
  // Sleeps until Progress() moved past `seen` or `timeout_ms` passed. Any thread.
  void WaitForProgress(uint64_t seen, int timeout_ms);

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
  // A file in its temporary file, waiting for its group's commit.
  struct Staged {
    DownResInfoEx request;
    std::string temp;
    std::string md5;
  };
  void Stage(Staged staged);
  void CommitLoop();
  void CommitGroup(std::vector<Staged>& group);
  bool RecordGroup(const std::vector<ResService::FileRecord>& records);
  void WakeWorkers(bool all);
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
  // Workers sleep here until a request is queued or the run flag clears.
  std::mutex work_mutex_;
  std::condition_variable work_cv_;
  std::atomic<int> busy_{0};  // workers running a request
  std::mutex finished_mutex_;
  std::condition_variable finished_cv_;
  // The commit group.
  std::mutex commit_mutex_;
  std::condition_variable commit_cv_;
  std::vector<Staged> staged_;
  bool commit_stop_ = false;
  std::atomic<int> staged_count_{0};  // staged and not yet answered
  std::atomic<uint64_t> progress_{0};
  host::threads::ThreadPool pool_;
  host::threads::Thread committer_;  // last: starts once everything it uses is made
};

}  // namespace orv
