#pragma once
// Sends log lines over TCP to a log server. One process-wide sender (`Instance`); tests may make
// their own. Wire: every message is a little-endian 32-bit byte count and that many UTF-8 bytes;
// the first message after a connect is "CMD_START {app}\r\n", then one "{type}:\t{text}" per line.
// Nothing the server sends is interpreted (bytes are read only to notice that it closed).
//
// Threads: any thread hands lines over (`SendToServerLogHandler`, called by the logger under its
// own lock); all socket work runs on the sender's one I/O thread. The queue has its own mutex,
// taken after the logger's lock and never held while the sender logs, so a warning of the sender
// that comes back to it through the logger cannot deadlock. The queue is bounded: when full the
// oldest line is dropped, and one line saying how many were dropped goes out before the rest.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <asio.hpp>

#include "host/tcp/io_thread.h"

namespace orv {

struct LogItem {
  std::string log;
  std::string stack;  // kept, not sent
  int type = 3;       // 0 Error, 1 Assert, 2 Warning, 3 Log, 4 Exception
  std::string ToJsonString() const;
};

class RemoteLog {
 public:
  static constexpr size_t kDefaultMaxQueued = 2000;
  static constexpr size_t kWriteBufferSize = 8192;
  enum ConnectState : int { kDisconnected = 0, kConnected = 1, kConnecting = 2 };

  explicit RemoteLog(size_t max_queued = kDefaultMaxQueued);
  ~RemoteLog();
  RemoteLog(const RemoteLog&) = delete;
  RemoteLog& operator=(const RemoteLog&) = delete;

  static RemoteLog& Instance();

  // Stores the server (a numeric IPv4 address) and connects; a connection in place is closed first.
  // `app` is the platform name sent with "CMD_START".
  void Start(const std::string& host, int port, const std::string& app = "Android");
  void SendToServerLogHandler(std::string_view log_string, std::string_view stack_trace, int type);
  void Disconnect();

  int GetConnectState() const { return m_connect.load(); }
  bool IsSending() const { return m_sending.load() != 0; }
  size_t QueuedCount() const;
  // Lines dropped since the last drop notice went out (queue overflow, oversized lines).
  size_t DroppedCount() const;

  static const char* TypeName(int type);

 private:
  void Pump();         // I/O thread: connect or send the next frame when idle
  void ConnectHost();  // I/O thread
  void OnConnected(const std::error_code& ec, uint64_t generation);
  void StartSend(std::string text);
  void SendCallback(const std::error_code& ec, size_t bytes, uint64_t generation);
  void StartDiscardRead(uint64_t generation);
  void CloseSocket();
  void Warn(std::string_view content, std::string_view detail);

  const size_t max_queued_;
  host::tcp::IoThread io_;
  asio::ip::tcp::socket m_socket;

  mutable std::mutex queue_mutex_;
  std::deque<LogItem> m_logList;  // guarded by queue_mutex_
  size_t dropped_ = 0;            // guarded by queue_mutex_
  std::string m_host;             // guarded by queue_mutex_
  int m_port = 0;                 // guarded by queue_mutex_
  std::string m_app;              // guarded by queue_mutex_

  std::atomic<int> m_connect{kDisconnected};
  std::atomic<int> m_sending{0};
  // I/O thread only: the frame in flight, and the socket's generation so that completions of a
  // closed socket do not touch its successor.
  std::string g_write_msg;
  uint64_t generation_ = 0;
  char discard_[256];
};

}  // namespace orv
