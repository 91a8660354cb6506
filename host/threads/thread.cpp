/*
 * Starts POSIX threads with a chosen stack size and keeps a locked list of them for long-running
 * work. The new thread works on a raw pointer to a heap State owned by the Thread object; moving
 * the Thread leaves that address unchanged, and the State is freed only after a join. Entry sets
 * the finished flag as its last step, and Reap and Running read it to tell returned items from
 * live ones.
 */
#include "host/threads/thread.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <limits.h>
#include <pthread.h>

namespace orv::host::threads {

static_assert(sizeof(pthread_t) <= sizeof(unsigned long), "pthread_t must fit the handle");

Thread::Thread(std::function<void()> fn, std::size_t stack_size) {
  auto state = std::make_unique<State>();
  state->fn = std::move(fn);
  pthread_attr_t attr;
  // The early returns leave state_ empty, which is how started() reports failure.
  if (pthread_attr_init(&attr) != 0) return;
  if (stack_size > 0) {
    stack_size = std::max<std::size_t>(stack_size, PTHREAD_STACK_MIN);
    if (pthread_attr_setstacksize(&attr, stack_size) != 0) {
      pthread_attr_destroy(&attr);
      return;
    }
  }
  // Read back from the attributes, so a requested size of 0 records the actual default.
  pthread_attr_getstacksize(&attr, &state->stack_size);
  pthread_t handle;
  const int rc = pthread_create(&handle, &attr, &Thread::Entry, state.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return;
  state->handle = static_cast<unsigned long>(handle);
  state_ = std::move(state);
}

void* Thread::Entry(void* arg) {
  auto* state = static_cast<State*>(arg);
  state->fn();
  state->fn = nullptr;  // captured objects die on this thread, before Join returns
  state->finished.store(true);
  return nullptr;
}

Thread::~Thread() { Join(); }

Thread::Thread(Thread&& other) noexcept : state_(std::move(other.state_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // The assignment frees the State held so far, so the thread using it must have ended first.
    Join();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Thread::Join() {
  if (!state_ || state_->joined) return;
  pthread_join(static_cast<pthread_t>(state_->handle), nullptr);
  state_->joined = true;
}

ThreadPool::~ThreadPool() { JoinAll(); }

bool ThreadPool::StartLongRunning(std::function<void()> fn, std::size_t stack_size) {
  Thread t(std::move(fn), stack_size);
  if (!t.started()) return false;
  std::lock_guard<std::mutex> g(mutex_);
  threads_.push_back(std::move(t));
  return true;
}

void ThreadPool::Reap() {
  std::vector<Thread> done;
  {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = std::stable_partition(threads_.begin(), threads_.end(),
                                    [](const Thread& t) { return !t.finished(); });
    std::move(it, threads_.end(), std::back_inserter(done));
    threads_.erase(it, threads_.end());
  }
  // Joined outside the lock; each has returned already.
  for (auto& t : done) t.Join();
}

void ThreadPool::JoinAll() {
  std::vector<Thread> all;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Swapping the list out keeps the lock free during the joins, which can last as long as the
    // items run.
    all.swap(threads_);
  }
  for (auto& t : all) t.Join();
}

std::size_t ThreadPool::Running() const {
  std::lock_guard<std::mutex> g(mutex_);
  return static_cast<std::size_t>(std::count_if(threads_.begin(), threads_.end(),
                                                [](const Thread& t) { return !t.finished(); }));
}

}  // namespace orv::host::threads
