#pragma once
// What the download queue of ResService needs of a downloader: the seam between the queue and
// the thread-pool file downloader (and the scripted downloader of the tests).
//
// Threads: every call comes from the main thread. Workers of an implementation may write files
// and info database rows, and hand finished requests back through TakeFinished.

#include <memory>
#include <optional>

#include "engine/resources/down_res_info.h"

namespace orv {

class ResDownloader {
 public:
  virtual ~ResDownloader() = default;

  // Sets the run flag and tops the workers up towards threadNum.
  virtual void Start(int threadNum) = 0;
  // Whether a worker would pick up a request now (run flag set and at least one worker alive).
  virtual bool HasRunningWorkers() const = 0;
  // Queues a copy of the request for the workers; the request id. A retried request
  // (RetryTime > 0) is fetched from the backup resource root.
  virtual int StartRequestGetEx(const DownResInfo& request) = 0;
  // The frame step: at most one finished request, which the queue takes into its finish queue.
  virtual std::optional<DownResInfo> TakeFinished() = 0;
  virtual void SetThreadStartFlag(bool flag) = 0;
  virtual void OnDestroy() = 0;
  virtual int GetDownloadSizeForSpeed() const = 0;
  virtual int GetDownloadSizeForProgress() const = 0;
  // Requests whose bytes are fetched and wait for the commit that records them: they no longer
  // take a transfer, so the queue's bound on requests in flight leaves them out. Any thread.
  virtual int WaitingForCommit() const { return 0; }
  // The bytes that came over the network: the progress counter less what resumed downloads found
  // on disk. Wraps like the other counters.
  virtual int GetDownloadSizeFetched() const { return GetDownloadSizeForProgress(); }
};

enum class DownloaderRole { Foreground, Background };

}  // namespace orv
