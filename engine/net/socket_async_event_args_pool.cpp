/*
 * Free objects are handed out last in, first out. Each method holds the mutex for its whole
 * access, so a count may already be out of date when the caller reads it.
 */
#include "engine/net/socket_async_event_args_pool.h"

#include "engine/log/q_log.h"

namespace orv {

bool SocketAsyncEventArgsPool::Push(SocketAsyncEventArgs* item) {
  if (item == nullptr) {
    QLog::LogError("Items added to a SocketAsyncEventArgsPool cannot be null");
    return false;
  }
  std::lock_guard<std::mutex> lock(mu_);
  // Tested under the same lock as the push, so two threads cannot both take the last slot.
  if (mPool.size() >= capacity_) {
    QLog::LogError("SocketAsyncEventArgsPool: more items than its capacity {0}",
                   static_cast<int>(capacity_));
    return false;
  }
  mPool.push(item);
  return true;
}

SocketAsyncEventArgs* SocketAsyncEventArgsPool::Pop() {
  std::lock_guard<std::mutex> lock(mu_);
  if (mPool.empty()) return nullptr;
  SocketAsyncEventArgs* item = mPool.top();
  mPool.pop();
  return item;
}

size_t SocketAsyncEventArgsPool::Count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return mPool.size();
}

}  // namespace orv
