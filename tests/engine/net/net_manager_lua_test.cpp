#include "engine/net/net_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "app/game-server/game_server_peer.h"
#include "engine/net/client.h"
#include "engine/net/net_mana_interface.h"
#include "host/tcp/host_names.h"
#include "tests/engine/net/net_lua_env.h"

namespace orv {
namespace {

using orv::GameServerPeer;

// The game script of these tests: connects, greets on connect, reads the reply, notes each
// callback and counts the ones that ran outside the poll.
constexpr const char* kScript = R"(
events, outside = {}, 0
local function note(text)
  if not InPoll() then outside = outside + 1 end
  events[#events + 1] = text
end
function OnNetAsyncConnected(ok, handle, id)
  note('connected ' .. tostring(ok))
  if ok then
    Protocal.WriteBegin(1001)
    Protocal.WriteFMT('is16', 42, 'hello')
    Protocal.Send(id)
  end
end
function OnNetRecv(msg_type, id)
  local n, text = Protocal.ReadFMT('is16')
  if text == 'fail' then error('handler failed on purpose') end
  note('recv ' .. msg_type .. ' ' .. n .. ' ' .. text .. ' from ' .. id)
end
function OnNetDisconnect(id) note('disconnect ' .. id) end
net = NetManager.GetInstance()
net:OnInit()
net:Start()
)";

class NetManagerLua : public test::NetLuaEnv {
 protected:
  void SetUp() override {
    NetLuaEnv::SetUp();
    Run(kScript);
    ProtocalAnalyze::RegisterRecvCallback();
  }
  void TearDown() override {
    NetManaInterface::SetLibrary(nullptr);
    NetLuaEnv::TearDown();
  }
};

// The same script over both transports: the native library (polled after each frame) and the
// managed one (switched on by the script, pumped at the start of each frame).
class NetTransportLua : public NetManagerLua, public ::testing::WithParamInterface<bool> {
 protected:
  bool managed() const { return GetParam(); }
  // Starts a connect the transport's way; the id is known at once (native) or after the pump.
  void Connect(const std::string& host, int port) {
    const std::string args = "'" + host + "', " + std::to_string(port) + ", 3000";
    if (managed()) {
      Run("events = {} id = nil GameNetC.NNetManager.USE_NEWNETMODEL = true "
          "r = GameNetC.NNetManager.ConnectAsync(" +
          args + ", function(i) id = i end)");
    } else {
      Run("events = {} id = net:ConnectAsyn(" + args + ")");
      EXPECT_NE(Eval("id"), "-1");
    }
  }
  // The managed call answers 0, or the result when the I/O thread finished the connect first.
  void CheckReturned() {
    if (managed()) {
      EXPECT_EQ(Eval("r == 0 or r == (id or -1)"), "true") << Eval("r");
    }
  }
  void Poll() {
    if (managed()) {
      NNetManager::UpdateCheckOnCompleted();
    } else {
      NetManager::Instance().Update();
    }
  }
  // Polls (as the driver does each frame) until the script has seen `n` events; the peer answers
  // from its own thread, so the wait is for the socket, bounded at 5 s.
  bool PollUntilEvents(int n) {
    return PollUntil([&] { return Eval("#events") == std::to_string(n); });
  }
  template <typename P>
  bool PollUntil(P done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

INSTANTIATE_TEST_SUITE_P(Transports, NetTransportLua, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Managed" : "Native"; });

TEST_P(NetTransportLua, ConnectsByAddressOrNameAndExchangesMessages) {
  std::vector<std::string> resolved;
  for (const auto& a : host::tcp::Resolve("localhost")) resolved.push_back(a.text);
  ASSERT_FALSE(resolved.empty());
  struct Case {
    std::string host;
    std::string bind;  // where the peer listens
  };
  for (const Case& c :
       {Case{"127.0.0.1", "127.0.0.1"}, Case{"::1", "::1"}, Case{"localhost", resolved.front()}}) {
    SCOPED_TRACE(c.host);
    GameServerPeer peer(c.bind);
    if (!peer.Start()) {
      std::printf("skipped %s: no loopback listener on %s in this environment\n", c.host.c_str(),
                  c.bind.c_str());
      continue;
    }
    Connect(c.host, peer.port());
    EXPECT_EQ(Eval("#events"), "0");  // nothing before the poll
    const bool ipv6 = host::tcp::IsIPv6Literal(c.host == "localhost" ? c.bind : c.host);
    if (managed() && ipv6) {
      // The managed transport speaks IPv4 only.
      ASSERT_TRUE(PollUntilEvents(1));
      EXPECT_EQ(Eval("events[1]"), "connected false");
      EXPECT_EQ(Eval("id"), "nil");
      CheckReturned();
      continue;
    }
    ASSERT_TRUE(PollUntilEvents(2)) << Eval("table.concat(events, ', ')");
    const std::string id = Eval("id");
    CheckReturned();
    EXPECT_EQ(Eval("events[1]"), "connected true");
    EXPECT_EQ(Eval("events[2]"), "recv 1001 42 hello from " + id);
    ASSERT_EQ(peer.Received().size(), 1u);
    EXPECT_EQ(peer.Received()[0].size(), 4u + 4u + 16u);
    peer.CloseClients();
    if (managed()) {
      // No event reaches the script; the closed client stays in the table until DisConnect.
      auto client = NNetManager::Find(std::stoi(id));
      ASSERT_NE(client, nullptr);
      ASSERT_TRUE(PollUntil([&] { return !client->SocketOpen(); }));
      Poll();
      EXPECT_EQ(Eval("#events"), "2");
      Run("GameNetC.NNetManager.DisConnect(id)");
      EXPECT_EQ(NNetManager::Find(std::stoi(id)), nullptr);
    } else {
      ASSERT_TRUE(PollUntilEvents(3));
      EXPECT_EQ(Eval("events[3]"), "disconnect " + id);
    }
    EXPECT_EQ(Eval("outside"), "0");
  }
  EXPECT_TRUE(log_->Contains(managed() ? "Connecting: localhost, " : "ConnectAsyn localhost "));
}

TEST_P(NetTransportLua, AHandlerErrorIsLoggedAndThePollGoesOn) {
  GameServerPeer peer;
  ASSERT_TRUE(peer.Start());
  Connect("127.0.0.1", peer.port());
  ASSERT_TRUE(PollUntilEvents(2));
  std::string fail = GameServerPeer::Body(7, std::string("\x01\x00\x00\x00", 4) + "fail");
  fail.resize(4 + 4 + 16);
  std::string fine = GameServerPeer::Body(8, std::string("\x02\x00\x00\x00", 4) + "fine");
  fine.resize(4 + 4 + 16);
  peer.SendRaw(GameServerPeer::Frame(fail) + GameServerPeer::Frame(fine));
  ASSERT_TRUE(PollUntilEvents(3));
  EXPECT_EQ(Eval("events[3]"), "recv 8 2 fine from " + Eval("id"));
  EXPECT_TRUE(log_->Contains("handler failed on purpose"));
  if (managed()) {
    EXPECT_TRUE(log_->Contains("Net Error:"));
  }
}

// A stand-in library that refuses every connect and has no update entry point.
int32_t g_dotted_calls = 0, g_dns_calls = 0;
int32_t RefuseDotted(int32_t&, const char*, uint16_t, int32_t&, uint64_t) {
  ++g_dotted_calls;
  return 0;
}
int32_t RefuseDns(int32_t&, const uint8_t*, uint16_t, int32_t&, uint64_t) {
  ++g_dns_calls;
  return 0;
}

TEST_F(NetManagerLua, RefusalsAndMissingEntryPoints) {
  NetManaInterface::SetLibrary([](std::string_view name) -> void* {
    if (name == "NetworkManager_ConnectAsynByDotted") return reinterpret_cast<void*>(&RefuseDotted);
    if (name == "NetworkManager_ConnectAsynByWithDns") return reinterpret_cast<void*>(&RefuseDns);
    if (name == "NetworkManager_Update") return nullptr;
    return host::native::NetworkManager_FindEntry(name);
  });
  Run("a = net:ConnectAsyn('::1', 1, 0) b = net:ConnectAsynByWithDns('::1', 1, 0)");
  EXPECT_EQ(Eval("a .. ' ' .. b"), "-1 -1");
  EXPECT_EQ(g_dotted_calls, 1);  // a literal IPv6 address goes the dotted way
  EXPECT_EQ(g_dns_calls, 1);
  EXPECT_EQ(log_->Count("[KeyPath] NetManaInterface.NetworkManager_ConnectAsynByDotted False"), 1);
  Run("ok, err = pcall(net.Update, net)");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("NetworkManager_Update not found in orvcore"), std::string::npos);
  Run("ok, err = pcall(net.ConnectAsyn, net, 'no-such-host.invalid', 1, 0)");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("cannot be resolved"), std::string::npos);
}

}  // namespace
}  // namespace orv
