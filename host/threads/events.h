#pragma once
// Wake-up events for worker threads.
//
// AutoResetEvent: Set leaves the event signalled until exactly one waiter takes it (a waiter that
// arrives later takes it at once); several Sets before a wait count as one. WakeAll releases every
// thread waiting right now without leaving the event signalled (shutdown).
// ManualResetEvent: stays signalled from Set until Reset; every waiter passes while it is set.
//
// Any thread may call every operation.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orv::host::threads {

class AutoResetEvent {
 public:
  AutoResetEvent() = default;
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void Set();
  void WakeAll();
  void Wait();
  // True when the event was taken, false when timeout_ms passed (or WakeAll released the wait).
  bool WaitFor(int timeout_ms);
  // The same wait, also ended at once when `run` is false. A worker's stop clears its run flag and
  // then calls WakeAll: the flag is read under the event's lock, so the stop is never missed.
  bool WaitFor(int timeout_ms, const std::atomic<bool>& run);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
  uint64_t wake_all_generation_ = 0;
};

class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initially_set = false) : set_(initially_set) {}
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  void Wait();
  bool WaitFor(int timeout_ms);

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool set_;
};

}  // namespace orv::host::threads
