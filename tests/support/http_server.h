#pragma once
// A loopback HTTP server for tests: listens on 127.0.0.1 on a port the kernel picks, answers each
// path with scripted scenarios and records every request it receives (request line, headers, raw
// body). Serves from its own threads from construction until destruction; Route and Requests may
// be called from the test thread at any time.
//
//   test::HttpServer server;
//   server.Route("/config", {.status = 200, .body = "ok"});
//   server.Route("/flaky", {{.status = 500}, {.status = 200, .body = "ok"}});  // 1st, then 2nd...
//   ... request server.Url("/config") ...
//   EXPECT_EQ(server.Requests("/config").size(), 1u);
//
// A path without a route answers 404 "not found".

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace orv::test {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct Scenario {
  int status = 200;
  std::string body;
  // Not a text type by default, so the server never compresses the body on its own.
  std::string content_type = "application/octet-stream";
  HttpHeaders headers;  // extra reply headers ("Content-Encoding", "ETag", ...)
  int delay_ms = 0;     // wait before answering; cut short when the server stops
  // Announce the full length but send only this many body bytes, then drop the connection.
  std::optional<std::size_t> truncate_after;
  // Send the body in pieces of this many bytes, waiting pace_ms before each (a slow link).
  std::size_t piece_bytes = 0;
  int pace_ms = 0;
  // Send this many body bytes, then nothing more until the server stops (a stalled link).
  std::optional<std::size_t> stall_after;
  // Answer a "Range: bytes=a-b" request with 206 and the slice; false sends the whole body, 200.
  bool honour_range = true;
};

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query, as sent
  std::string path;    // without query
  std::string version;
  HttpHeaders headers;  // sorted by name (the server library keeps no arrival order)
  std::string body;     // raw bytes, multipart bodies included

  std::optional<std::string> Header(std::string_view name) const;
  std::string Query() const;  // the text after "?", empty when none
};

class HttpServer {
 public:
  using Handler = std::function<Scenario(const RecordedRequest&)>;

  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "") const;

  // Every request to path gets this scenario.
  void Route(const std::string& path, Scenario scenario);
  // The n-th request to path gets the n-th scenario; the last one repeats.
  void Route(const std::string& path, std::vector<Scenario> sequence);
  // The handler decides; it runs on a server thread.
  void Route(const std::string& path, Handler handler);

  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> Requests(std::string_view path) const;
  void ClearRequests();

 private:
  struct RouteState {
    std::vector<Scenario> sequence;
    Handler handler;
    std::size_t served = 0;
  };
  void Serve(const httplib::Request& raw, RecordedRequest req, httplib::Response& res);
  bool Wait(int delay_ms);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  bool stopping_ = false;
  std::map<std::string, RouteState, std::less<>> routes_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace orv::test
