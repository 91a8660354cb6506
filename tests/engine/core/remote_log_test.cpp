/*
 * Tests the RemoteLog sender over real loopback sockets. A small server inside the test accepts
 * the connection and decodes the frames, so each test compares the exact texts in the order they
 * arrive. The sender connects and writes on its own I/O thread, so tests synchronise through
 * blocking reads or by polling its state and counters. The usual path is Start, Accept, then
 * ReadMessage, where the first message of each connection is the CMD_START greeting.
 */
#include "engine/log/remote_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/log/q_log.h"

namespace orv {
namespace {

// A plain-socket log server on 127.0.0.1 with a port the kernel picks. Reads block for at most a
// few seconds so a fault fails the test instead of hanging it.
class LoopbackLogServer {
 public:
  LoopbackLogServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    EXPECT_EQ(::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // Once listening, the kernel completes connections by itself, so a sender can connect and
    // write before the test calls Accept.
    EXPECT_EQ(::listen(listen_fd_, 4), 0);
    socklen_t len = sizeof(addr);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // On a listening socket the receive timeout also bounds accept, so Accept returns false after
    // five seconds if nobody connects.
    timeval tv{5, 0};
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  }
  ~LoopbackLogServer() {
    CloseClient();
    CloseListener();
  }

  int port() const { return port_; }

  // Drops the previous client first, so one server can take a reconnecting sender again.
  bool Accept() {
    CloseClient();
    client_fd_ = ::accept(listen_fd_, nullptr, nullptr);
    if (client_fd_ < 0) return false;
    timeval tv{5, 0};
    ::setsockopt(client_fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    return true;
  }

  // One framed message: 4-byte little-endian length, then the text.
  std::optional<std::string> ReadMessage() {
    unsigned char head[4];
    if (!ReadExact(head, 4)) return std::nullopt;
    // The bytes 10, 1, 0, 0 give 10 + 256 = 266. The top byte is widened to unsigned first,
    // because shifting a value of 128 or more by 24 would overflow a signed int.
    uint32_t n = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
    // The shift binds tighter than the comparison, so the limit is 1048576 bytes. It is checked
    // before allocating, so a misread header cannot ask for gigabytes.
    if (n > 1 << 20) return std::nullopt;
    std::string text(n, '\0');
    if (n > 0 && !ReadExact(text.data(), n)) return std::nullopt;
    return text;
  }

  void CloseClient() {
    if (client_fd_ >= 0) ::close(client_fd_);
    // Marks the descriptor as closed, so a later call, such as the one in the destructor, does
    // nothing.
    client_fd_ = -1;
  }
  void CloseListener() {
    if (listen_fd_ >= 0) ::close(listen_fd_);
    listen_fd_ = -1;
  }

 private:
  // A stream socket may deliver fewer bytes than asked for, so this loops until n have arrived.
  // Zero means the peer has closed and a negative result means an error or timeout; both end the
  // read as a failure.
  bool ReadExact(void* out, size_t n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
      ssize_t got = ::recv(client_fd_, p, n, 0);
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }

  int listen_fd_ = -1;
  int client_fd_ = -1;
  int port_ = 0;
};

// Waits for a condition that the sender's I/O thread brings about (bounded, never a fixed sleep).
bool WaitFor(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Collects log texts for the tests to search. The sender logs from its I/O thread while the test
// thread reads, so both sides take the mutex.
class LogCapture {
 public:
  LogCapture() {
    id_ = QLog::AddObserver([this](int level, std::string_view text) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~LogCapture() { QLog::RemoveObserver(id_); }
  bool Contains(const std::string& needle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& l : lines_) {
      if (l.find(needle) != std::string::npos) return true;
    }
    return false;
  }

 private:
  int id_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST(RemoteLog, SendsStartThenFramedLinesInOrder) {
  LoopbackLogServer server;
  RemoteLog sender;
  // The types passed below select the prefix: 3 gives Log, 2 Warning, 0 Error and 4 Exception.
  sender.Start("127.0.0.1", server.port(), "Android");
  // Handed over before the connect can have completed: must follow CMD_START, in order.
  sender.SendToServerLogHandler("first line", "", 3);
  sender.SendToServerLogHandler("careful", "", 2);
  sender.SendToServerLogHandler("boom", "", 0);
  sender.SendToServerLogHandler("zwölf ✓", "", 4);

  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.ReadMessage(), "CMD_START Android\r\n");
  EXPECT_EQ(server.ReadMessage(), "Log:\tfirst line");
  EXPECT_EQ(server.ReadMessage(), "Warning:\tcareful");
  EXPECT_EQ(server.ReadMessage(), "Error:\tboom");
  EXPECT_EQ(server.ReadMessage(), "Exception:\tzwölf ✓");  // byte count of the UTF-8 text
  EXPECT_EQ(sender.GetConnectState(), RemoteLog::kConnected);
}

TEST(RemoteLog, SurvivesTheServerClosingAndReconnectsOnTheNextLine) {
  LoopbackLogServer server;
  RemoteLog sender;
  sender.Start("127.0.0.1", server.port());
  sender.SendToServerLogHandler("one", "", 3);
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.ReadMessage(), "CMD_START Android\r\n");
  EXPECT_EQ(server.ReadMessage(), "Log:\tone");

  server.CloseClient();
  // The sender must have noticed the close before the next line is handed over; a line written to
  // the dying connection could be lost without an error.
  ASSERT_TRUE(WaitFor([&] { return sender.GetConnectState() == RemoteLog::kDisconnected; }));

  sender.SendToServerLogHandler("two", "", 3);
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.ReadMessage(), "CMD_START Android\r\n");
  EXPECT_EQ(server.ReadMessage(), "Log:\ttwo");
}

TEST(RemoteLog, NonNumericHostNeverConnectsAndLinesWait) {
  // Declared before the sender and so destroyed after it, which keeps the observer valid for
  // anything the sender logs until its end.
  LogCapture logs;
  RemoteLog sender;
  sender.Start("localhost", 1);
  ASSERT_TRUE(WaitFor([&] { return logs.Contains("RemoteLog网络错误："); }));
  sender.SendToServerLogHandler("waits", "", 3);
  ASSERT_TRUE(WaitFor([&] { return sender.QueuedCount() == 1; }));
  EXPECT_EQ(sender.GetConnectState(), RemoteLog::kConnecting);
}

// The queue used to grow without bound while the server could not be reached.
TEST(RemoteLog, BoundedQueueDropsOldestAndSaysHowMany) {
  LoopbackLogServer refused;  // a port with nobody listening any more
  int dead_port = refused.port();
  refused.CloseListener();

  LogCapture logs;
  RemoteLog sender(3);
  sender.Start("127.0.0.1", dead_port);
  ASSERT_TRUE(WaitFor([&] { return logs.Contains("RemoteLog网络错误："); }));
  for (int i = 1; i <= 5; ++i) sender.SendToServerLogHandler("line " + std::to_string(i), "", 3);
  ASSERT_TRUE(WaitFor([&] { return sender.QueuedCount() == 3; }));
  EXPECT_EQ(sender.DroppedCount(), 2u);

  LoopbackLogServer server;
  // Starting the same sender again points it at the live server and keeps its queue. The notice
  // about dropped lines goes out after the greeting and ahead of the surviving lines.
  sender.Start("127.0.0.1", server.port());
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.ReadMessage(), "CMD_START Android\r\n");
  EXPECT_EQ(server.ReadMessage(), "Warning:\tRemoteLog dropped 2 log lines");
  EXPECT_EQ(server.ReadMessage(), "Log:\tline 3");
  EXPECT_EQ(server.ReadMessage(), "Log:\tline 4");
  EXPECT_EQ(server.ReadMessage(), "Log:\tline 5");
}

TEST(RemoteLog, OversizedLineIsCountedNotSent) {
  LoopbackLogServer server;
  RemoteLog sender;
  sender.Start("127.0.0.1", server.port());
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.ReadMessage(), "CMD_START Android\r\n");
  // Too long to be sent, this line is added to the dropped count, and the notice arrives before
  // the next line that does fit.
  sender.SendToServerLogHandler(std::string(9000, 'x'), "", 3);
  sender.SendToServerLogHandler("after", "", 3);
  EXPECT_EQ(server.ReadMessage(), "Warning:\tRemoteLog dropped 1 log lines");
  EXPECT_EQ(server.ReadMessage(), "Log:\tafter");
}

TEST(RemoteLog, IsTheLoggersServerOutput) {
  LoopbackLogServer server;
  RemoteLog::Instance().Start("127.0.0.1", server.port(), "Android");
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.ReadMessage(), "CMD_START Android\r\n");
  QLog::SetOutToLogServer(true);
  QLog::LogWarning("hello {0}", 7);
  QLog::LuaLog(1, "from lua");
  QLog::SetOutToLogServer(false);
  QLog::Log("not sent");
  // Lines that earlier code of the process sent to the server output wait in the single sender's
  // queue and go out first, in order; this test's lines follow them.
  std::optional<std::string> message;
  // Also stops when a read fails or times out; message is then empty and the check below fails
  // instead of the loop running forever.
  do {
    message = server.ReadMessage();
  } while (message && *message != "Warning:\thello 7");
  EXPECT_EQ(message, "Warning:\thello 7");
  EXPECT_EQ(server.ReadMessage(), "Error:\tfrom lua");
  // The instance is shared by the whole process and outlives this server, so the connection is
  // ended here.
  RemoteLog::Instance().Disconnect();
}

}  // namespace
}  // namespace orv
