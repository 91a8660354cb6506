/*
 * Runs one Asio context on its own thread, where the work guard keeps run() from returning while
 * nothing is queued.
 */
#include "host/tcp/io_thread.h"

#include <future>

namespace orv::host::tcp {

IoThread::IoThread() : work_(asio::make_work_guard(io_)) {
  thread_ = std::thread([this] { io_.run(); });
}

IoThread::~IoThread() { Stop(); }

void IoThread::Stop() {
  work_.reset();
  io_.stop();
  if (thread_.joinable()) thread_.join();
}

IoThread& IoThread::Shared() {
  static IoThread* shared = new IoThread();
  return *shared;
}

void IoThread::RunAndWait(const std::function<void()>& f) {
  // Posting from the I/O thread and then waiting would deadlock, as the handler could not start.
  if (OnThisThread()) {
    f();
    return;
  }
  std::promise<void> done;
  asio::post(io_, [&] {
    f();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace orv::host::tcp
