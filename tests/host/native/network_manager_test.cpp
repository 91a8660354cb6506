/*
 * Checks the cutting of a byte stream into length-prefixed frames, then the network manager over
 * real loopback sockets. The manager tests talk to a peer that answers from its own thread, while
 * the manager's callbacks are expected only during its update call. The fixture therefore polls,
 * marks the time spent inside each update, and has the callbacks record into a shared event log
 * that the tests examine afterwards. Callbacks must be registered and the manager started before a
 * connection is made.
 */
#include "host/native/network_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/game-server/game_server_peer.h"
#include "host/log/host_log.h"
#include "host/native/frame_cutter.h"

namespace orv::host::native {
namespace {

using orv::GameServerPeer;

// The span borrows the string's memory. Given a temporary, it is valid only until the end of the
// full expression, so the callee must finish with the bytes or copy them before it returns.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Text(std::span<const uint8_t> s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

TEST(FrameCutter, CutsWholeFramesFromPiecesAndKeepsTheRest) {
  const std::string stream = GameServerPeer::Frame("hello") + GameServerPeer::Frame("") +
                             GameServerPeer::Frame("world") + GameServerPeer::Frame("tail");
  // Dropping two bytes leaves the last frame with its 4-byte prefix and "ta", so three frames are
  // complete and six bytes stay behind.
  const std::string half = stream.substr(0, stream.size() - 2);
  struct Case {
    const char* name;
    std::vector<size_t> pieces;  // sizes the stream arrives in (the last takes the rest)
  };
  for (const Case& c : {Case{"whole", {}}, Case{"1, 2, 3 bytes then the rest", {1, 2, 3}},
                        Case{"byte by byte", std::vector<size_t>(half.size(), 1)}}) {
    SCOPED_TRACE(c.name);
    FrameCutter cutter;
    std::vector<std::string> bodies;
    size_t at = 0;
    // Draining after each piece tests that a frame split across appends is resumed. Text copies
    // each body before the next call to the cutter, so the list does not depend on the cutter's
    // buffer.
    auto drain = [&] {
      std::span<const uint8_t> body;
      while (cutter.Next(&body) == FrameCutter::Status::kFrame) bodies.push_back(Text(body));
    };
    for (size_t n : c.pieces) {
      cutter.Append(Bytes(half.substr(at, n)));
      at += n;
      drain();
    }
    cutter.Append(Bytes(half.substr(at)));
    drain();
    EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "", "world"}));
    EXPECT_EQ(cutter.buffered(), 4u + 2u);  // the torn last frame waits
  }
}

// A prefix up to the wire bound is a frame (an oversized body is the receiver's to drop); only a
// negative prefix or one past the bound puts the stream out of step.
TEST(FrameCutter, RefusesNegativeAndImplausiblePrefixes) {
  struct Case {
    uint32_t prefix;
    bool bad;
  };
  for (const Case& c : {Case{0xFFFFFFFFu, true}, Case{0x80000000u, true},
                        Case{kMaxWireBody + 1, true}, Case{kMaxWireBody, false},
                        Case{kMaxFrameBody + 1, false}, Case{kMaxFrameBody, false}}) {
    SCOPED_TRACE(c.prefix);
    std::string head(4, '\0');
    // Writes the prefix with its lowest byte first: 0x80000000 becomes 00 00 00 80.
    for (int i = 0; i < 4; ++i) head[i] = static_cast<char>(c.prefix >> (8 * i));
    FrameCutter cutter;
    cutter.Append(Bytes(head));
    std::span<const uint8_t> body;
    int32_t bad = 0;
    const auto st = cutter.Next(&body, &bad);
    // Only the prefix was appended, so kNeedMore means the length was accepted and the cutter is
    // waiting for the body.
    EXPECT_EQ(st, c.bad ? FrameCutter::Status::kBadLength : FrameCutter::Status::kNeedMore);
    if (c.bad) {
      // The refused length is reported as a signed number: 0xFFFFFFFF comes back as -1.
      EXPECT_EQ(bad, static_cast<int32_t>(c.prefix));
    }
  }
}

// What the callbacks saw, and whether each arrived inside Update.
struct Events {
  std::vector<std::string> log;
  std::vector<uint32_t> connected;
  std::vector<uint32_t> disconnected;
  std::vector<std::string> bodies;
  int outside_update = 0;
  bool in_update = false;
};
// The callbacks are plain functions and can't capture the fixture, so they reach its events
// through this pointer. It must be set whenever a callback can run.
Events* g_events = nullptr;

// Counts a callback that arrives outside the update call instead of failing there, so a test can
// check the total once its traffic is done.
void Note() {
  if (!g_events->in_update) ++g_events->outside_update;
}
void OnAccept() {
  Note();
  g_events->log.push_back("accept");
}
void OnRecv(uint32_t id, const uint8_t* body, int32_t length) {
  Note();
  g_events->bodies.emplace_back(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
  g_events->log.push_back("recv " + std::to_string(id));
}
void OnDisconnect(uint32_t id) {
  Note();
  g_events->disconnected.push_back(id);
  g_events->log.push_back("disconnect " + std::to_string(id));
}
// A failed attempt goes only into the log, under its handle; the connected list holds successes
// alone, which is what ConnectToPeer waits on.
void OnConnect(int32_t ok, int32_t handle, uint32_t id, uint32_t, uint16_t) {
  Note();
  if (ok) g_events->connected.push_back(id);
  g_events->log.push_back(std::string(ok ? "connected " : "failed ") + std::to_string(handle));
}

// Gives each test a running manager with recording callbacks and a started peer, with helpers to
// poll and to connect.
class NetworkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events = &events_;
    handle_ = NetworkManager_Init(handle_);
    NetworkManager_RegisterCallback(handle_, &OnAccept, &OnRecv, &OnDisconnect, &OnConnect);
    NetworkManager_Start(handle_);
    ASSERT_TRUE(peer_.Start());
  }
  void TearDown() override {
    // Stopping comes before the pointer is cleared, because a callback that ran afterwards would
    // dereference null.
    NetworkManager_Stop(handle_);
    // The deal count is set without a handle, so a limit left by one test could carry over into
    // the next.
    NetworkManager_SetFrameDealCount(0);
    g_events = nullptr;
  }
  void Update() {
    events_.in_update = true;
    NetworkManager_Update(handle_);
    events_.in_update = false;
  }
  // Polls until the condition holds (the peer answers from its own thread); false after 5 s.
  bool UpdateUntil(const std::function<bool()>& done) {
    // The steady clock keeps the deadline unaffected by changes to the system time. The condition
    // is tested before the first poll, so one that already holds returns true without an update.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  uint32_t ConnectToPeer() {
    int32_t id = -1;
    // Both counts are taken before the attempt starts, so the wait looks for one more connection
    // than before and also works for a second connection in the same test.
    const size_t before = events_.connected.size();
    const int accepted = peer_.accepted();
    EXPECT_TRUE(NetworkManager_ConnectAsynByDotted(handle_, "127.0.0.1",
                                                   static_cast<uint16_t>(peer_.port()), id, 3000));
    // Connected on our side, and taken by the peer (so that it can send to us).
    EXPECT_TRUE(UpdateUntil(
        [&] { return events_.connected.size() > before && peer_.accepted() > accepted; }));
    return static_cast<uint32_t>(id);
  }

  Events events_;
  int32_t handle_ = 0;
  GameServerPeer peer_;
};

TEST_F(NetworkManagerTest, EchoesBodiesAndReportsOnlyInsideUpdate) {
  const uint32_t id = ConnectToPeer();
  const std::string big(kMaxFrameBody, 'x');
  ASSERT_TRUE(NetworkManager_Send(handle_, id, Bytes(std::string("ping")).data(), 4));
  // A body of exactly kMaxFrameBody bytes is still accepted; the check further down shows that one
  // byte more is not.
  ASSERT_TRUE(NetworkManager_Send(handle_, id, Bytes(big).data(), kMaxFrameBody));
  ASSERT_TRUE(UpdateUntil([&] { return events_.bodies.size() == 2; }));
  EXPECT_EQ(events_.bodies[0], "ping");
  EXPECT_EQ(events_.bodies[1], big);
  EXPECT_EQ(events_.outside_update, 0);
  // One byte over the wire limit is refused at once.
  const std::string over(kMaxFrameBody + 1, 'y');
  EXPECT_FALSE(NetworkManager_Send(handle_, id, Bytes(over).data(), kMaxFrameBody + 1));

  char* name = NetworkManager_GetPeerName(handle_, id);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), "127.0.0.1:" + std::to_string(peer_.port()));
  // The name is returned in malloc'd memory that the caller has to free.
  std::free(name);
}

TEST_F(NetworkManagerTest, PeerCloseAndProtocolErrorsEndTheConnection) {
  std::vector<std::string> host_errors;
  // Collects only errors, so ordinary log lines do not disturb the count checked below.
  const int sub = HostLog::Subscribe([&](std::string_view text, std::string_view, LogType type) {
    if (type == LogType::Error) host_errors.emplace_back(text);
  });
  const uint32_t first = ConnectToPeer();
  // A frame already in flight is delivered before the end of the stream is reported.
  peer_.SendRaw(GameServerPeer::Frame("last words"));
  ASSERT_TRUE(UpdateUntil([&] { return !events_.bodies.empty(); }));
  peer_.CloseClients();
  ASSERT_TRUE(UpdateUntil([&] { return !events_.disconnected.empty(); }));
  EXPECT_EQ(events_.disconnected.back(), first);

  // Reconnecting never hands out a recycled id, even when the socket handle comes back.
  const uint32_t second = ConnectToPeer();
  EXPECT_NE(second, first);
  // Four 0xff bytes form a length prefix of -1, which must end the connection.
  std::string negative = "\xff\xff\xff\xff";
  peer_.SendRaw(negative);
  ASSERT_TRUE(UpdateUntil([&] { return events_.disconnected.size() == 2; }));
  EXPECT_EQ(events_.disconnected.back(), second);
  // One error in total: the protocol error was logged, and the peer's ordinary close before it was
  // not.
  ASSERT_EQ(host_errors.size(), 1u);
  EXPECT_NE(host_errors[0].find("protocol error"), std::string::npos) << host_errors[0];
  EXPECT_FALSE(NetworkManager_Send(handle_, second, Bytes(std::string("late")).data(), 4));
  EXPECT_EQ(events_.outside_update, 0);
  // The subscriber holds host_errors by reference, so it must be removed before the vector goes
  // out of scope.
  HostLog::Unsubscribe(sub);
}

// A body larger than the shared buffers used to close the connection; it is handed on (the
// engine's receive path drops it) and the frames after it still arrive.
TEST_F(NetworkManagerTest, AnOversizedBodyDoesNotEndTheStream) {
  const uint32_t id = ConnectToPeer();
  const std::string over(kMaxFrameBody + 1, 'o');
  peer_.SendRaw(GameServerPeer::Frame(over) + GameServerPeer::Frame("next"));
  ASSERT_TRUE(UpdateUntil([&] { return events_.bodies.size() == 2; }));
  EXPECT_EQ(events_.bodies[0].size(), over.size());
  EXPECT_EQ(events_.bodies[1], "next");
  EXPECT_TRUE(events_.disconnected.empty());
  EXPECT_TRUE(NetworkManager_Send(handle_, id, Bytes(std::string("still")).data(), 5));
}

TEST_F(NetworkManagerTest, FrameDealCountSpreadsBodiesOverPolls) {
  const uint32_t id = ConnectToPeer();
  for (int i = 0; i < 5; ++i) {
    const std::string body = "m" + std::to_string(i);
    NetworkManager_Send(handle_, id, Bytes(body).data(), static_cast<int32_t>(body.size()));
  }
  // Waits until the peer has all five messages before the limit is set, so that several echoes are
  // likely to be pending together.
  ASSERT_TRUE(peer_.WaitReceived(5));
  NetworkManager_SetFrameDealCount(2);
  std::vector<size_t> per_poll;
  // Polls until the five echoes are in (the reader thread can lag on a loaded machine).
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (events_.bodies.size() < 5 && std::chrono::steady_clock::now() < limit) {
    const size_t before = events_.bodies.size();
    Update();
    // Polls that delivered nothing are left out of the list.
    if (events_.bodies.size() > before) per_poll.push_back(events_.bodies.size() - before);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(events_.bodies.size(), 5u);
  // Five waiting bodies would come out as 2, 2, 1, but late echoes can make smaller groups, so
  // only the upper limit is checked.
  for (size_t n : per_poll) EXPECT_LE(n, 2u);
  EXPECT_EQ(events_.bodies.back(), "m4");
}

TEST_F(NetworkManagerTest, RefusedConnectsAndUnknownHandles) {
  int32_t id = -1;
  int32_t none = 0;
  EXPECT_FALSE(NetworkManager_ConnectAsynByDotted(none, "127.0.0.1", 1, id, 0));
  // A host name is refused at once, since this call takes only a dotted address.
  EXPECT_FALSE(NetworkManager_ConnectAsynByDotted(handle_, "localhost", 1, id, 0));
  // A port nobody listens on: the attempt starts and its failure arrives inside Update.
  GameServerPeer closed;
  ASSERT_TRUE(closed.Start());
  // The port is read while the peer still runs; stopping the peer then leaves a port that refuses
  // connections.
  const uint16_t port = static_cast<uint16_t>(closed.port());
  closed.Stop();
  ASSERT_TRUE(NetworkManager_ConnectAsynByDotted(handle_, "127.0.0.1", port, id, 3000));
  ASSERT_TRUE(UpdateUntil([&] { return !events_.log.empty(); }));
  // The handle in the failure report matches the one given out when the attempt began.
  EXPECT_EQ(events_.log[0], "failed " + std::to_string(id));
  EXPECT_EQ(NetworkManager_FindEntry("NetworkManager_Update"),
            reinterpret_cast<void*>(&NetworkManager_Update));
  EXPECT_EQ(NetworkManager_FindEntry("NetworkManager_Nothing"), nullptr);
}

TEST_F(NetworkManagerTest, ListensAndAcceptsIncomingConnections) {
  int32_t listener = -1;
  // Port 0 lets the system pick a free port. For a listener the name query gives its own address,
  // from which the port is parsed after the last colon.
  ASSERT_TRUE(NetworkManager_Listen(handle_, 0, 4, listener, "127.0.0.1"));
  char* name = NetworkManager_GetPeerName(handle_, static_cast<uint32_t>(listener));
  ASSERT_NE(name, nullptr);
  const std::string local(name);
  std::free(name);
  const uint16_t port = static_cast<uint16_t>(std::stoi(local.substr(local.rfind(':') + 1)));
  int32_t id = -1;
  // The address is in network byte order: on a little-endian machine 0x0100007F lies in memory as
  // 7F 00 00 01.
  ASSERT_TRUE(NetworkManager_Connect(handle_, 0x0100007Fu, port, id, 2000));  // 127.0.0.1
  // The accept has to be the first event recorded, ahead of the result for the outgoing side.
  ASSERT_TRUE(UpdateUntil([&] { return !events_.log.empty() && events_.log[0] == "accept"; }));
}

}  // namespace
}  // namespace orv::host::native
