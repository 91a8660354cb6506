#pragma once
// A loopback game server: listens on a literal address ("127.0.0.1", "::1") and a port the kernel
// picks, speaks the length-prefixed framing of host/native/frame_cutter.h and answers each body
// it receives: with the scripted replies of the body's message type when there are some (in
// order), else with the body itself (echo). A client that sends a bad length prefix is dropped.
// Serves from its own thread from Start until Stop or destruction; every other method may be
// called from any thread at any time. The runner's demo server serves it; the tests use it as
// their peer.
//
//   GameServerPeer peer;
//   peer.Script(1001, {GameServerPeer::Body(1002, "welcome")});
//   peer.Start();
//   ... connect to 127.0.0.1:peer.port() ...
//   peer.WaitReceived(1);

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orv {

class GameServerPeer {
 public:
  explicit GameServerPeer(std::string bind_address = "127.0.0.1");
  ~GameServerPeer();
  GameServerPeer(const GameServerPeer&) = delete;
  GameServerPeer& operator=(const GameServerPeer&) = delete;

  // False when the address cannot be bound (no IPv6 loopback, for one).
  bool Start();
  void Stop();
  int port() const { return port_; }

  // Bodies of message type `type` are answered with `replies` (each framed) instead of the echo.
  void Script(uint32_t type, std::vector<std::string> replies);
  // Sends `bytes` as they are (frames, torn frames, junk) to every connected client.
  void SendRaw(std::string bytes);
  // Closes every client connection; the listener stays open.
  void CloseClients();

  // A blocking TCP socket connected to the peer (no Nagle delay), for yardsticks; -1 on failure.
  // The caller closes it.
  int ConnectBlocking() const;

  // Bodies received so far, in arrival order, and the connections accepted so far.
  std::vector<std::string> Received() const;
  int accepted() const;
  // Waits (up to `limit`) until `count` bodies have arrived; false when they did not.
  bool WaitReceived(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

  // A frame: 4-byte little-endian length, then the body.
  static std::string Frame(std::string_view body);
  // A body: the 32-bit little-endian message type, then `fields` as they are.
  static std::string Body(uint32_t type, std::string_view fields = {});

 private:
  void Run();
  void Wake();

  std::string bind_address_;
  int port_ = 0;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;

  mutable std::mutex mu_;
  mutable std::condition_variable received_cv_;
  bool stop_ = false;
  bool close_clients_ = false;
  std::vector<std::string> outgoing_;
  std::map<uint32_t, std::vector<std::string>> scripts_;
  std::vector<std::string> received_;
  int accepted_ = 0;
};

}  // namespace orv
