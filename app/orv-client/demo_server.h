#pragma once
// The loopback server of the demo's update content, on 127.0.0.1 and a port the kernel picks:
//   GET /config       "config_reply.txt" of the content folder, with every "{RES_ROOT}" replaced
//                     by this server's resource root ("http://127.0.0.1:<port>/res") and every
//                     "{ERROR_URL}" by its error report address
//   GET /res/<path>   the file "res/<path>" of the content folder (query ignored); paths that
//                     leave the folder answer 404
//   GET /steplog      the step web logs: answers "ok" and keeps each query text as sent
//   POST /errors      the error reports: answers "ok" and keeps each form body
// Requests are counted per path. Beside it, the demo's game server (app/game-server, also the
// tests' loopback peer) on the first address of "localhost": it answers the demo's greeting
// (message type 1001) with a welcome (type 1002: "is32" 1, "welcome, hero") and echoes anything
// else. Both serve from their own threads from Start until destruction.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}
namespace orv {
class GameServerPeer;
}

namespace orv::app {

class DemoServer {
 public:
  explicit DemoServer(std::string content_dir);
  ~DemoServer();
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  bool Start();
  void Stop();
  int port() const { return port_; }
  std::string ConfigUrl() const;
  std::string ResRoot() const;
  int gameServerPort() const;
  std::string StepLogUrl() const;
  std::string ErrorUrl() const;

  // Requests answered so far: all, and those for resource files.
  int requestCount() const { return requests_.load(); }
  int resourceRequestCount() const { return resource_requests_.load(); }
  // The query texts of the step logs and the bodies of the error reports received so far.
  std::vector<std::string> stepLogs() const;
  std::vector<std::string> errorReports() const;

 private:
  std::string content_dir_;
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<GameServerPeer> game_server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<int> resource_requests_{0};
  mutable std::mutex records_lock_;
  std::vector<std::string> step_logs_;
  std::vector<std::string> error_reports_;
};

}  // namespace orv::app
