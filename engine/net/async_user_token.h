#pragma once
// The socket and receive state a Client shares with its operation objects: the TCP socket, the
// server's end point, whether the connect succeeded, and `Buffer`, the received bytes not yet cut
// into whole frames. Received bytes are appended and cut under Buffer's lock (the completion
// thread); each whole frame goes to the frame sink, which takes the WaitData lock inside it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "host/native/frame_cutter.h"
#include "host/tcp/stream_socket.h"

namespace orv {

class Client;

struct NetEndPoint {
  std::string address;  // a literal address
  uint16_t port = 0;
  bool ipv6 = false;
  std::string ToString() const;
};

class AsyncUserToken {
 public:
  using FrameSink = std::function<void(std::span<const uint8_t> body)>;

  std::unique_ptr<host::tcp::StreamSocket> ClientSocket;  // null in a token without a socket
  NetEndPoint RemoteEndPoint;
  orv::Client* Client = nullptr;
  std::atomic<bool> Connected{false};

  // Appends `bytes` to Buffer and hands every whole frame's body to `sink`, while at least a
  // length prefix remains (so a lone empty frame goes at once). A length prefix that is negative
  // or does not fit one slice stops the cutting: false, with the prefix in *bad_length; the
  // stream cannot be resynchronised.
  bool AppendReceived(std::span<const uint8_t> bytes, const FrameSink& sink, int32_t* bad_length);
  // Bytes received and not yet cut.
  size_t Buffered() const;

 private:
  mutable std::mutex buffer_mu_;
  host::native::FrameCutter Buffer;  // guarded by buffer_mu_
};

}  // namespace orv
