/*
 * Hands out equal slices of one block to socket operations, reusing freed offsets before cutting
 * new ones; Init must run first.
 */
#include "engine/net/net_buffer_manager.h"

#include "engine/net/socket_async_event_args_pool.h"

namespace orv {

void NetBufferManager::Init() {
  m_Buffer.assign(static_cast<size_t>(m_NumBytes), 0);
  m_FreeIndexPool = {};
  m_CurrentIndex = 0;
}

bool NetBufferManager::SetBuffer(SocketAsyncEventArgs& e) {
  int32_t offset;
  if (!m_FreeIndexPool.empty()) {
    offset = m_FreeIndexPool.top();
    m_FreeIndexPool.pop();
  } else {
    // With 100 bytes and slices of 40, offsets 0 and 40 fit; at 80, 60 < 80 refuses.
    if (m_Buffer.empty() || m_NumBytes - m_BufferSize < m_CurrentIndex) return false;
    offset = m_CurrentIndex;
    m_CurrentIndex += m_BufferSize;
  }
  e.SetBuffer(m_Buffer.data(), offset, m_BufferSize);
  return true;
}

void NetBufferManager::FreeBuffer(SocketAsyncEventArgs& e) {
  // Prevents a second free from pushing the same offset twice.
  if (e.Buffer == nullptr) return;
  m_FreeIndexPool.push(e.Offset);
  e.SetBuffer(nullptr, 0, 0);
}

void NetBufferManager::Destory() { std::vector<uint8_t>().swap(m_Buffer); }

}  // namespace orv
