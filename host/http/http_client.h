#pragma once
// The one owner of libcurl. Two ways to run a request:
// - BlockingClient: performs a request on the calling thread (HTTP workers). One client per thread;
//   it keeps its connection alive between requests.
// - PolledRequest: started on a thread's own multi handle and advanced by Poll(), which never
//   blocks; a routine polls it once per frame. All PolledRequests of one thread share that thread's
//   multi handle, so they must be polled and destroyed on the thread that started them.
// A transfer may watch a StopSignal: stopping it ends the transfer at once, also one waiting for a
// connection or for bytes.
// Only the http and https schemes are allowed, also on redirects. TLS peers and host names are
// verified; no proxy, no .netrc, no cookies and no authentication are taken from the environment.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::host::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Ends the blocking transfers that watch it: Stop() makes each one fail with Response::stopped at
// once (its wait for the network is woken), and every later one fails before it starts, until
// Reset(). Any thread; it must outlive the transfers that watch it.
class StopSignal {
 public:
  StopSignal() = default;
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Stop();
  void Reset() { stopped_.store(false); }
  bool stopped() const { return stopped_.load(); }

 private:
  friend class BlockingClient;
  void Attach(void* multi);  // CURLM* of a transfer running now
  void Detach(void* multi);

  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::vector<void*> running_;
};

struct Request {
  std::string method = "GET";  // "GET", "POST", "HEAD", ... (a body is sent when non-empty)
  std::string url;
  HeaderList headers;
  std::string body;
  int timeout_ms = 0;          // whole transfer; 0: none
  int connect_timeout_ms = 0;  // connection phase; 0: libcurl's default
  // The transfer fails when no byte arrives for this long (waiting for the reply included), so a
  // slow but moving transfer may run past it. Whole seconds, rounded up; 0: no stall limit.
  int stall_timeout_ms = 0;
  bool follow_redirects = true;
  bool decode_content = true;            // ask for and decode gzip and deflate replies
  std::size_t max_body_bytes = 0;        // 0: unlimited; a longer reply fails the transfer
  std::string ca_file;                   // extra CA bundle (tests); empty: the system store
  std::size_t receive_buffer_bytes = 0;  // bytes per body piece at most; 0: libcurl's default
  // When set, body bytes go here instead of Response::body; returning false aborts the transfer.
  // Called on the thread that runs the transfer.
  std::function<bool(const char* data, std::size_t size)> on_body;
  StopSignal* stop = nullptr;  // blocking transfers only; null: not stoppable
};

struct Response {
  int status = 0;      // last reply's status code; 0 when no reply arrived
  HeaderList headers;  // last reply's headers, in arrival order
  std::string body;
  std::string error;  // transfer failure text; empty when the transfer completed
  std::string effective_url;
  bool stopped = false;  // ended by its StopSignal

  bool network_error() const { return !error.empty(); }
  bool http_error() const { return status >= 400; }
  // First header of that name, compared without case.
  std::optional<std::string> Header(std::string_view name) const;
};

// Upper bound of simultaneous connections to one host for the multi handles made afterwards and
// for those already made. Process-wide.
void SetMaxConnectionsPerHost(int n);

// Percent-encodes everything but unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string UrlEncode(std::string_view s);
// The one rule for the keys and values of every query and form the engine builds: as UrlEncode,
// but a "%" followed by two hex digits stays as it is (the caller encoded it already).
std::string QueryEncode(std::string_view s);
// `url` followed by "?k=v" and "&k=v" for each parameter in the order given, each side
// QueryEncode'd; `url` alone without parameters.
std::string AppendQuery(std::string url,
                        const std::vector<std::pair<std::string, std::string>>& params);
// The URL without its query and fragment, for log lines (queries may carry tokens).
std::string UrlForLog(std::string_view url);

// Runs its transfers on a multi handle of its own, so that a StopSignal can wake its wait.
class BlockingClient {
 public:
  BlockingClient();
  ~BlockingClient();
  BlockingClient(const BlockingClient&) = delete;
  BlockingClient& operator=(const BlockingClient&) = delete;

  Response Perform(const Request& request);

 private:
  void* easy_;   // CURL*
  void* multi_;  // CURLM*: keeps the connection alive between requests
};

class PolledRequest {
 public:
  // Starts the transfer on the calling thread's multi handle.
  explicit PolledRequest(Request request);
  ~PolledRequest();  // aborts a transfer still running
  PolledRequest(const PolledRequest&) = delete;
  PolledRequest& operator=(const PolledRequest&) = delete;

  // Advances every transfer of this thread without blocking; true once this one has finished.
  bool Poll();
  // Blocks up to timeout_ms until a transfer of this thread has something to do (tests and idle
  // loops; a frame never calls it).
  static void WaitForActivity(int timeout_ms);
  // Closes this thread's kept-alive connections that no transfer uses (quit, tests that stop a
  // server). Transfers still running keep theirs.
  static void CloseIdleConnections();
  bool done() const { return done_; }
  const Response& response() const { return response_; }
  Response& response() { return response_; }

  struct State;

 private:
  std::unique_ptr<State> state_;
  Response response_;
  bool done_ = false;
};

}  // namespace orv::host::http
