#pragma once
// One Asio I/O context run by one thread: the completion thread of the platform's TCP sockets.
// `Shared()` is the process-wide one (the managed game-server sockets and the remote log sender
// run their completions on it); tests may make their own. The destructor stops the context and
// joins the thread; handlers still queued then are dropped.
//
// Any thread may post work; handlers run on the I/O thread, one at a time.

#include <functional>
#include <thread>

#include <asio.hpp>

namespace orv::host::tcp {

class IoThread {
 public:
  IoThread();
  ~IoThread();
  IoThread(const IoThread&) = delete;
  IoThread& operator=(const IoThread&) = delete;

  // Lives to the end of the process.
  static IoThread& Shared();

  asio::io_context& context() { return io_; }
  bool OnThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // Stops the context and joins the thread (idempotent); queued handlers are dropped. An owner
  // whose sockets live beside the thread calls it before they go.
  void Stop();
  // Runs `f` on the I/O thread and waits for it; inline when called there.
  void RunAndWait(const std::function<void()>& f);

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace orv::host::tcp
