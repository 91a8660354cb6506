#include "engine/net/n_net_manager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/game-server/game_server_peer.h"
#include "engine/net/client.h"
#include "host/tcp/io_thread.h"
#include "tests/engine/net/net_lua_env.h"

namespace orv {
namespace {

using orv::GameServerPeer;

constexpr const char* kScript = R"(
got, events, ids = {}, {}, {}
function OnNetRecv(t, id)
  got[#got + 1] = t
  if onrecv then onrecv(t, id) end
end
function OnNetAsyncConnected(ok, a, b) events[#events + 1] = tostring(ok) .. ' ' .. a .. ' ' .. b end
M = GameNetC.NNetManager
M.USE_NEWNETMODEL = true
)";

// The script's side of the managed transport against loopback peers. Waits are for the sockets
// (bounded at 5 s); what is asserted is what the pump delivered.
class NNetManagerTest : public test::NetLuaEnv {
 protected:
  void SetUp() override {
    NetLuaEnv::SetUp();
    Run(kScript);
    ProtocalAnalyze::RegisterRecvCallback();
  }

  template <typename P>
  static bool WaitFor(P done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Connects through the script and pumps until the id arrived (and `peer`, when given, has taken
  // the connection); -1 when it did not.
  int32_t Connect(int port, const GameServerPeer* peer = nullptr) {
    const int accepted = peer ? peer->accepted() + 1 : 0;
    const int n = std::stoi(Eval("#ids")) + 1;
    Run("M.ConnectAsync('127.0.0.1', " + std::to_string(port) +
        ", 0, function(i) ids[#ids + 1] = i end)");
    if (!WaitFor([&] {
          NNetManager::UpdateCheckOnCompleted();
          return Eval("#ids") == std::to_string(n);
        })) {
      return -1;
    }
    if (peer && !WaitFor([&] { return peer->accepted() == accepted; })) return -1;
    return std::stoi(Eval("ids[" + std::to_string(n) + "]"));
  }
  // Starts `peer`, clears what the script got and connects to it: the client, null on failure.
  std::shared_ptr<Client> Open(GameServerPeer& peer) {
    if (!peer.Start()) return nullptr;
    Run("got = {}");
    const int32_t id = Connect(peer.port(), &peer);
    return id > 0 ? NNetManager::Find(id) : nullptr;
  }
  // Waits until `client` holds `bytes` received bytes not yet delivered.
  static bool WaitHeld(const Client& client, size_t bytes) {
    return WaitFor([&] { return client.UserToKen.Buffered() + client.WaitData.Count() == bytes; });
  }
  static std::string Frame(uint32_t type, size_t fields = 0) {
    return GameServerPeer::Frame(GameServerPeer::Body(type, std::string(fields, 'x')));
  }
};

TEST_F(NNetManagerTest, CutsFramesWhateverThePiecesTheyArriveIn) {
  const std::string one = Frame(11, 8);  // 16 bytes on the wire
  const std::string a = Frame(21, 3), b = Frame(22, 100), c = Frame(23, 9);
  const std::string empty(4, '\0');
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::vector<int> delivered;  // bodies delivered in all after each write
    std::string types;           // the message types the script saw
  };
  const Case cases[] = {
      {"pieces of 1, 2 and 3 bytes, then the rest",
       {one.substr(0, 1), one.substr(1, 2), one.substr(3, 3), one.substr(6)},
       {0, 0, 0, 1},
       "11"},
      {"two and a half frames per write",
       {a + b + c.substr(0, 7), c.substr(7)},
       {2, 3},
       "21 22 23"},
      {"a lone empty frame", {empty}, {1}, "0"},
      {"an empty frame after a whole one", {a + empty}, {2}, "21 0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameServerPeer peer;
    auto client = Open(peer);
    ASSERT_NE(client, nullptr);
    const int32_t id = client->NetID;
    size_t held = 0;
    for (size_t w = 0; w < k.writes.size(); ++w) {
      peer.SendRaw(k.writes[w]);
      held += k.writes[w].size();
      ASSERT_TRUE(WaitHeld(*client, held));
      if (w == 0) {
        NNetManager::USE_NEWNETMODEL = false;  // the pump does nothing while the switch is off
        NNetManager::UpdateCheckOnCompleted();
        NNetManager::USE_NEWNETMODEL = true;
        EXPECT_EQ(Eval("#got"), "0");
      }
      NNetManager::UpdateCheckOnCompleted();
      EXPECT_EQ(Eval("#got"), std::to_string(k.delivered[w])) << "after write " << w;
      held = client->UserToKen.Buffered() + client->WaitData.Count();
    }
    EXPECT_EQ(held, 0u);
    EXPECT_EQ(Eval("table.concat(got, ' ')"), k.types);
    NNetManager::DisConnect(id);
  }
}

TEST_F(NNetManagerTest, AnUntrustedLengthClosesTheConnectionAfterTheFramesBeforeIt) {
  struct Case {
    const char* name;
    std::string prefix;
  };
  const Case cases[] = {{"negative", std::string("\xff\xff\xff\xff", 4)},
                        {"over 16 MiB", std::string("\x01\x00\x00\x01", 4)},
                        {"huge", std::string("\xff\xff\xff\x7f", 4)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_->lines.clear();
    GameServerPeer peer;
    auto client = Open(peer);
    ASSERT_NE(client, nullptr);
    const int32_t id = client->NetID;
    peer.SendRaw(Frame(31) + k.prefix + "more bytes");
    ASSERT_TRUE(WaitFor([&] { return !client->SocketOpen(); }));
    NNetManager::UpdateCheckOnCompleted();
    EXPECT_EQ(Eval("table.concat(got, ' ')"), "31");
    EXPECT_TRUE(log_->Contains("out of range, the connection is closed"));
    EXPECT_EQ(NNetManager::Find(id), client);  // stays listed until DisConnect
    NNetManager::DisConnect(id);
  }
}

// Bodies over 131,068 bytes used to close the connection. A body of the whole buffer is
// delivered; a larger frame is dropped with the receive path's line and the stream goes on.
TEST_F(NNetManagerTest, OversizedBodiesAreDroppedAndTheStreamGoesOn) {
  GameServerPeer peer;
  auto client = Open(peer);
  ASSERT_NE(client, nullptr);
  const int32_t id = client->NetID;
  const int32_t max = ProtocalAnalyze::MAX_MSG_LENGHT;
  const std::string whole = GameServerPeer::Body(41, std::string(max - 4, 'a'));
  const std::string over = GameServerPeer::Body(42, std::string(max - 3, 'b'));
  peer.SendRaw(GameServerPeer::Frame(whole) + GameServerPeer::Frame(over) + Frame(43));
  ASSERT_TRUE(WaitFor([&] {
    NNetManager::UpdateCheckOnCompleted();
    return Eval("#got") == "2";
  }));
  EXPECT_EQ(Eval("table.concat(got, ' ')"), "41 43");
  EXPECT_EQ(log_->Count("length > MAX_MSG_LENGHT True"), 1);
  EXPECT_TRUE(client->SocketOpen());
  NNetManager::DisConnect(id);
}

TEST_F(NNetManagerTest, TheNinthSendInFlightIsDropped) {
  // A peer that never reads: the kernel takes the connection, nobody accepts it.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const int32_t id = Connect(ntohs(addr.sin_port));
  ASSERT_GT(id, 0);
  auto client = NNetManager::Find(id);
  EXPECT_EQ(client->FreeEventArgs(), 8u);  // one object with the connect, one receiving

  // Hold the I/O thread so that no send can finish while the nine are handed over.
  std::promise<void> release;
  asio::post(host::tcp::IoThread::Shared().context(),
             [held = release.get_future().share()] { held.wait(); });
  for (int i = 0; i < 9; ++i) {
    Run("Protocal.WriteBegin(500) Protocal.WriteFMT('i', " + std::to_string(i) +
        ") Protocal.Send(" + std::to_string(id) + ")");
  }
  EXPECT_EQ(client->FreeEventArgs(), 0u);
  EXPECT_EQ(log_->Count("8 sends in flight, a send of 12 bytes is dropped"), 1);
  release.set_value();
  EXPECT_TRUE(WaitFor([&] { return client->FreeEventArgs() == 8u; }));
  NNetManager::DisConnect(id);
  ::close(listener);
}

TEST_F(NNetManagerTest, AServerCloseReachesNoScriptAndDisconnectReleasesTheClient) {
  GameServerPeer peer;
  Run("net = NetManager.GetInstance()");
  auto client = Open(peer);
  ASSERT_NE(client, nullptr);
  const int32_t id = client->NetID;
  peer.CloseClients();
  ASSERT_TRUE(WaitFor([&] { return !client->SocketOpen(); }));
  NNetManager::UpdateCheckOnCompleted();
  EXPECT_EQ(Eval("#events .. ' ' .. #got"), "1 0");  // only the connect result
  EXPECT_EQ(client->NetID.load(), id);
  // With the switch on the facade's send and disconnect come here: the send is dropped with a
  // line and reported true, the disconnect takes the client out of the table.
  EXPECT_EQ(Eval("net:Send(" + std::to_string(id) + ", 'abcd', 4)"), "true");
  EXPECT_TRUE(log_->Contains("the socket is closed, a send of 8 bytes is dropped"));
  EXPECT_EQ(Eval("net:Send(99999, 'abcd', 4)"), "true");
  Run("net:Disconnect(" + std::to_string(id) + ")");
  EXPECT_EQ(NNetManager::ConnectedCount(), 0u);
  EXPECT_FALSE(client->Buffers().HasBlock());
  EXPECT_EQ(client->Buffers().FreeCount(), 10u);
  Run("M.DisConnect(" + std::to_string(id) + ")");  // no longer listed: nothing happens
}

// The system hands a closed socket's handle to the next socket: a closed entry under that id used
// to keep the new connection out of the table, whose sends then went nowhere.
TEST_F(NNetManagerTest, ANewConnectionReplacesAClosedOneWithTheSameId) {
  GameServerPeer peer;
  auto old_client = Open(peer);
  ASSERT_NE(old_client, nullptr);
  peer.CloseClients();
  ASSERT_TRUE(WaitFor([&] { return !old_client->SocketOpen(); }));
  const int32_t id = Connect(peer.port(), &peer);
  ASSERT_GT(id, 0);
  auto client = NNetManager::Find(id);
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->SocketOpen());
  EXPECT_FALSE(log_->Contains("Connect Repeat Connection"));
  if (id != old_client->NetID) std::printf("note: the handle was not reused this time\n");
  NNetManager::ProtocalSend(id, GameServerPeer::Body(77), 4);
  EXPECT_TRUE(peer.WaitReceived(1));
}

// A handler's DisConnect used to abort the pump: the other client's frames waited a frame.
TEST_F(NNetManagerTest, ADisconnectInsideAHandlerLeavesTheOtherClientsFrames) {
  GameServerPeer peer;
  ASSERT_TRUE(peer.Start());
  const int32_t first = Connect(peer.port(), &peer);
  const int32_t second = Connect(peer.port(), &peer);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  Run("seen = {} onrecv = function(t, id) seen[#seen + 1] = id .. ':' .. t "
      "if not cut then cut = id M.DisConnect(id) end end");
  const std::string frames = Frame(41) + Frame(42);
  peer.SendRaw(frames);
  for (int32_t id : {first, second}) ASSERT_TRUE(WaitHeld(*NNetManager::Find(id), frames.size()));
  NNetManager::UpdateCheckOnCompleted();
  const std::string cut = Eval("cut");
  const std::string other =
      cut == std::to_string(first) ? std::to_string(second) : std::to_string(first);
  EXPECT_EQ(Eval("table.concat(seen, ' ')"), cut + ":41 " + other + ":41 " + other + ":42");
  EXPECT_FALSE(log_->Contains("Net Error:"));
  EXPECT_EQ(NNetManager::ConnectedCount(), 1u);
}

// Two results finishing before one pump used to keep only the later.
TEST_F(NNetManagerTest, EveryConnectResultReachesTheScript) {
  GameServerPeer peer;
  ASSERT_TRUE(peer.Start());
  const uint16_t closed_port = NNetManager::GetRandomUnusedPort();
  ASSERT_NE(closed_port, 0);
  Run("M.ConnectAsync('127.0.0.1', " + std::to_string(closed_port) +
      ", 0, function(i) ids[#ids + 1] = i end)");
  Run("M.ConnectAsync('localhost', " + std::to_string(peer.port()) +
      ", 0, function(i) ids[#ids + 1] = i end)");
  ASSERT_TRUE(WaitFor(
      [&] { return NNetManager::ConnectedCount() == 1 && log_->Contains("Connect Fail: "); }));
  NNetManager::UpdateCheckOnCompleted();
  ASSERT_EQ(Eval("#ids"), "1");
  const std::string id = Eval("ids[1]");
  std::vector<std::string> events = {Eval("events[1]"), Eval("events[2]")};
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events[0], "false -1 -1");
  EXPECT_EQ(events[1], "true " + id + " " + id);
  EXPECT_TRUE(log_->Contains("Connecting: localhost, " + std::to_string(peer.port())));
  EXPECT_TRUE(log_->Contains("Connect Suc: 127.0.0.1:"));
  // An unresolvable name is the script's error; no result follows.
  Run("ok, err = pcall(M.ConnectAsync, 'no-such-host.invalid', 1, 0, nil)");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("cannot be resolved"), std::string::npos);
}

TEST_F(NNetManagerTest, FramingOfSendsAndTheScriptsReceiveSink) {
  EXPECT_EQ(NNetManager::Package("abc", 3), std::string("\x03\x00\x00\x00"
                                                        "abc",
                                                        7));
  EXPECT_EQ(Eval("M.Package('abc', 3) == '\\3\\0\\0\\0abc'"), "true");
  // The header holds the length as given; all the data follows it.
  EXPECT_EQ(NNetManager::Package("abcd", 2), std::string("\x02\x00\x00\x00"
                                                         "abcd",
                                                         8));
  EXPECT_EQ(NNetManager::Package("", -1), std::string("\xff\xff\xff\xff", 4));
  EXPECT_EQ(NetStruct::GetStructNetMessageSize(), 4);

  GameServerPeer peer;
  ASSERT_TRUE(peer.Start());
  const int32_t id = Connect(peer.port(), &peer);
  ASSERT_GT(id, 0);
  // The largest body that fits one send buffer goes; one byte more is dropped with a line.
  std::string body = GameServerPeer::Body(600, std::string(131068 - 4, 'y'));
  NNetManager::ProtocalSend(id, body + "z", static_cast<int32_t>(body.size()) + 1);
  EXPECT_TRUE(log_->Contains("a frame of 131073 bytes does not fit one send buffer, dropped"));
  // A length past the bytes given sends nothing.
  NNetManager::ProtocalSend(id, "abc", 4);
  EXPECT_TRUE(log_->Contains("NNetManager.ProtocalSend: length 4 outside the 3 bytes given"));
  // A shorter length sends only its part of the bytes.
  NNetManager::ProtocalSend(id, body + "tail", static_cast<int32_t>(body.size()));
  ASSERT_TRUE(peer.WaitReceived(1));
  EXPECT_EQ(peer.Received()[0], body);
  // The echo comes back through the sink the script put in place.
  Run("M.ProcessSockReceiveData = function(i, b, n, off) sink = {i, #b, n, off} end");
  EXPECT_EQ(Eval("type(M.ProcessSockReceiveData) ~= 'nil'"), "true");
  ASSERT_TRUE(WaitFor([&] {
    NNetManager::UpdateCheckOnCompleted();
    return Eval("sink ~= nil") == "true";
  }));
  EXPECT_EQ(Eval("table.concat(sink, ' ')"), std::to_string(id) + " 131068 131068 0");
  EXPECT_EQ(Eval("#got"), "0");
  NNetManager::Destory();
  EXPECT_EQ(NNetManager::ConnectedCount(), 0u);
}

TEST(NetBufferManager, HandsOutEachSliceOnceAndTakesThemBack) {
  NetBufferManager buffers(Client::MAX_CLIENT_BUFFER_TOTALBYTES, Client::MAX_CLIENT_BUFFER_SIZE);
  buffers.Init();
  std::vector<SocketAsyncEventArgs> args(Client::CLIENT_EVENTS_COUNT + 1);
  for (int i = 0; i < Client::CLIENT_EVENTS_COUNT; ++i) {
    ASSERT_TRUE(buffers.SetBuffer(args[i]));
    EXPECT_EQ(args[i].Offset, i * Client::MAX_CLIENT_BUFFER_SIZE);
    EXPECT_EQ(args[i].Count, Client::MAX_CLIENT_BUFFER_SIZE);
  }
  EXPECT_FALSE(buffers.SetBuffer(args[10]));
  buffers.FreeBuffer(args[3]);
  EXPECT_EQ(args[3].Count, 0);
  ASSERT_TRUE(buffers.SetBuffer(args[10]));
  EXPECT_EQ(args[10].Offset, 3 * Client::MAX_CLIENT_BUFFER_SIZE);
}

TEST(SocketAsyncEventArgsPool, RefusesAnEmptyItemAndPopsNothingWhenEmpty) {
  test::LogCapture log;
  SocketAsyncEventArgsPool pool(2);
  SocketAsyncEventArgs a, b;
  EXPECT_FALSE(pool.Push(nullptr));
  EXPECT_TRUE(log.Contains("Items added to a SocketAsyncEventArgsPool cannot be null"));
  EXPECT_TRUE(pool.Push(&a));
  EXPECT_TRUE(pool.Push(&b));
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.Pop(), &b);
  EXPECT_EQ(pool.Pop(), &a);
  EXPECT_EQ(pool.Pop(), nullptr);
}

}  // namespace
}  // namespace orv
