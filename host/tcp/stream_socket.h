#pragma once
// An asynchronous TCP stream socket whose completions run on an IoThread. Every operation on the
// underlying socket runs on that thread (calls from other threads are posted to it), so the
// socket is never touched by two threads at once. Close runs there too and waits: once it has
// returned, no read or write of the socket touches the caller's buffers any more; completions
// still queued then report operation_aborted.
//
// Buffers handed to ReceiveSome and SendAll must stay valid until their completion runs or Close
// has returned. Any thread; completions on the I/O thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace orv::host::tcp {

class IoThread;

class StreamSocket {
 public:
  using ConnectDone = std::function<void(const std::error_code&)>;
  using TransferDone = std::function<void(const std::error_code&, size_t)>;

  // Opens a socket of the family (IPv6 or IPv4); on failure the socket is closed and
  // open_error() says why.
  StreamSocket(IoThread& io, bool ipv6);
  ~StreamSocket();
  StreamSocket(const StreamSocket&) = delete;
  StreamSocket& operator=(const StreamSocket&) = delete;

  std::error_code open_error() const;
  bool IsOpen() const;
  // The operating system's handle of the socket (-1 once closed).
  int NativeHandle() const;
  // "address:port" of each end ("" when not known).
  std::string LocalEndPoint() const;
  std::string RemoteEndPoint() const;

  // `address` is a literal IPv4 or IPv6 address.
  void Connect(const std::string& address, uint16_t port, ConnectDone done);
  // One read of at most `size` bytes (0 bytes with an error at the end of the stream).
  void ReceiveSome(uint8_t* data, size_t size, TransferDone done);
  // Writes all `size` bytes, or fails.
  void SendAll(const uint8_t* data, size_t size, TransferDone done);
  // Shuts the sending direction down; waits for it.
  std::error_code ShutdownSend();
  // Closes the socket once; later operations fail with bad_descriptor. Waits (see above).
  void Close();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// A port the system assigns to a listener on the IPv4 any-address; the listener is closed again.
// 0 when none could be had.
uint16_t PickUnusedPort();

}  // namespace orv::host::tcp
