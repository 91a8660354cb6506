#pragma once
// Stores the pending-download list on a thread of its own, so a frame does not wait for its JSON
// text or for the rename over the old list. The main thread hands it a snapshot of the list
// (`Submit`); a snapshot not started yet is replaced by a newer one. Only files leave the list
// during a batch, so any list the writer leaves on disk names every file the batch had not
// finished when it was taken: an older list only makes a resumed update check more files.
// Each list is written beside the target, then renamed over it: a kill leaves the old list or the
// new one.
//
// `Drain` waits until every submitted list is stored (or failed, which is logged); the batch
// bookkeeping drains before it reports a batch's end and before a new batch, so nothing is
// written after the update has removed the list. `TakeStored` tells the main thread that a list
// landed, so it sets the list's version after the list, never before.
//
// Submit, Drain and TakeStored: main thread. The writer thread starts with the first Submit and
// ends when the object is destroyed.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/updater/diff_file_list.h"

namespace orv {

class PendingListWriter {
 public:
  PendingListWriter() = default;
  PendingListWriter(const PendingListWriter&) = delete;
  PendingListWriter& operator=(const PendingListWriter&) = delete;
  ~PendingListWriter();

  // `target`: the full path of the list; `version`: the remote version it belongs to.
  void Submit(std::string target, DiffFileList::Snapshot list, int32_t version);
  void Drain();
  // The version of the newest list stored since the last call, if one was.
  std::optional<int32_t> TakeStored();

 private:
  struct Job {
    std::string target;
    DiffFileList::Snapshot list;
    int32_t version = 0;
  };
  void Run();
  static bool Store(const Job& job);

  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Job> next_;
  bool busy_ = false;
  bool stop_ = false;
  std::optional<int32_t> stored_;
  std::thread thread_;
};

}  // namespace orv
