#pragma once
// The reusable socket operation objects of a Client and the locked stack that keeps the free
// ones. An operation object carries the client's token, the last operation's outcome and a window
// (offset and count) on the client's buffer memory; the client makes 10 and reuses them for its
// whole life. The pool may be used from any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stack>
#include <system_error>

namespace orv {

class AsyncUserToken;

enum class SocketAsyncOperation { None, Connect, Receive, Send };

struct SocketAsyncEventArgs {
  AsyncUserToken* UserToken = nullptr;
  SocketAsyncOperation LastOperation = SocketAsyncOperation::None;
  std::error_code SocketError;
  size_t BytesTransferred = 0;
  // The window on the owner's buffer memory.
  uint8_t* Buffer = nullptr;
  int32_t Offset = 0;
  int32_t Count = 0;

  void SetBuffer(uint8_t* buffer, int32_t offset, int32_t count) {
    Buffer = buffer;
    Offset = offset;
    Count = count;
  }
  uint8_t* Window() const { return Buffer == nullptr ? nullptr : Buffer + Offset; }
};

class SocketAsyncEventArgsPool {
 public:
  explicit SocketAsyncEventArgsPool(size_t capacity) : capacity_(capacity) {}

  // Refuses an empty item (false, with an error line).
  bool Push(SocketAsyncEventArgs* item);
  // Null when the stack is empty.
  SocketAsyncEventArgs* Pop();
  size_t Count() const;

 private:
  const size_t capacity_;
  mutable std::mutex mu_;
  std::stack<SocketAsyncEventArgs*> mPool;  // guarded by mu_
};

}  // namespace orv
