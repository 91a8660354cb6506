#pragma once
// A joinable thread with a chosen stack size (std::thread cannot set one), and a pool of
// long-running work items.
//
// Thread: runs fn on a new POSIX thread; stack_size 0 takes the system default, a smaller size
// than the system minimum is raised to it. Join is idempotent; the destructor joins.
//
// ThreadPool: every StartLongRunning item gets a thread of its own that lives as long as the item
// runs. Reap joins the items that have returned; the destructor joins them all, so an owner must
// make its items return first (clear a run flag, wake them). Owner's thread only, except that
// the items run on their own threads.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orv::host::threads {

class Thread {
 public:
  Thread() = default;
  Thread(std::function<void()> fn, std::size_t stack_size = 0);
  ~Thread();
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when the system refused to create the thread (the function never runs).
  bool started() const { return state_ != nullptr; }
  // True once fn has returned (the thread may still be joining).
  bool finished() const { return state_ && state_->finished.load(); }
  void Join();
  // The stack size the thread was created with (0 when not started).
  std::size_t stack_size() const { return state_ ? state_->stack_size : 0; }

 private:
  struct State {
    std::function<void()> fn;
    std::atomic<bool> finished{false};
    std::size_t stack_size = 0;
    unsigned long handle = 0;  // pthread_t
    bool joined = false;
  };
  static void* Entry(void* arg);
  std::unique_ptr<State> state_;
};

class ThreadPool {
 public:
  ThreadPool() = default;
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  bool StartLongRunning(std::function<void()> fn, std::size_t stack_size = 0);
  void Reap();
  void JoinAll();
  std::size_t Running() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Thread> threads_;
};

}  // namespace orv::host::threads
