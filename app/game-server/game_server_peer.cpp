/*
 * One worker thread owns the listener and the accepted sockets and runs a poll loop over them.
 * Callers on other threads leave requests in fields guarded by mu_; sending, closing and stopping
 * also write a byte to a pipe so that the loop wakes and acts on them. Received bytes pass through
 * a client's FrameCutter, each body is matched to a script or echoed, and the answer waits in that
 * client's buffer until the socket takes it. ConnectBlocking needs the port that a successful
 * Start stores, and Stop joins the thread before closing what it polls.
 */
#include "app/game-server/game_server_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

#include "host/native/frame_cutter.h"

namespace orv {
namespace {

// One accepted connection, used by the Run thread alone. Destroying it leaves fd open, so removal
// has to go through Run's drop, which closes the socket first.
struct Client {
  int fd = -1;
  host::native::FrameCutter in;
  // Framed replies and raw bytes the socket has not taken yet; Flush removes from the front what
  // was sent.
  std::string out;
};

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Writes what the socket takes now; false on a socket error.
bool Flush(Client& c) {
  while (!c.out.empty()) {
    // MSG_NOSIGNAL turns a send on a closed connection into an error return; otherwise SIGPIPE
    // could end the process.
    ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      c.out.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full socket buffer is no failure: the rest stays in out, and Run asks for POLLOUT on its
    // next pass.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

uint32_t TypeOf(std::span<const uint8_t> body) {
  uint32_t type = 0;
  // Bytes missing from a short body count as zero, so E9 03 alone gives 0x03E9 = 1001 and an empty
  // body gives type 0.
  for (size_t i = 0; i < 4 && i < body.size(); ++i)
    type |= static_cast<uint32_t>(body[i]) << (8 * i);
  return type;
}

}  // namespace

GameServerPeer::GameServerPeer(std::string bind_address) : bind_address_(std::move(bind_address)) {}

GameServerPeer::~GameServerPeer() { Stop(); }

std::string GameServerPeer::Frame(std::string_view body) {
  std::vector<uint8_t> out;
  host::native::AppendFrame(
      out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  return std::string(out.begin(), out.end());
}

std::string GameServerPeer::Body(uint32_t type, std::string_view fields) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(type >> (8 * i));
  out += fields;
  return out;
}

bool GameServerPeer::Start() {
  if (thread_.joinable()) return true;
  sockaddr_storage addr{};
  socklen_t len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
  // The port stays zero from the initializer, which lets the kernel pick one; getsockname below
  // then fills addr with the real port.
  if (inet_pton(AF_INET, bind_address_.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    len = sizeof *v4;
  } else if (inet_pton(AF_INET6, bind_address_.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    len = sizeof *v6;
  } else {
    return false;
  }
  listen_fd_ = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return false;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::listen(listen_fd_, SOMAXCONN) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  // Run accepts until accept4 fails; on a blocking listener that last call would hang the whole
  // loop.
  SetNonBlocking(listen_fd_);
  port_ = ntohs(addr.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void GameServerPeer::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    Wake();
    // Run must have ended before the descriptors are closed, since it polls and reads them until
    // then.
    thread_.join();
  }
  for (int* fd : {&listen_fd_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void GameServerPeer::Wake() {
  if (wake_[1] >= 0) {
    const char byte = 1;
    // A failed write on a full pipe can be ignored: the bytes already in it wake the loop.
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &byte, 1);
  }
}

void GameServerPeer::Script(uint32_t type, std::vector<std::string> replies) {
  std::lock_guard<std::mutex> lock(mu_);
  scripts_[type] = std::move(replies);
}

void GameServerPeer::SendRaw(std::string bytes) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The next pass of Run hands these to the clients connected at that moment; with none
    // connected they are dropped.
    outgoing_.push_back(std::move(bytes));
  }
  Wake();
}

void GameServerPeer::CloseClients() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    close_clients_ = true;
  }
  Wake();
}

std::vector<std::string> GameServerPeer::Received() const {
  std::lock_guard<std::mutex> lock(mu_);
  return received_;
}

int GameServerPeer::ConnectBlocking() const {
  sockaddr_storage addr{};
  socklen_t len = 0;
  int family = AF_INET;
  if (auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
      inet_pton(AF_INET, bind_address_.c_str(), &a4->sin_addr) == 1) {
    a4->sin_family = AF_INET;
    a4->sin_port = htons(static_cast<uint16_t>(port_));
    len = sizeof *a4;
  } else if (auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
             inet_pton(AF_INET6, bind_address_.c_str(), &a6->sin6_addr) == 1) {
    a6->sin6_family = family = AF_INET6;
    a6->sin6_port = htons(static_cast<uint16_t>(port_));
    len = sizeof *a6;
  } else {
    return -1;
  }
  const int fd = ::socket(family, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int GameServerPeer::accepted() const {
  std::lock_guard<std::mutex> lock(mu_);
  return accepted_;
}

bool GameServerPeer::WaitReceived(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mu_);
  // Counts from the first body ever received, as received_ is not cleared, so waiting for one more
  // body needs a higher count. Returns at once when the count is already reached.
  return received_cv_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

void GameServerPeer::Run() {
  std::vector<std::unique_ptr<Client>> clients;
  auto drop = [&](size_t i) {
    ::close(clients[i]->fd);
    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
  };
  for (;;) {
    std::vector<std::string> outgoing;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stop_) break;
      outgoing.swap(outgoing_);
      // Closing comes before the copying below, so bytes taken in the same pass as a close request
      // reach no client.
      if (close_clients_) {
        close_clients_ = false;
        while (!clients.empty()) drop(clients.size() - 1);
      }
    }
    for (auto& c : clients) {
      for (const std::string& bytes : outgoing) c->out += bytes;
    }
    std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    for (auto& c : clients) {
      // POLLOUT is asked for only while bytes are waiting; an idle socket is nearly always
      // writable and would keep poll from sleeping.
      fds.push_back({c->fd, static_cast<short>(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      char sink[64];
      // Empties the pipe, since a leftover byte would make the next poll return immediately. The
      // read end is non-blocking, so the loop ends once nothing is left.
      while (::read(wake_[0], sink, sizeof sink) > 0) {
      }
    }
    if (fds[1].revents & POLLIN) {
      for (int fd;
           (fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Client>();
        c->fd = fd;
        clients.push_back(std::move(c));
        std::lock_guard<std::mutex> lock(mu_);
        ++accepted_;
      }
    }
    // Walk backwards so dropping a client keeps the indices of the rest.
    for (size_t i = clients.size(); i-- > 0;) {
      // Client i was polled at fds[i + 2], after the pipe and the listener. Clients accepted in
      // this pass lie beyond the end of fds and get 0; the next poll reports their data.
      const short rev =
          i + 2 < fds.size() && fds[i + 2].fd == clients[i]->fd ? fds[i + 2].revents : 0;
      Client& c = *clients[i];
      bool alive = true;
      if (rev & (POLLIN | POLLHUP | POLLERR)) {
        uint8_t chunk[64 * 1024];
        for (;;) {
          ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
          if (n > 0) {
            c.in.Append(std::span<const uint8_t>(chunk, static_cast<size_t>(n)));
            continue;
          }
          if (n < 0 && errno == EINTR) continue;
          // End of stream (n == 0) or a real error ends the client. Complete frames already
          // buffered are still recorded below, but their replies are not sent.
          alive = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
          break;
        }
      }
      for (;;) {
        std::span<const uint8_t> body;
        const auto st = c.in.Next(&body);
        if (st == host::native::FrameCutter::Status::kBadLength) alive = false;
        if (st != host::native::FrameCutter::Status::kFrame) break;
        std::string text(reinterpret_cast<const char*>(body.data()), body.size());
        std::lock_guard<std::mutex> lock(mu_);
        auto script = scripts_.find(TypeOf(body));
        // A script with an empty list still matches and gives no reply at all, while a type
        // without a script is echoed.
        if (script != scripts_.end()) {
          for (const std::string& reply : script->second) c.out += Frame(reply);
        } else {
          c.out += Frame(text);
        }
        // The reply is only queued at this point, so WaitReceived can return before Flush has sent
        // it. The move comes last because the echo reads text.
        received_.push_back(std::move(text));
        received_cv_.notify_all();
      }
      if (alive) alive = Flush(c);
      if (!alive) drop(i);
    }
  }
  while (!clients.empty()) drop(clients.size() - 1);
}

}  // namespace orv
