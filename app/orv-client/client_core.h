#pragma once
// The runner's engine core, shared by orv-client and the end-to-end tests: lays out the host's
// directory roots, builds the start scene ("MainCamera" with the entry component, "GameMain"),
// runs frames, tells when the engine has stopped (the game asked to quit, or an error), and
// quits cleanly, leaving the process ready for another run.
//
// With a demo server directory (the package folder's sibling "<package>-server", or one given
// in the options) it serves the update content from a loopback HTTP server and points the
// configuration request at it, so the update runs for real. A configuration URL given in the
// options replaces both: the request goes there and no server is started.
//
// Main thread only, except the server's threads (inside DemoServer).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orv::app {

class DemoServer;

struct ClientOptions {
  std::string package_dir;  // the packaged files (read-only)
  std::string data_dir;     // the writable data directory (kept between runs)
  // Update content to serve; empty: "<package_dir>-server" when that folder exists.
  std::string server_dir;
  bool serve_demo = true;
  // The configuration server to ask instead of the demo server or the package's own; empty: none.
  std::string config_url;
  // Real-time clock for the runner; a stepped clock (frames of exactly 1/fps s) otherwise.
  bool real_time = true;
};

enum class StopReason { kRunning, kQuitRequested, kEngineError };

class ClientCore {
 public:
  explicit ClientCore(ClientOptions options);
  ~ClientCore();
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  // Starts the server (when there is content), lays out the roots and builds the start scene.
  // False (with the reason in error()) when the folders are unusable.
  bool Boot();
  // One frame of dt seconds (stepped clock) or of the real time since the last one (real clock,
  // dt ignored). Returns the state after the frame.
  StopReason Frame(double dt);
  StopReason state() const { return state_; }
  // Why the engine stopped, in plain words: the game start's cause, "update stopped: " with the
  // first error the engine logged, or a boot failure.
  const std::string& error() const { return error_; }

  // The application goes to the background (focus lost, then paused) and comes back (pause ended,
  // then focus back). Workers and transfers are not touched: a download in flight completes.
  void Pause();
  void Resume();

  // Quits the engine (OnApplicationQuit, then every scene object destroyed), drops the engine's
  // single instances (their workers joined) and stops the server. Safe to call twice.
  void Shutdown();

  // The loading panel's progress (0..1) and tip, when a panel is open.
  struct Progress {
    float fraction = 0;
    std::string tip;
  };
  std::optional<Progress> LoadingProgress() const;

  // Writes what the screen shows after the last frame (the interface drawn into the screen
  // buffer) as an RGB PNG to `path`, replacing it atomically. False with the reason in `error`.
  // Call before Shutdown, while the scene still exists.
  static bool SaveScreenshot(const std::string& path, std::string* error);

  DemoServer* server() const { return server_.get(); }

 private:
  void CheckEngineState();

  ClientOptions options_;
  std::unique_ptr<DemoServer> server_;
  std::string config_url_;
  StopReason state_ = StopReason::kRunning;
  std::string error_;
  std::mutex first_error_mutex_;
  std::string first_error_;  // the first error line the engine logged since Boot
  bool booted_ = false;
  bool shut_down_ = false;
  int error_observer_ = 0;
};

// Drops every single instance and static state of the engine layer (a fresh engine for the next
// run in the same process).
void ResetEngineState();

}  // namespace orv::app
