/*
 * Wraps an Asio TCP socket so that its operations run on one IoThread and report through the
 * caller's completion functions. The state sits in a shared Impl that pending operations also
 * hold, so it outlives the StreamSocket until the last completion has run. Opening, the send
 * shutdown and closing wait for the I/O thread, while connecting, reading and writing do not. The
 * atomic handle lets other threads ask whether the socket is open without touching the socket
 * itself.
 */
#include "host/tcp/stream_socket.h"

#include <atomic>
#include <mutex>
#include <utility>

#include <asio.hpp>

#include "host/tcp/io_thread.h"

namespace orv::host::tcp {

namespace {

std::string Text(const asio::ip::tcp::endpoint& e) {
  return e.address().to_string() + ":" + std::to_string(e.port());
}

}  // namespace

struct StreamSocket::Impl {
  explicit Impl(IoThread& io_thread) : io(io_thread), socket(io_thread.context()) {}

  IoThread& io;
  asio::ip::tcp::socket socket;  // I/O thread only, once opened
  std::error_code open_error;
  std::atomic<int> handle{-1};
  mutable std::mutex text_mu;
  std::string local, remote;  // guarded by text_mu

  // Both texts are built before the lock is taken, so readers are held up only for the two moves.
  // An end that cannot be read becomes an empty text.
  void NoteEnds() {
    std::error_code ec;
    auto l = socket.local_endpoint(ec);
    std::string lt = ec ? std::string() : Text(l);
    auto r = socket.remote_endpoint(ec);
    std::string rt = ec ? std::string() : Text(r);
    std::lock_guard<std::mutex> lock(text_mu);
    local = std::move(lt);
    remote = std::move(rt);
  }
};

StreamSocket::StreamSocket(IoThread& io, bool ipv6) : impl_(std::make_shared<Impl>(io)) {
  // A raw pointer is enough here, because the constructor waits until the handler has run.
  io.RunAndWait([impl = impl_.get(), ipv6] {
    impl->socket.open(ipv6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4(), impl->open_error);
    if (!impl->open_error) {
      std::error_code ignored;
      impl->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
      impl->handle = static_cast<int>(impl->socket.native_handle());
    }
  });
}

StreamSocket::~StreamSocket() { Close(); }

std::error_code StreamSocket::open_error() const { return impl_->open_error; }

bool StreamSocket::IsOpen() const { return impl_->handle.load() >= 0; }

int StreamSocket::NativeHandle() const { return impl_->handle.load(); }

std::string StreamSocket::LocalEndPoint() const {
  std::lock_guard<std::mutex> lock(impl_->text_mu);
  return impl_->local;
}

std::string StreamSocket::RemoteEndPoint() const {
  std::lock_guard<std::mutex> lock(impl_->text_mu);
  return impl_->remote;
}

void StreamSocket::Connect(const std::string& address, uint16_t port, ConnectDone done) {
  asio::post(impl_->io.context(), [impl = impl_, address, port, done = std::move(done)]() mutable {
    // A closed socket stays closed (a connect would open it again).
    if (impl->handle.load() < 0) {
      done(asio::error::bad_descriptor);
      return;
    }
    std::error_code ec;
    const asio::ip::address a = asio::ip::make_address(address, ec);
    if (ec) {
      done(ec);
      return;
    }
    impl->socket.async_connect(asio::ip::tcp::endpoint(a, port),
                               [impl, done = std::move(done)](const std::error_code& error) {
                                 // Recorded before done runs, so the callback can already read
                                 // both end points.
                                 if (!error) impl->NoteEnds();
                                 done(error);
                               });
  });
}

void StreamSocket::ReceiveSome(uint8_t* data, size_t size, TransferDone done) {
  // dispatch runs inline on the I/O thread, so a completion that asks for the next read starts it
  // without another trip through the queue.
  asio::dispatch(impl_->io.context(), [impl = impl_, data, size, done = std::move(done)]() mutable {
    impl->socket.async_read_some(
        asio::buffer(data, size),
        [impl, done = std::move(done)](const std::error_code& ec, size_t n) { done(ec, n); });
  });
}

void StreamSocket::SendAll(const uint8_t* data, size_t size, TransferDone done) {
  asio::post(impl_->io.context(), [impl = impl_, data, size, done = std::move(done)]() mutable {
    // async_write may take several partial writes, so the next SendAll must wait for this
    // completion or the bytes of the two could mix.
    asio::async_write(
        impl->socket, asio::buffer(data, size),
        [impl, done = std::move(done)](const std::error_code& ec, size_t n) { done(ec, n); });
  });
}

std::error_code StreamSocket::ShutdownSend() {
  std::error_code ec;
  impl_->io.RunAndWait([&] { impl_->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec); });
  return ec;
}

void StreamSocket::Close() {
  // Cleared before the wait, so a Connect still queued ahead of the close sees -1 and reports
  // bad_descriptor.
  impl_->handle = -1;
  // Always through the I/O thread, also when another thread closed first: when this returns the
  // socket is closed, whoever closed it.
  impl_->io.RunAndWait([&] {
    std::error_code ignored;
    if (impl_->socket.is_open()) impl_->socket.close(ignored);
  });
}

uint16_t PickUnusedPort() {
  asio::io_context io;
  std::error_code ec;
  asio::ip::tcp::acceptor listener(io);
  listener.open(asio::ip::tcp::v4(), ec);
  // Port 0 asks the system to choose; the number is then read back from the bound listener. It is
  // not reserved once the listener has closed.
  if (!ec) listener.bind(asio::ip::tcp::endpoint(asio::ip::address_v4::any(), 0), ec);
  if (!ec) listener.listen(1, ec);
  if (ec) return 0;
  const uint16_t port = listener.local_endpoint(ec).port();
  listener.close(ec);
  return ec ? 0 : port;
}

}  // namespace orv::host::tcp
