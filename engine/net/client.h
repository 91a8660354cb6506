#pragma once
// One TCP connection of the managed game-server transport. It connects, sends and receives with
// asynchronous socket operations whose completions run on the platform's I/O thread
// (host::tcp::IoThread::Shared()), cuts the received bytes into whole frames there and queues
// them in `WaitData`, which the connection manager (NNetManager) drains on the main thread. It
// never calls Lua.
//
// Memory: 1310720 bytes in 10 slices of 131072, one per operation object, reserved at
// construction and reused for the client's life: one object stays with the finished connect, one
// with receiving, so at most 8 sends are in flight. A frame (length prefix included) must fit one
// slice; a longer send is dropped with an error line.
//
// After an error or the server's close the socket is closed and nothing reaches Lua; later sends
// are dropped with an error line. Disconnect closes the socket (when still open) and gives the
// buffer memory back. Made for one attempt, not reused; held by shared_ptr (pending completions
// keep it alive).
//
// Threads: the main thread calls the constructor, ConnectAsync, SendAsync and Disconnect; the I/O
// thread runs IOCompleted and what it calls. Lock order on the receive side: the token's Buffer,
// then WaitData.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/net/async_user_token.h"
#include "engine/net/net_buffer_manager.h"
#include "engine/net/socket_async_event_args_pool.h"
#include "engine/net/wait_data.h"

namespace orv {

class Client : public std::enable_shared_from_this<Client> {
 public:
  static constexpr int32_t CLIENT_EVENTS_COUNT = 10;
  static constexpr int32_t MAX_CLIENT_BUFFER_SIZE = 131072;
  static constexpr int32_t MAX_CLIENT_BUFFER_TOTALBYTES = 1310720;

  // (token, connection id or -1); runs on the I/O thread.
  using AsyncUserConnectCallBack = std::function<void(AsyncUserToken& token, int32_t id)>;
  using ReceiveDataCallBack = AsyncUserToken::FrameSink;

  // The socket is made for the local end point's address family (it is not bound to its port).
  // Throws std::runtime_error when the socket cannot be made.
  Client(const NetEndPoint& local, const NetEndPoint& remote);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void ConnectAsync(AsyncUserConnectCallBack connectCallBack);
  // Sends the first `len` bytes of `data`, a whole frame; false when it was dropped (logged).
  bool SendAsync(const uint8_t* data, int32_t len);
  void Disconnect();

  void IOCompleted(SocketAsyncEventArgs& e);

  ::orv::WaitData WaitData;
  AsyncUserToken UserToKen;
  std::atomic<int32_t> NetID{-1};
  const NetEndPoint& LocalEndPoint() const { return local_; }

  // For tests and the pump: whether the socket is still open, and the free operation objects.
  bool SocketOpen() const;
  bool Disconnected() const { return disconnected_.load(); }
  size_t FreeEventArgs() const { return m_SocketAsyncEventArgsPool.Count(); }
  const NetBufferManager& Buffers() const { return m_NetBufferManager; }

 private:
  void ProcessConnected(SocketAsyncEventArgs& e);
  void ProcessReceive(SocketAsyncEventArgs& e);
  void ProcessSend(SocketAsyncEventArgs& e);
  void OnSendCompleted(SocketAsyncEventArgs& e);
  void OnConnectedCompleted(SocketAsyncEventArgs& e);
  void CloseClientSocket(SocketAsyncEventArgs& e);
  void StartReceive(SocketAsyncEventArgs& e);
  // The completion handler of an operation on `e`.
  std::function<void(const std::error_code&, size_t)> Completion(SocketAsyncEventArgs& e);

  NetEndPoint local_;
  SocketAsyncEventArgsPool m_SocketAsyncEventArgsPool;
  NetBufferManager m_NetBufferManager;
  AsyncUserConnectCallBack UserConnectCallBack;  // set on the main thread, cleared on the I/O one
  ReceiveDataCallBack CReceiveDataCallBack;
  std::vector<std::unique_ptr<SocketAsyncEventArgs>> m_DestoryList;
  std::atomic<bool> disconnected_{false};
};

}  // namespace orv
