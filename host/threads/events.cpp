/*
 * Builds both events from state under a mutex and a condition variable, with predicates that
 * absorb spurious wake-ups. Setters change the state under the lock and notify after releasing it,
 * so a woken waiter does not run straight into a held mutex.
 */
#include "host/threads/events.h"

#include <chrono>

namespace orv::host::threads {

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    signalled_ = true;
  }
  cv_.notify_one();
}

void AutoResetEvent::WakeAll() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    ++wake_all_generation_;
  }
  cv_.notify_all();
}

void AutoResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Each wait compares with the generation it saw on entry: one that entered at 4 leaves when
  // WakeAll makes it 5, while a later one starts from 5 and keeps waiting.
  const uint64_t generation = wake_all_generation_;
  cv_.wait(lock, [&] { return signalled_ || wake_all_generation_ != generation; });
  if (signalled_) signalled_ = false;
}

bool AutoResetEvent::WaitFor(int timeout_ms) {
  static const std::atomic<bool> kAlwaysRun{true};
  return WaitFor(timeout_ms, kAlwaysRun);
}

bool AutoResetEvent::WaitFor(int timeout_ms, const std::atomic<bool>& run) {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t generation = wake_all_generation_;
  const bool woken =
      cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                   [&] { return signalled_ || wake_all_generation_ != generation || !run.load(); });
  // The wait also ends for WakeAll or a cleared run flag, so only a real signal is consumed and
  // reported.
  if (woken && signalled_) {
    signalled_ = false;
    return true;
  }
  return false;
}

void ManualResetEvent::Set() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    set_ = true;
  }
  cv_.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> g(mutex_);
  set_ = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard<std::mutex> g(mutex_);
  return set_;
}

void ManualResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [&] { return set_; });
}

bool ManualResetEvent::WaitFor(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                      [&] { return set_; });
}

}  // namespace orv::host::threads
