/*
 * Runs TCP connections on non-blocking sockets, grouped under integer handles, with one
 * process-wide table of managers behind plain functions. Connect, Listen and Send do at once what
 * the socket allows and keep the rest in a Conn. Update then polls a started manager, finishes
 * connects, accepts, reads, cuts frames and calls the callbacks. A failed send or asynchronous
 * connect is only flagged on its Conn, so that the callback about it comes from a later Update.
 * The shared state has no lock, which is why calls must stay on one thread.
 */
#include "host/native/network_manager.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/log/host_log.h"
#include "host/native/frame_cutter.h"
#include "host/tcp/host_names.h"

namespace orv::host::native {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kBlockingConnectDefaultMs = 10000;
constexpr size_t kReadChunk = 64 * 1024;

// One socket and its buffers, held by shared_ptr because Pump keeps working on it after a callback
// has removed it from the manager. Once registered, fd is -1 just when kind is kClosed, and
// kClosed is final.
struct Conn {
  enum class Kind { kConnecting, kOpen, kListening, kClosed };
  uint32_t id = 0;
  int fd = -1;
  Kind kind = Kind::kConnecting;
  bool report_connect = false;
  bool peer_closed = false;  // end of stream seen; frames already cut are still delivered
  bool failed = false;       // a send failed; closed by the next Update
  std::optional<Clock::time_point> deadline;
  sockaddr_storage peer{};
  socklen_t peer_len = 0;
  FrameCutter in;
  // Framed bytes waiting for the socket; the first out_sent of them are already written. Both go
  // back to zero once everything is out, and Pump asks for writability only while out is not
  // empty.
  std::vector<uint8_t> out;
  size_t out_sent = 0;
};
using ConnPtr = std::shared_ptr<Conn>;

struct Manager {
  NetAcceptCallback accept = nullptr;
  NetRecvCallback receive = nullptr;
  NetDisconnectCallback disconnect = nullptr;
  NetConnectCallback connect = nullptr;
  bool started = false;
  std::map<uint32_t, ConnPtr> conns;
};

// State shared by all managers. Each manager sits behind its own pointer and is not removed, so a
// Manager reference held during a callback stays good even when the callback calls Init.
struct Library {
  std::map<int32_t, std::unique_ptr<Manager>> managers;
  int32_t next_handle = 1;
  uint32_t next_id = 1;
  int32_t frame_deal_count = 0;
  bool in_update = false;
};

Library& Lib() {
  static Library lib;
  return lib;
}

Manager* Find(int32_t handle) {
  auto& m = Lib().managers;
  auto it = m.find(handle);
  return it == m.end() ? nullptr : it->second.get();
}

uint32_t NextId() {
  uint32_t& next = Lib().next_id;
  // 0 and the values that read as -1 are never handed out.
  if (next == 0 || next == UINT32_MAX) next = 1;
  return next++;
}

void CloseSocket(Conn& c) {
  if (c.fd >= 0) ::close(c.fd);
  c.fd = -1;
  c.kind = Conn::Kind::kClosed;
}

// Removes the connection from its manager; reports the disconnect when asked.
void Close(Manager& m, const ConnPtr& c, bool report) {
  if (c->kind == Conn::Kind::kClosed) return;
  CloseSocket(*c);
  // Erased before the callback runs, so inside it the id is already unknown to Send and
  // GetPeerName. c must not be a reference to the map's own element, which this line destroys.
  m.conns.erase(c->id);
  if (report && m.disconnect) m.disconnect(c->id);
}

// Tries IPv4 and then IPv6, and answers false for host names. The zeroed start leaves the IPv6
// flow and scope fields at 0.
bool ParseLiteral(const char* text, uint16_t port, sockaddr_storage* out, socklen_t* len) {
  *out = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(out);
  if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    *len = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
  if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    *len = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

int NewSocket(int family) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

void PeerOf(const sockaddr_storage& a, uint32_t* address, uint16_t* port) {
  *address = 0;
  *port = 0;
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    const auto* b = reinterpret_cast<const uint8_t*>(&v4.sin_addr);
    *address = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    *port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    *port = ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  }
}

// Starts a non-blocking connect; the connection is registered in the connecting state whatever
// the first answer of the socket (a refusal shows in the first Update).
ConnPtr StartConnect(Manager& m, const sockaddr_storage& peer, socklen_t len, uint64_t time_out) {
  int fd = NewSocket(peer.ss_family);
  if (fd < 0) return nullptr;
  auto c = std::make_shared<Conn>();
  c->id = NextId();
  c->fd = fd;
  c->peer = peer;
  c->peer_len = len;
  if (time_out > 0) c->deadline = Clock::now() + std::chrono::milliseconds(time_out);
  // EINPROGRESS is the usual answer of a non-blocking connect. Any other error only sets failed:
  // an asynchronous caller still gets an id, and FinishConnect reports the failure through the
  // callback.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), len) != 0 && errno != EINPROGRESS) {
    c->failed = true;
  }
  m.conns[c->id] = c;
  return c;
}

// The look-up of a host name blocks the calling thread, and only its first answer is tried. net_id
// is written only on success.
bool ConnectResolved(int32_t handle, std::string_view host, uint16_t port, int32_t& net_id,
                     uint64_t time_out) {
  Manager* m = Find(handle);
  if (m == nullptr) return false;
  std::string text(host);
  if (!tcp::IsLiteralAddress(text)) {
    auto found = tcp::Resolve(text);
    if (found.empty()) return false;
    text = found.front().text;
  }
  sockaddr_storage peer;
  socklen_t len = 0;
  if (!ParseLiteral(text.c_str(), port, &peer, &len)) return false;
  ConnPtr c = StartConnect(*m, peer, len, time_out);
  if (!c) return false;
  c->report_connect = true;
  net_id = static_cast<int32_t>(c->id);
  return true;
}

// Writes what the socket takes now; false on a socket error.
bool Flush(Conn& c) {
  while (c.out_sent < c.out.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which would
    // end the process by default. A short write moves out_sent on: with 100 bytes queued and 60
    // taken, the next send starts at byte 60.
    ssize_t n = ::send(c.fd, c.out.data() + c.out_sent, c.out.size() - c.out_sent, MSG_NOSIGNAL);
    if (n > 0) {
      c.out_sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;
  }
  if (c.out_sent == c.out.size()) {
    c.out.clear();
    c.out_sent = 0;
  }
  return true;
}

// Settles a connecting Conn in one of three ways: opened, failed, or left waiting. ready means
// that poll reported something, which covers a refusal too, so SO_ERROR decides which it was. A
// Conn flagged failed or past its deadline falls through with ok false.
void FinishConnect(Manager& m, const ConnPtr& c, bool ready) {
  bool ok = false;
  if (!c->failed && ready) {
    int err = 0;
    socklen_t len = sizeof err;
    ok = ::getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  } else if (!c->failed && !(c->deadline && Clock::now() >= *c->deadline)) {
    return;  // still connecting
  }
  uint32_t address;
  uint16_t port;
  PeerOf(c->peer, &address, &port);
  if (!ok) {
    Close(m, c, false);
    if (c->report_connect && m.connect) {
      m.connect(0, static_cast<int32_t>(c->id), c->id, address, port);
    }
    return;
  }
  c->kind = Conn::Kind::kOpen;
  c->deadline.reset();
  // Sends what was queued while connecting. If that fails, the connect is still reported as a
  // success, and the next Update closes the connection with a disconnect.
  if (!Flush(*c)) c->failed = true;
  if (c->report_connect && m.connect)
    m.connect(1, static_cast<int32_t>(c->id), c->id, address, port);
}

// New connections are not in the list Pump is walking, so their first read comes with the next
// Update.
void AcceptAll(Manager& m, Conn& listener) {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &len,
                       SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_shared<Conn>();
    c->id = NextId();
    c->fd = fd;
    c->kind = Conn::Kind::kOpen;
    c->peer = peer;
    c->peer_len = len;
    m.conns[c->id] = c;
    if (m.accept) m.accept();
    if (listener.kind == Conn::Kind::kClosed) return;
  }
}

// Reads everything the socket holds; false on a socket error.
bool ReadAll(Conn& c) {
  uint8_t chunk[kReadChunk];
  for (;;) {
    ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      c.in.Append(std::span<const uint8_t>(chunk, static_cast<size_t>(n)));
      continue;
    }
    if (n == 0) {
      c.peer_closed = true;
      return true;
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Hands out the whole bodies of an open connection within the budget.
void Deliver(Manager& m, const ConnPtr& c, int& budget) {
  // kind is tested again for each body because the receive callback may disconnect this very
  // connection. The pointer held by Pump keeps the Conn, and with it the frame buffer, alive until
  // then.
  while (budget > 0 && c->kind == Conn::Kind::kOpen) {
    std::span<const uint8_t> body;
    int32_t bad = 0;
    const FrameCutter::Status st = c->in.Next(&body, &bad);
    if (st == FrameCutter::Status::kNeedMore) break;
    if (st == FrameCutter::Status::kBadLength) {
      HostLog::LogError("NetworkManager: protocol error on connection " + std::to_string(c->id) +
                        ": body length " + std::to_string(bad) + " outside 0.." +
                        std::to_string(kMaxWireBody) + ", connection closed");
      // After a bad length the start of the next frame cannot be known, so the stream cannot be
      // resumed. Bodies before it were already delivered.
      Close(m, c, true);
      return;
    }
    --budget;
    if (m.receive) m.receive(c->id, body.data(), static_cast<int32_t>(body.size()));
  }
}

// Works on a snapshot of the connections, since callbacks may add to or remove from conns at any
// time. order and fds run in parallel by index, and the shared pointers keep each Conn alive
// through the walk; one that a callback closed is recognised by its kind and skipped.
void Pump(Manager& m) {
  std::vector<ConnPtr> order;
  std::vector<pollfd> fds;
  order.reserve(m.conns.size());
  fds.reserve(m.conns.size());
  for (auto& [id, c] : m.conns) {
    short events = 0;
    switch (c->kind) {
      case Conn::Kind::kConnecting:
        events = POLLOUT;
        break;
      case Conn::Kind::kListening:
        events = POLLIN;
        break;
      case Conn::Kind::kOpen:
        events = static_cast<short>((c->peer_closed ? 0 : POLLIN) | (c->out.empty() ? 0 : POLLOUT));
        break;
      case Conn::Kind::kClosed:
        break;
    }
    order.push_back(c);
    fds.push_back({c->fd, events, 0});
  }
  if (!fds.empty()) ::poll(fds.data(), fds.size(), 0);

  Library& lib = Lib();
  // Read once per call and shared by the connections in walk order. With a count of 2 and three
  // whole frames waiting, two are delivered now and the third in the next Update.
  int budget = lib.frame_deal_count > 0 ? lib.frame_deal_count : INT_MAX;
  for (size_t i = 0; i < order.size(); ++i) {
    const ConnPtr& c = order[i];
    const short rev = fds[i].revents;
    switch (c->kind) {
      case Conn::Kind::kConnecting:
        FinishConnect(m, c, rev != 0);
        break;
      case Conn::Kind::kListening:
        if (rev & POLLIN) AcceptAll(m, *c);
        break;
      case Conn::Kind::kOpen: {
        bool ok = !c->failed;
        if (ok && (rev & POLLOUT)) ok = Flush(*c);
        // A hang-up or error is read as well, because data that arrived before it may still be in
        // the socket, and recv then gives the cause.
        if (ok && !c->peer_closed && (rev & (POLLIN | POLLHUP | POLLERR))) ok = ReadAll(*c);
        // Runs without any socket event too, as bodies over the last budget may still be waiting
        // in the frame buffer.
        Deliver(m, c, budget);
        if (c->kind != Conn::Kind::kOpen) break;
        // A closed or broken stream ends once its whole frames are out (a torn last frame is
        // dropped with it).
        if (!ok || (c->peer_closed && budget > 0)) Close(m, c, true);
        break;
      }
      case Conn::Kind::kClosed:
        break;
    }
  }
}

}  // namespace

int32_t NetworkManager_Init(int32_t& /*handle*/) {
  Library& lib = Lib();
  const int32_t handle = lib.next_handle++;
  lib.managers[handle] = std::make_unique<Manager>();
  return handle;
}

void NetworkManager_RegisterCallback(int32_t& handle, NetAcceptCallback accept,
                                     NetRecvCallback receive, NetDisconnectCallback disconnect,
                                     NetConnectCallback connect) {
  if (Manager* m = Find(handle)) {
    m->accept = accept;
    m->receive = receive;
    m->disconnect = disconnect;
    m->connect = connect;
  }
}

// Only Update looks at this flag, so listening, connecting and sending work before Start.
void NetworkManager_Start(int32_t& handle) {
  if (Manager* m = Find(handle)) m->started = true;
}

void NetworkManager_Update(int32_t& handle) {
  Library& lib = Lib();
  Manager* m = Find(handle);
  // A callback that polls again would cut frames under the body it is reading.
  if (m == nullptr || !m->started || lib.in_update) return;
  lib.in_update = true;
  Pump(*m);
  lib.in_update = false;
}

void NetworkManager_Stop(int32_t& handle) {
  Manager* m = Find(handle);
  if (m == nullptr) return;
  // CloseSocket rather than Close keeps this silent. Marking each Conn closed also lets a Pump
  // that is running, when Stop is called from a callback, skip the rest of its list.
  auto conns = std::move(m->conns);
  m->conns.clear();
  for (auto& [id, c] : conns) CloseSocket(*c);
  m->started = false;
}

int32_t NetworkManager_Listen(int32_t handle, uint16_t port, int32_t backlog, int32_t& net_id,
                              const char* bind_address) {
  Manager* m = Find(handle);
  if (m == nullptr) return 0;
  sockaddr_storage addr;
  socklen_t len = 0;
  const char* text = bind_address && *bind_address ? bind_address : "0.0.0.0";
  if (!ParseLiteral(text, port, &addr, &len)) return 0;
  int fd = NewSocket(addr.ss_family);
  if (fd < 0) return 0;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::listen(fd, backlog > 0 ? backlog : SOMAXCONN) != 0) {
    ::close(fd);
    return 0;
  }
  auto c = std::make_shared<Conn>();
  c->id = NextId();
  c->fd = fd;
  c->kind = Conn::Kind::kListening;
  // getsockname fills peer with the bound address, so with port 0 GetPeerName tells which port the
  // system chose.
  c->peer_len = sizeof c->peer;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&c->peer), &c->peer_len);
  m->conns[c->id] = c;
  net_id = static_cast<int32_t>(c->id);
  return 1;
}

int32_t NetworkManager_Connect(int32_t& handle, uint32_t address, uint16_t port, int32_t& net_id,
                               uint64_t time_out) {
  Manager* m = Find(handle);
  if (m == nullptr) return 0;
  sockaddr_storage peer{};
  auto& v4 = reinterpret_cast<sockaddr_in&>(peer);
  v4.sin_family = AF_INET;
  v4.sin_port = htons(port);
  auto* b = reinterpret_cast<uint8_t*>(&v4.sin_addr);
  // Inverse of PeerOf: 16777226 unpacks to the octets 10, 0, 0 and 1.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(address >> (8 * i));
  ConnPtr c = StartConnect(*m, peer, sizeof(sockaddr_in), 0);
  if (!c) return 0;
  const uint64_t wait = time_out > 0 ? time_out : kBlockingConnectDefaultMs;
  pollfd p{c->fd, POLLOUT, 0};
  int err = 0;
  socklen_t len = sizeof err;
  // Writable alone does not mean connected, so SO_ERROR is asked as in FinishConnect. A wait over
  // INT_MAX milliseconds is cut to INT_MAX, the most poll can take.
  const bool ok = !c->failed &&
                  ::poll(&p, 1, static_cast<int>(std::min<uint64_t>(wait, INT_MAX))) == 1 &&
                  ::getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  if (!ok) {
    Close(*m, c, false);
    return 0;
  }
  c->kind = Conn::Kind::kOpen;
  net_id = static_cast<int32_t>(c->id);
  return 1;
}

int32_t NetworkManager_ConnectAsynByDotted(int32_t& handle, const char* address, uint16_t port,
                                           int32_t& net_id, uint64_t time_out) {
  if (address == nullptr || !tcp::IsLiteralAddress(address)) return 0;
  return ConnectResolved(handle, address, port, net_id, time_out) ? 1 : 0;
}

int32_t NetworkManager_ConnectAsynByWithDns(int32_t& handle, const uint8_t* address, uint16_t port,
                                            int32_t& net_id, uint64_t time_out) {
  if (address == nullptr) return 0;
  return ConnectResolved(handle, reinterpret_cast<const char*>(address), port, net_id, time_out)
             ? 1
             : 0;
}

int32_t NetworkManager_ConnectAsyn(int32_t& handle, const uint8_t* address, uint16_t port,
                                   int32_t& net_id, uint64_t time_out) {
  return NetworkManager_ConnectAsynByWithDns(handle, address, port, net_id, time_out);
}

// An answer of 1 means queued, not delivered. While connecting, frames gather in out until
// FinishConnect flushes them; on an open connection they are written at once as far as the socket
// takes them. A write error is only flagged, and the next Update reports the disconnect.
int32_t NetworkManager_Send(int32_t& handle, uint32_t net_id, const uint8_t* body, int32_t length) {
  Manager* m = Find(handle);
  if (m == nullptr || length < 0 || length > kMaxFrameBody || (body == nullptr && length > 0)) {
    return 0;
  }
  auto it = m->conns.find(net_id);
  if (it == m->conns.end()) return 0;
  Conn& c = *it->second;
  if (c.kind != Conn::Kind::kOpen && c.kind != Conn::Kind::kConnecting) return 0;
  if (c.failed || c.peer_closed) return 0;
  if (c.out_sent > 0 && c.out_sent == c.out.size()) {
    c.out.clear();
    c.out_sent = 0;
  }
  AppendFrame(c.out, std::span<const uint8_t>(body, static_cast<size_t>(length)));
  if (c.kind == Conn::Kind::kOpen && !Flush(c)) c.failed = true;
  return 1;
}

void NetworkManager_Disconnect(int32_t& handle, uint32_t net_id) {
  Manager* m = Find(handle);
  if (m == nullptr) return;
  auto it = m->conns.find(net_id);
  if (it == m->conns.end()) return;
  // A copy, because Close erases the map entry and would destroy the Conn under a reference to it.
  ConnPtr c = it->second;
  Close(*m, c, false);
}

char* NetworkManager_GetPeerName(int32_t handle, uint32_t net_id) {
  Manager* m = Find(handle);
  if (m == nullptr) return nullptr;
  auto it = m->conns.find(net_id);
  if (it == m->conns.end()) return nullptr;
  const sockaddr_storage& a = it->second->peer;
  char text[INET6_ADDRSTRLEN] = {};
  std::string out;
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    out.append(text).append(":").append(std::to_string(ntohs(v4.sin_port)));
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    out.append("[").append(text).append("]:").append(std::to_string(ntohs(v6.sin6_port)));
  }
  char* copy = static_cast<char*>(std::malloc(out.size() + 1));
  if (copy != nullptr) std::memcpy(copy, out.c_str(), out.size() + 1);
  return copy;
}

void NetworkManager_SetFrameDealCount(int32_t count) { Lib().frame_deal_count = count; }

// Matches the whole name, case included. The signature is lost in the void pointer, so a caller
// must cast back to the exact function type.
void* NetworkManager_FindEntry(std::string_view name) {
  struct Entry {
    std::string_view name;
    void* fn;
  };
  static const Entry kEntries[] = {
      {"NetworkManager_Init", reinterpret_cast<void*>(&NetworkManager_Init)},
      {"NetworkManager_RegisterCallback",
       reinterpret_cast<void*>(&NetworkManager_RegisterCallback)},
      {"NetworkManager_Start", reinterpret_cast<void*>(&NetworkManager_Start)},
      {"NetworkManager_Update", reinterpret_cast<void*>(&NetworkManager_Update)},
      {"NetworkManager_Stop", reinterpret_cast<void*>(&NetworkManager_Stop)},
      {"NetworkManager_Listen", reinterpret_cast<void*>(&NetworkManager_Listen)},
      {"NetworkManager_Connect", reinterpret_cast<void*>(&NetworkManager_Connect)},
      {"NetworkManager_ConnectAsynByDotted",
       reinterpret_cast<void*>(&NetworkManager_ConnectAsynByDotted)},
      {"NetworkManager_ConnectAsynByWithDns",
       reinterpret_cast<void*>(&NetworkManager_ConnectAsynByWithDns)},
      {"NetworkManager_ConnectAsyn", reinterpret_cast<void*>(&NetworkManager_ConnectAsyn)},
      {"NetworkManager_Send", reinterpret_cast<void*>(&NetworkManager_Send)},
      {"NetworkManager_Disconnect", reinterpret_cast<void*>(&NetworkManager_Disconnect)},
      {"NetworkManager_GetPeerName", reinterpret_cast<void*>(&NetworkManager_GetPeerName)},
      {"NetworkManager_SetFrameDealCount",
       reinterpret_cast<void*>(&NetworkManager_SetFrameDealCount)},
  };
  for (const Entry& e : kEntries) {
    if (e.name == name) return e.fn;
  }
  return nullptr;
}

}  // namespace orv::host::native
