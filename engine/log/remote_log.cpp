/*
 * Queues log lines from any thread and writes them to a TCP server one frame at a time.
 * SendToServerLogHandler stores a line and posts Pump to the I/O thread; Pump connects when
 * disconnected, otherwise hands one text to StartSend, and SendCallback calls Pump again until the
 * queue is empty. The mutex guards the queue and the server settings, while the socket, the write
 * buffer and the generation belong to the I/O thread. Until Start gives a usable address, lines
 * only gather in the queue.
 */
#include "engine/log/remote_log.h"

#include <utility>

#include "engine/log/q_log.h"

namespace orv {

namespace {
constexpr size_t kFrameHeader = 4;
}

// Builds plain text, not JSON: type 0 with the text "x" gives "Error:", a tab and "x".
std::string LogItem::ToJsonString() const {
  std::string out = RemoteLog::TypeName(type);
  out += ":\t";
  out += log;
  return out;
}

const char* RemoteLog::TypeName(int type) {
  switch (type) {
    case 0:
      return "Error";
    case 1:
      return "Assert";
    case 2:
      return "Warning";
    case 4:
      return "Exception";
    // Type 3 and unknown numbers both end up here.
    default:
      return "Log";
  }
}

// A limit of 0 is raised to 1, because the full-queue test would otherwise hold for an empty queue
// and pop_front would run on nothing.
RemoteLog::RemoteLog(size_t max_queued)
    : max_queued_(max_queued == 0 ? 1 : max_queued), m_socket(io_.context()) {
  g_write_msg.reserve(kWriteBufferSize);
}

// The socket goes after the thread that uses it has stopped.
RemoteLog::~RemoteLog() { io_.Stop(); }

RemoteLog& RemoteLog::Instance() {
  // Lives to the end of the process; the logger's server output hands its lines to it.
  static RemoteLog* instance = new RemoteLog();
  return *instance;
}

void RemoteLog::Start(const std::string& host, int port, const std::string& app) {
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    m_host = host;
    m_port = port;
    m_app = app;
  }
  asio::post(io_.context(), [this] {
    // The close must come first: it makes completions of the old connection stale, so they cannot
    // alter the state set below.
    CloseSocket();
    // Also ends the hold left by a failed connect; ConnectHost goes ahead only from this state.
    m_connect = kDisconnected;
    // The callback of a frame cut off by the close is ignored and would never clear this flag,
    // which would stop Pump for good.
    m_sending = 0;
    ConnectHost();
  });
}

void RemoteLog::SendToServerLogHandler(std::string_view log_string, std::string_view stack_trace,
                                       int type) {
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    if (m_logList.size() >= max_queued_) {
      m_logList.pop_front();
      ++dropped_;
    }
    m_logList.push_back(LogItem{std::string(log_string), std::string(stack_trace), type});
  }
  asio::post(io_.context(), [this] { Pump(); });
}

// Queued lines are kept, and this is no lasting stop: the next line handed over finds the sender
// disconnected and connects again.
void RemoteLog::Disconnect() {
  asio::post(io_.context(), [this] {
    CloseSocket();
    m_sending = 0;
    m_connect = kDisconnected;
  });
}

size_t RemoteLog::QueuedCount() const {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  return m_logList.size();
}

size_t RemoteLog::DroppedCount() const {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  return dropped_;
}

void RemoteLog::Pump() {
  int state = m_connect.load();
  if (state == kDisconnected) {
    ConnectHost();
    return;
  }
  // Returning loses nothing: the line stays queued, and the end of the running write calls Pump
  // again.
  if (state != kConnected || m_sending.load() != 0) return;
  std::string text;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    for (;;) {
      // Tested again on each pass, so skipping an oversized line leads straight to a notice, even
      // if the queue is now empty.
      if (dropped_ > 0) {
        text = "Warning:\tRemoteLog dropped " + std::to_string(dropped_) + " log lines";
        dropped_ = 0;
        break;
      }
      if (m_logList.empty()) return;
      text = m_logList.front().ToJsonString();
      m_logList.pop_front();
      // With the 4-byte header a text of 8188 bytes just fits; one of 8189 is skipped.
      if (text.size() + kFrameHeader <= kWriteBufferSize) break;
      ++dropped_;  // too long for one frame: counted into the next notice
      text.clear();
    }
  }
  StartSend(std::move(text));
}

void RemoteLog::ConnectHost() {
  // Expects kDisconnected on entry, which Pump checks and Start sets. Marking the state first
  // keeps later Pump calls from starting a second attempt.
  if (m_connect.exchange(kConnecting) != kDisconnected) {
    return;  // connecting, connected, or a failed connect waiting for the next Start
  }
  std::string host;
  int port;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    host = m_host;
    port = m_port;
  }
  std::error_code ec;
  asio::ip::address_v4 address = asio::ip::make_address_v4(host, ec);
  // Checked before the cast to 16 bits below, where 65536 would wrap to 0. A host name also ends
  // as an error, since only numeric addresses are parsed.
  if (!ec && (port <= 0 || port > 65535)) ec = std::make_error_code(std::errc::invalid_argument);
  if (!ec) {
    CloseSocket();
    m_socket.open(asio::ip::tcp::v4(), ec);
  }
  if (!ec) m_socket.set_option(asio::ip::tcp::no_delay(true), ec);
  if (ec) {
    CloseSocket();
    Warn("RemoteLog网络错误：{0}", ec.message());
    return;  // stays connecting: no new attempt until the next Start
  }
  // Read after CloseSocket has raised the counter; an earlier value would make this connect's own
  // completion look stale.
  uint64_t generation = generation_;
  asio::ip::tcp::endpoint endpoint(address, static_cast<uint16_t>(port));
  m_socket.async_connect(endpoint, [this, generation](const std::error_code& error) {
    OnConnected(error, generation);
  });
}

void RemoteLog::OnConnected(const std::error_code& ec, uint64_t generation) {
  // Closing a socket still completes its pending connect, with an error; without this test that
  // late error would close the newer socket.
  if (generation != generation_) return;
  if (ec) {
    CloseSocket();
    // Not kDisconnected: the warning below may come back as a queued line, and its Pump would then
    // connect, fail and warn again without end.
    m_connect = kConnecting;
    Warn("RemoteLog网络错误：{0}", ec.message());
    return;
  }
  m_connect = kConnected;
  StartDiscardRead(generation);
  std::string app;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    app = m_app;
  }
  // Sent directly, ahead of the queue. It sets m_sending, so waiting lines follow only once
  // SendCallback has run.
  StartSend("CMD_START " + app + "\r\n");
}

void RemoteLog::StartSend(std::string text) {
  uint32_t n = static_cast<uint32_t>(text.size());
  g_write_msg.clear();
  // Low byte first: a text of 300 bytes (0x012C) gets the header 2C 01 00 00.
  for (int i = 0; i < 4; ++i) g_write_msg.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  g_write_msg += text;
  m_sending = 1;
  uint64_t generation = generation_;
  // The write refers to g_write_msg without copying it, so the buffer must stay untouched until
  // the callback; m_sending keeps Pump from starting another frame meanwhile.
  asio::async_write(m_socket, asio::buffer(g_write_msg),
                    [this, generation](const std::error_code& ec, size_t bytes) {
                      SendCallback(ec, bytes, generation);
                    });
}

void RemoteLog::SendCallback(const std::error_code& ec, size_t bytes, uint64_t generation) {
  if (generation != generation_) return;
  m_sending = 0;
  // The line in this frame has already left the queue and is not sent again.
  if (ec || bytes == 0) {
    CloseSocket();
    m_connect = kDisconnected;
    Warn("RemoteLog网络连接已经断开。", {});
    return;  // the next line handed over reconnects
  }
  Pump();
}

void RemoteLog::StartDiscardRead(uint64_t generation) {
  m_socket.async_read_some(asio::buffer(discard_),
                           [this, generation](const std::error_code& ec, size_t) {
                             // A broken connection can fail both the read and the write; the first
                             // to report raises the generation, so the other stays silent and only
                             // one warning is logged.
                             if (generation != generation_) return;
                             if (!ec) {
                               StartDiscardRead(generation);
                               return;
                             }
                             // The server closed or reset the connection.
                             CloseSocket();
                             m_sending = 0;
                             m_connect = kDisconnected;
                             Warn("RemoteLog网络连接已经断开。", {});
                           });
}

void RemoteLog::CloseSocket() {
  // Raised even when no socket is open, so callers can rely on earlier completions being stale
  // after this call.
  ++generation_;
  if (!m_socket.is_open()) return;
  std::error_code ignored;
  m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  m_socket.close(ignored);
}

void RemoteLog::Warn(std::string_view content, std::string_view detail) {
  // Runs on the I/O thread with no lock of ours held: the logger may hand the line straight back.
  if (detail.empty()) {
    // Without a detail no format argument is passed, so a text containing "{0}" needs a detail
    // that is not empty.
    QLog::LogWarning(content);
  } else {
    QLog::LogWarning(content, std::string(detail));
  }
}

}  // namespace orv
