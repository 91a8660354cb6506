/*
 * Runs one TCP connection on asynchronous operations, each carried by a pooled object with its own
 * slice of a shared buffer. ConnectAsync starts the connection; its completion reports to the
 * caller and starts the first read, and every good read starts the next. Completions pass through
 * IOCompleted, which picks the handler by the operation recorded in the object. Whole frames end
 * up in WaitData, while sends copy their data into a slice. Disconnect sets a flag that the
 * handlers check before the slices are released.
 */
#include "engine/net/client.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/log/q_log.h"
#include "host/tcp/io_thread.h"

namespace orv {

Client::Client(const NetEndPoint& local, const NetEndPoint& remote)
    : local_(local),
      m_SocketAsyncEventArgsPool(CLIENT_EVENTS_COUNT),
      m_NetBufferManager(MAX_CLIENT_BUFFER_TOTALBYTES, MAX_CLIENT_BUFFER_SIZE) {
  UserToKen.ClientSocket =
      std::make_unique<host::tcp::StreamSocket>(host::tcp::IoThread::Shared(), local.ipv6);
  if (const std::error_code ec = UserToKen.ClientSocket->open_error()) {
    throw std::runtime_error("cannot make a socket: " + ec.message());
  }
  UserToKen.RemoteEndPoint = remote;
  UserToKen.Client = this;
  // The raw `this` holds because the callback runs from completions that own a shared pointer to
  // the client.
  CReceiveDataCallBack = [this](std::span<const uint8_t> body) { WaitData.Add(body); };
  m_NetBufferManager.Init();
  m_DestoryList.reserve(CLIENT_EVENTS_COUNT);
  for (int i = 0; i < CLIENT_EVENTS_COUNT; ++i) {
    auto e = std::make_unique<SocketAsyncEventArgs>();
    e->UserToken = &UserToKen;
    m_NetBufferManager.SetBuffer(*e);
    m_SocketAsyncEventArgsPool.Push(e.get());
    // m_DestoryList owns the objects and the pool holds plain pointers to them; an object keeps
    // its address when its unique_ptr moves.
    m_DestoryList.push_back(std::move(e));
  }
}

Client::~Client() {
  if (UserToKen.ClientSocket) UserToKen.ClientSocket->Close();
}

bool Client::SocketOpen() const {
  return UserToKen.ClientSocket && UserToKen.ClientSocket->IsOpen();
}

// The captured shared pointer keeps the client, and with it `e`, alive until the operation
// completes. The client must therefore already be owned by a shared_ptr, which rules out calling
// this from the constructor.
std::function<void(const std::error_code&, size_t)> Client::Completion(SocketAsyncEventArgs& e) {
  return [self = shared_from_this(), &e](const std::error_code& ec, size_t n) {
    e.SocketError = ec;
    e.BytesTransferred = n;
    self->IOCompleted(e);
  };
}

void Client::ConnectAsync(AsyncUserConnectCallBack connectCallBack) {
  SocketAsyncEventArgs* e = m_SocketAsyncEventArgsPool.Pop();
  if (e == nullptr) return;
  try {
    UserConnectCallBack = std::move(connectCallBack);
    // Set before the operation starts, since the completion may run on another thread and
    // IOCompleted reads it.
    e->LastOperation = SocketAsyncOperation::Connect;
    auto done = Completion(*e);
    UserToKen.ClientSocket->Connect(UserToKen.RemoteEndPoint.address, UserToKen.RemoteEndPoint.port,
                                    [done](const std::error_code& ec) { done(ec, 0); });
  } catch (const std::exception& ex) {
    QLog::LogError("Client.ConnectAsync failed: {0}", ex.what());
  }
}

void Client::IOCompleted(SocketAsyncEventArgs& e) {
  switch (e.LastOperation) {
    case SocketAsyncOperation::Connect:
      OnConnectedCompleted(e);
      break;
    case SocketAsyncOperation::Receive:
      ProcessReceive(e);
      break;
    case SocketAsyncOperation::Send:
      ProcessSend(e);
      break;
    case SocketAsyncOperation::None:
      QLog::LogError("Client.IOCompleted: a completion without an operation");
      break;
  }
}

void Client::OnConnectedCompleted(SocketAsyncEventArgs& e) { ProcessConnected(e); }

void Client::ProcessConnected(SocketAsyncEventArgs& e) {
  try {
    // A connect that succeeds after Disconnect still counts as failed, and the callback then gets
    // -1.
    const bool ok = !e.SocketError && !disconnected_.load();
    UserToKen.Connected = ok;
    if (ok) NetID = UserToKen.ClientSocket->NativeHandle();
    // Moved into a local and cleared, so the callback runs at most once and its captures are freed
    // on return.
    AsyncUserConnectCallBack callback = std::move(UserConnectCallBack);
    UserConnectCallBack = nullptr;
    if (callback) callback(UserToKen, ok ? NetID.load() : -1);
    if (!ok) {
      CloseClientSocket(e);
      return;
    }
    // The connect's object is not returned on success and the read keeps a second one, which is
    // why SendAsync speaks of CLIENT_EVENTS_COUNT - 2 sends in flight.
    SocketAsyncEventArgs* r = m_SocketAsyncEventArgsPool.Pop();
    if (r == nullptr) {
      QLog::LogError("Client {0}: no operation object left to receive with", NetID.load());
      return;
    }
    StartReceive(*r);
  } catch (const std::exception& ex) {
    QLog::LogError("Client.ProcessConnected failed: {0}", ex.what());
  }
}

void Client::StartReceive(SocketAsyncEventArgs& e) {
  e.LastOperation = SocketAsyncOperation::Receive;
  UserToKen.ClientSocket->ReceiveSome(e.Window(), static_cast<size_t>(MAX_CLIENT_BUFFER_SIZE),
                                      Completion(e));
}

void Client::ProcessReceive(SocketAsyncEventArgs& e) {
  // After Disconnect the slice may be gone: a read that finished just before must not be copied.
  if (disconnected_.load()) return;
  // Zero bytes without an error means the peer has closed its sending side.
  if (e.SocketError || e.BytesTransferred == 0) {
    CloseClientSocket(e);
    return;
  }
  try {
    int32_t bad_length = 0;
    if (!UserToKen.AppendReceived(std::span<const uint8_t>(e.Window(), e.BytesTransferred),
                                  CReceiveDataCallBack, &bad_length)) {
      QLog::LogError("Client {0}: frame length {1} out of range, the connection is closed",
                     NetID.load(), bad_length);
      CloseClientSocket(e);
      return;
    }
    // Only now may the slice be overwritten: AppendReceived has taken its bytes. The same object
    // is reused, so one read is outstanding at a time.
    StartReceive(e);
  } catch (const std::exception& ex) {
    QLog::LogError("Client {0}: receiving failed: {1}", NetID.load(), ex.what());
  }
}

// True means the send was started, not that it arrived. The data is copied, so the caller may free
// it on return. A null pointer is accepted with a length of 0.
bool Client::SendAsync(const uint8_t* data, int32_t len) {
  if (len < 0 || len > MAX_CLIENT_BUFFER_SIZE || (data == nullptr && len > 0)) {
    QLog::LogError("Client {0}: a frame of {1} bytes does not fit one send buffer, dropped",
                   NetID.load(), len);
    return false;
  }
  if (disconnected_.load() || !SocketOpen()) {
    QLog::LogError("Client {0}: the socket is closed, a send of {1} bytes is dropped", NetID.load(),
                   len);
    return false;
  }
  SocketAsyncEventArgs* e = m_SocketAsyncEventArgsPool.Pop();
  if (e == nullptr) {
    QLog::LogError("Client {0}: {1} sends in flight, a send of {2} bytes is dropped", NetID.load(),
                   CLIENT_EVENTS_COUNT - 2, len);
    return false;
  }
  try {
    if (len > 0) std::memcpy(e->Window(), data, static_cast<size_t>(len));
    e->Count = len;
    e->LastOperation = SocketAsyncOperation::Send;
    UserToKen.ClientSocket->SendAll(e->Window(), static_cast<size_t>(len), Completion(*e));
    return true;
  } catch (const std::exception& ex) {
    QLog::LogError("Client {0}: starting a send failed: {1}", NetID.load(), ex.what());
    // No completion will return the object when the start threw, so it goes back here.
    m_SocketAsyncEventArgsPool.Push(e);
    return false;
  }
}

void Client::ProcessSend(SocketAsyncEventArgs& e) { OnSendCompleted(e); }

void Client::OnSendCompleted(SocketAsyncEventArgs& e) {
  // SendAsync narrowed Count to the frame length; the full slice size is restored before the
  // object is reused.
  e.Count = MAX_CLIENT_BUFFER_SIZE;
  if (e.SocketError) {
    if (!disconnected_.load()) CloseClientSocket(e);
    return;
  }
  m_SocketAsyncEventArgsPool.Push(&e);
}

// Returns `e` to the pool, so a caller must not touch it afterwards; another operation may already
// hold it.
void Client::CloseClientSocket(SocketAsyncEventArgs& e) {
  host::tcp::StreamSocket& socket = *UserToKen.ClientSocket;
  if (UserToKen.Connected.load() && socket.IsOpen()) {
    // Shutting down the sending side first lets data already queued go out before the close.
    if (const std::error_code ec = socket.ShutdownSend()) {
      QLog::LogError("Client {0}: shutting the socket down failed: {1}", NetID.load(),
                     ec.message());
    }
  }
  socket.Close();
  m_SocketAsyncEventArgsPool.Push(&e);
}

void Client::Disconnect() {
  // The exchange lets only the first call through, even when two threads call at once. The flag is
  // up before the socket closes, so a read aborted by the close finds it set and leaves its slice
  // alone.
  if (disconnected_.exchange(true)) return;
  host::tcp::StreamSocket& socket = *UserToKen.ClientSocket;
  if (socket.IsOpen()) {
    socket.ShutdownSend();
    socket.Close();
  }
  // The socket is closed: no read or write touches the slices any more.
  for (auto& e : m_DestoryList) m_NetBufferManager.FreeBuffer(*e);
  m_NetBufferManager.Destory();
}

}  // namespace orv
