#include "tests/support/http_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <thread>

namespace orv::test {
namespace {

// The original content type of a multipart request, renamed before the body is read so that the
// server hands over the raw bytes instead of parsing the parts.
constexpr char kOriginalContentType[] = "X-Test-Original-Content-Type";

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

RecordedRequest Record(const httplib::Request& req, std::string body) {
  RecordedRequest r;
  r.method = req.method;
  r.target = req.target;
  r.path = req.path;
  r.version = req.version;
  for (const auto& [name, value] : req.headers) {
    if (EqualsNoCase(name, kOriginalContentType)) continue;
    if (EqualsNoCase(name, "Content-Type") && req.has_header(kOriginalContentType)) {
      r.headers.emplace_back(name, req.get_header_value(kOriginalContentType));
      continue;
    }
    r.headers.emplace_back(name, value);
  }
  r.body = std::move(body);
  return r;
}

}  // namespace

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (EqualsNoCase(n, name)) return v;
  }
  return std::nullopt;
}

std::string RecordedRequest::Query() const {
  const auto q = target.find('?');
  return q == std::string::npos ? std::string() : target.substr(q + 1);
}

HttpServer::HttpServer() : server_(std::make_unique<httplib::Server>()) {
  auto& s = *server_;
  // Headers and body go out in separate writes; without TCP_NODELAY each reply waits for the
  // client's delayed ACK (about 40 ms).
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  });
  s.set_keep_alive_max_count(100000);
  // Stopping waits for idle kept-alive connections to time out; keep that short.
  s.set_keep_alive_timeout(1);
  s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    if (req.get_header_value("Content-Type").rfind("multipart/form-data", 0) == 0) {
      // The request object is the server's own, non-const; only the handler signature is const.
      auto& mutable_req = const_cast<httplib::Request&>(req);
      const std::string original = req.get_header_value("Content-Type");
      mutable_req.headers.erase("Content-Type");
      mutable_req.headers.emplace("Content-Type", "application/octet-stream");
      mutable_req.headers.emplace(kOriginalContentType, original);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto plain = [this](const httplib::Request& req, httplib::Response& res) {
    Serve(req, Record(req, req.body), res);
  };
  auto with_body = [this](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) {
    std::string body;
    reader([&](const char* data, size_t n) {
      body.append(data, n);
      return true;
    });
    Serve(req, Record(req, std::move(body)), res);
  };
  s.Get(".*", plain);
  s.Delete(".*", plain);
  s.Options(".*", plain);
  s.Post(".*", with_body);
  s.Put(".*", with_body);
  s.Patch(".*", with_body);

  port_ = s.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() does nothing before the accept loop runs, so a server made and dropped at once would
  // never end: wait for the loop (a few microseconds).
  while (!server_->is_running()) std::this_thread::yield();
}

HttpServer::~HttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string HttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpServer::Route(const std::string& path, Scenario scenario) {
  Route(path, std::vector<Scenario>{std::move(scenario)});
}

void HttpServer::Route(const std::string& path, std::vector<Scenario> sequence) {
  std::lock_guard lock(mutex_);
  routes_[path] = RouteState{std::move(sequence), nullptr, 0};
}

void HttpServer::Route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = RouteState{{}, std::move(handler), 0};
}

std::vector<RecordedRequest> HttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> HttpServer::Requests(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

void HttpServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

bool HttpServer::Wait(int delay_ms) {
  std::unique_lock lock(mutex_);
  return !stop_cv_.wait_for(lock, std::chrono::milliseconds(delay_ms),
                            [this] { return stopping_; });
}

void HttpServer::Serve(const httplib::Request& raw, RecordedRequest req, httplib::Response& res) {
  Scenario scenario;
  Handler handler;
  bool routed = false;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(req);
    auto it = routes_.find(req.path);
    if (it != routes_.end()) {
      routed = true;
      RouteState& route = it->second;
      if (route.handler) {
        handler = route.handler;
      } else if (!route.sequence.empty()) {
        scenario = route.sequence[std::min(route.served, route.sequence.size() - 1)];
      }
      ++route.served;
    }
  }
  if (!routed) {
    scenario.status = 404;
    scenario.body = "not found";
  } else if (handler) {
    scenario = handler(req);
  }
  if (scenario.delay_ms > 0 && !Wait(scenario.delay_ms)) {
    res.status = 503;
    return;
  }
  if (!scenario.honour_range) {
    // Ranges are applied by the server library after the handler; forget the asked ones.
    const_cast<httplib::Request&>(raw).ranges.clear();
  }
  res.status = scenario.status;
  // The server library slices the body for a Range request; it only marks the reply partial when
  // the handler leaves the status to it.
  if (scenario.honour_range && scenario.status == 200 && !raw.ranges.empty()) res.status = 206;
  for (const auto& [name, value] : scenario.headers) res.set_header(name, value);
  if (scenario.piece_bytes > 0 || scenario.stall_after) {
    auto body = std::make_shared<std::string>(std::move(scenario.body));
    const std::size_t piece = scenario.piece_bytes > 0 ? scenario.piece_bytes : body->size();
    const int pace_ms = scenario.pace_ms;
    const std::optional<std::size_t> stall = scenario.stall_after;
    res.set_content_provider(
        body->size(), scenario.content_type,
        [this, body, piece, pace_ms, stall](size_t offset, size_t length, httplib::DataSink& sink) {
          if (stall && offset >= *stall) {
            Wait(24 * 3600 * 1000);  // until the server stops
            return false;
          }
          if (pace_ms > 0 && !Wait(pace_ms)) return false;
          std::size_t n = std::min({length, piece, body->size() - offset});
          if (stall) n = std::min(n, *stall - offset);
          sink.write(body->data() + offset, n);
          return true;
        });
  } else if (scenario.truncate_after && *scenario.truncate_after < scenario.body.size()) {
    const std::size_t cut = *scenario.truncate_after;
    auto body = std::make_shared<std::string>(std::move(scenario.body));
    res.set_content_provider(body->size(), scenario.content_type,
                             [body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                               if (offset >= cut) return false;  // drops the connection mid-body
                               sink.write(body->data() + offset, std::min(length, cut - offset));
                               return true;
                             });
  } else {
    res.set_content(std::move(scenario.body), scenario.content_type);
  }
}

}  // namespace orv::test
