#pragma once
// A gate a server handler waits at until the test opens it: holds a reply for as long as the test
// needs (a stalled transfer). Any thread.

#include <condition_variable>
#include <mutex>

namespace orv::test {

class Gate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait(lock, [this] { return open_; });
  }
  // Blocks until `n` waits have arrived at the gate (open or not).
  void AwaitWaiters(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return waiting_ >= n; });
  }
  int waiting() {
    std::lock_guard<std::mutex> g(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
  int waiting_ = 0;
};

}  // namespace orv::test
