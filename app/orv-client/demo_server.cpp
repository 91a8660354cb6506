/*
 * Runs two servers for the demo: an HTTP server that reads the content folder afresh for each file
 * request and records what clients report, and a GameServerPeer with one scripted greeting. Start
 * binds the HTTP port before launching the listening thread, then starts the game server, and
 * takes down what it began if either fails. Handlers run on the HTTP library's threads, so the
 * counters are atomic and the two record lists share records_lock_. The address methods give
 * usable results only after Start has set port_.
 */
#include "app/orv-client/demo_server.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include <httplib.h>

#include "app/game-server/game_server_peer.h"
#include "host/tcp/host_names.h"

namespace orv::app {
namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A path under the content folder: relative segments only, no "..", no backslash.
bool SafeRelative(std::string_view path) {
  // A NUL would cut the path short when it reaches the system as a C string, and a backslash is a
  // separator on some platforms.
  if (path.empty() || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  // Checks the segments between slashes: "a/../b" gives "a", then "..", and is refused, while
  // "a..b" is a single segment and passes. The last segment moves start past the size, which ends
  // the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    if (seg == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

DemoServer::DemoServer(std::string content_dir) : content_dir_(std::move(content_dir)) {}

DemoServer::~DemoServer() { Stop(); }

bool DemoServer::Start() {
  if (server_) return true;
  server_ = std::make_unique<httplib::Server>();
  server_->Get("/config", [this](const httplib::Request&, httplib::Response& res) {
    ++requests_;
    auto text = ReadFile(std::filesystem::path(content_dir_) / "config_reply.txt");
    if (!text) {
      res.status = 404;
      return;
    }
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{RES_ROOT}", ResRoot()},
                                      {"{ERROR_URL}", ErrorUrl()}}) {
      // The search resumes after the inserted value, so replaced text is not scanned again.
      for (size_t at = text->find(mark); at != std::string::npos;
           at = text->find(mark, at + value.size())) {
        text->replace(at, mark.size(), value);
      }
    }
    res.set_content(*text, "text/plain");
  });
  server_->Get(R"(/res/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    ++resource_requests_;
    // A request for "/res//a.bin" leaves "/a.bin" here. The leading slash must go, because joining
    // an absolute path with operator/ would discard the content folder. A path of slashes alone
    // becomes empty and gets 404.
    std::string rel = req.matches[1];
    // Download addresses join the root and a path that starts with "/".
    rel.erase(0, rel.find_first_not_of('/'));
    if (!SafeRelative(rel)) {
      res.status = 404;
      return;
    }
    auto bytes = ReadFile(std::filesystem::path(content_dir_) / "res" / rel);
    if (!bytes) {
      res.status = 404;
      return;
    }
    res.set_content(*bytes, "application/octet-stream");
  });
  server_->Get("/steplog", [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    const auto q = req.target.find('?');
    {
      std::lock_guard<std::mutex> g(records_lock_);
      // Keeps what follows the first '?': "/steplog?step=3" stores "step=3", and a request without
      // a query stores an empty entry.
      step_logs_.push_back(q == std::string::npos ? std::string() : req.target.substr(q + 1));
    }
    res.set_content("ok", "text/plain");
  });
  server_->Post("/errors", [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    {
      std::lock_guard<std::mutex> g(records_lock_);
      error_reports_.push_back(req.body);
    }
    res.set_content("ok", "text/plain");
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    // With server_ left set, a later Start would return true without serving anything.
    server_.reset();
    return false;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();

  const auto loopback = host::tcp::Resolve("localhost");
  game_server_ = std::make_unique<GameServerPeer>(loopback.empty() ? std::string("127.0.0.1")
                                                                         : loopback.front().text);
  std::string welcome = "welcome, hero";
  // Zero bytes fill the 13 characters up to 32, so the reply body is 4 (type) + 4 + 32 = 40 bytes.
  welcome.resize(32);
  // Set before Start so that the first client already finds it. The explicit length 4 keeps the
  // zero bytes, where a plain C string would end after the first byte.
  game_server_->Script(
      1001, {GameServerPeer::Body(1002, std::string("\x01\x00\x00\x00", 4) + welcome)});
  if (!game_server_->Start()) {
    Stop();
    return false;
  }
  return true;
}

std::string DemoServer::StepLogUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/steplog";
}

std::string DemoServer::ErrorUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/errors";
}

std::vector<std::string> DemoServer::stepLogs() const {
  std::lock_guard<std::mutex> g(records_lock_);
  return step_logs_;
}

std::vector<std::string> DemoServer::errorReports() const {
  std::lock_guard<std::mutex> g(records_lock_);
  return error_reports_;
}

int DemoServer::gameServerPort() const { return game_server_ ? game_server_->port() : 0; }

void DemoServer::Stop() {
  game_server_.reset();
  if (!server_) return;
  // This makes listen_after_bind return. The thread works through server_, so it has to be joined
  // before the reset.
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

std::string DemoServer::ConfigUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/config";
}

std::string DemoServer::ResRoot() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/res";
}

}  // namespace orv::app
