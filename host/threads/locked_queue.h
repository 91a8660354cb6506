#pragma once
// A FIFO queue under its own lock, for handing items between threads. The lock is held only inside
// each call, never while the caller works on an item, so a thread never holds two of these locks.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace orv::host::threads {

template <typename T>
class LockedQueue {
 public:
  LockedQueue() = default;
  LockedQueue(const LockedQueue&) = delete;
  LockedQueue& operator=(const LockedQueue&) = delete;

  void Push(T item) {
    std::lock_guard<std::mutex> g(mutex_);
    items_.push_back(std::move(item));
  }
  std::optional<T> TryPop() {
    std::lock_guard<std::mutex> g(mutex_);
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }
  bool Empty() const {
    std::lock_guard<std::mutex> g(mutex_);
    return items_.empty();
  }
  std::size_t Size() const {
    std::lock_guard<std::mutex> g(mutex_);
    return items_.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> g(mutex_);
    items_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> items_;
};

}  // namespace orv::host::threads
