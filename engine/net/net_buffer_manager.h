#pragma once
// One block of buffer memory cut into equal slices, one slice per socket operation object of a
// Client: slices are handed out once at construction and given back when the client disconnects.
// Not locked: the owning Client calls it from the main thread only.

#include <cstddef>
#include <cstdint>
#include <stack>
#include <vector>

namespace orv {

struct SocketAsyncEventArgs;

class NetBufferManager {
 public:
  NetBufferManager(int32_t total_bytes, int32_t buffer_size)
      : m_NumBytes(total_bytes), m_BufferSize(buffer_size) {}

  // Makes the block (all zero).
  void Init();
  // Gives `e` the next slice (a freed one first); false when none is left.
  bool SetBuffer(SocketAsyncEventArgs& e);
  // Returns `e`'s slice to the free stack and clears its window.
  void FreeBuffer(SocketAsyncEventArgs& e);
  // Drops the block.
  void Destory();

  bool HasBlock() const { return !m_Buffer.empty(); }
  size_t FreeCount() const { return m_FreeIndexPool.size(); }

 private:
  int32_t m_NumBytes;
  int32_t m_BufferSize;
  std::vector<uint8_t> m_Buffer;
  std::stack<int32_t> m_FreeIndexPool;
  int32_t m_CurrentIndex = 0;
};

}  // namespace orv
