/*
 * Drives a StreamSocket against a loopback peer that sends the frame back, and checks host name
 * lookup. Completions arrive on the I/O thread, so each hands its result over through a promise
 * while the test thread waits on the future. Buffers and promises live on the test's stack and
 * must outlast their operation, which is why each step is waited for before the next begins.
 */
#include "host/tcp/stream_socket.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "app/game-server/game_server_peer.h"
#include "host/tcp/host_names.h"
#include "host/tcp/io_thread.h"

namespace orv::host::tcp {
namespace {

using orv::GameServerPeer;

// Waits for a completion on the I/O thread (bounded: the peer is a loopback socket).
template <typename T>
T Wait(std::future<T>& f) {
  EXPECT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  return f.get();
}

TEST(StreamSocket, ConnectsSendsAndReceivesOnTheIoThread) {
  IoThread io;
  GameServerPeer peer;
  ASSERT_TRUE(peer.Start());
  StreamSocket socket(io, false);
  ASSERT_FALSE(socket.open_error());
  std::promise<std::error_code> connected;
  socket.Connect("127.0.0.1", static_cast<uint16_t>(peer.port()), [&](const std::error_code& ec) {
    EXPECT_TRUE(io.OnThisThread());
    connected.set_value(ec);
  });
  // Taking the future after the call loses nothing: the promise keeps a result that came in first.
  auto c = connected.get_future();
  ASSERT_FALSE(Wait(c));
  EXPECT_EQ(socket.RemoteEndPoint(), "127.0.0.1:" + std::to_string(peer.port()));
  EXPECT_GE(socket.NativeHandle(), 0);

  const std::string frame = GameServerPeer::Frame("echo me");
  std::promise<size_t> sent;
  socket.SendAll(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(),
                 [&](const std::error_code& ec, size_t n) { sent.set_value(ec ? 0 : n); });
  auto s = sent.get_future();
  EXPECT_EQ(Wait(s), frame.size());
  std::string back;
  // TCP keeps no message borders, so the echo may come in pieces; the loop gathers them up to the
  // frame's length. A count of 0 stands for an error and ends the test instead of looping on.
  while (back.size() < frame.size()) {
    uint8_t buf[64];
    std::promise<size_t> got;
    socket.ReceiveSome(buf, sizeof buf,
                       [&](const std::error_code& ec, size_t n) { got.set_value(ec ? 0 : n); });
    auto g = got.get_future();
    const size_t n = Wait(g);
    ASSERT_GT(n, 0u);
    back.append(reinterpret_cast<const char*>(buf), n);
  }
  EXPECT_EQ(back, frame);
}

// A connect queued behind a close used to open the socket again.
TEST(StreamSocket, AClosedSocketStaysClosed) {
  IoThread io;
  StreamSocket socket(io, false);
  socket.Close();
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_EQ(socket.NativeHandle(), -1);
  std::promise<std::error_code> done;
  socket.Connect("127.0.0.1", 1, [&](const std::error_code& ec) { done.set_value(ec); });
  auto d = done.get_future();
  EXPECT_EQ(Wait(d), asio::error::bad_descriptor);
  EXPECT_FALSE(socket.IsOpen());
  socket.Close();  // once is enough; a second close does nothing
}

TEST(HostNames, AddressOfALiteralOrAName) {
  struct Case {
    const char* host;
    bool found, looked_up, ipv6;
  };
  for (const Case& c :
       {Case{"127.0.0.1", true, false, false}, Case{"::1", true, false, true},
        Case{"localhost", true, true, false}, Case{"no-such-host.invalid", false, false, false}}) {
    SCOPED_TRACE(c.host);
    std::string error;
    const auto to = AddressOf(c.host, &error);
    ASSERT_EQ(to.has_value(), c.found);
    if (!to) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(to->looked_up, c.looked_up);
    if (!c.looked_up) {
      EXPECT_EQ(to->address.text, c.host);
    }
    if (!c.looked_up) {
      EXPECT_EQ(to->address.ipv6, c.ipv6);
    }
  }
  EXPECT_NE(PickUnusedPort(), 0);
}

}  // namespace
}  // namespace orv::host::tcp
