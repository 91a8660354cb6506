// Game-server round trips over loopback against the tests' echo peer (in this process, on its own
// thread): ours sends a body built with the codec through the native transport and polls once a
// frame until "OnNetRecv" has read the echo in Lua; the yardstick is a plain blocking socket that
// writes the same frame and blocks until the echo is back. Both count only complete round trips.

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "app/game-server/game_server_peer.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/log/q_log.h"
#include "engine/net/net_manager.h"
#include "engine/net/protocal.h"
#include "engine/net/protocal_analyze.h"
#include "host/lua/binder.h"

namespace orv {
void BindProtocal(host::lua::Binder& b);
void BindNetManager(host::lua::Binder& b);
}  // namespace orv

namespace {

using orv::GameServerPeer;

constexpr const char* kScript = R"(
replies, id = 0, -1
function OnNetAsyncConnected(ok, handle, conn) connected = ok and 1 or -1 end
function OnNetRecv(msg_type, conn)
  local n, text = Protocal.ReadFMT('is32')
  if text == 'ping' then replies = replies + 1 end
end
function Ping()
  Protocal.WriteBegin(1001)
  Protocal.WriteFMT('is32', replies, 'ping')
  Protocal.Send(id)
end
)";

double Global(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const double v = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

void BM_NativeTransportOnePollAFrame(benchmark::State& state) {
  orv::QLog::SetRecordLevel(0);
  GameServerPeer peer;
  if (!peer.Start()) return orv::bench::Fail(state, "no loopback peer");
  orv::LuaScriptMgr& mgr = orv::LuaScriptMgr::Instance();
  lua_State* L = mgr.L();
  {
    orv::host::lua::Binder b(L);
    orv::BindProtocal(b);
    orv::BindNetManager(b);
  }
  luaL_dostring(L, kScript);
  orv::ProtocalAnalyze::RegisterRecvCallback();
  orv::NetManager& net = orv::NetManager::Instance();
  net.OnInit();
  net.Start();
  const int32_t id = net.ConnectAsyn("127.0.0.1", static_cast<uint16_t>(peer.port()), 3000);
  lua_pushinteger(L, id);
  lua_setglobal(L, "id");
  while (Global(L, "connected") == 0) net.Update();
  if (Global(L, "connected") < 0) return orv::bench::Fail(state, "connect failed");

  int64_t polls = 0;
  for (auto _ : state) {
    const double before = Global(L, "replies");
    lua_getglobal(L, "Ping");
    lua_pcall(L, 0, 0, 0);
    // One frame each: the poll after the end of the frame.
    do {
      net.Update();
      ++polls;
    } while (Global(L, "replies") == before);
  }
  if (Global(L, "replies") != static_cast<double>(state.iterations())) {
    orv::bench::Fail(state, "round trips went missing");
  }
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["polls_per_round_trip"] =
      static_cast<double>(polls) / static_cast<double>(state.iterations());
  orv::NetManager::ResetNetworking();
  orv::LuaScriptMgr::DestroyInstance();
}

void BM_BlockingSocketEcho(benchmark::State& state) {
  GameServerPeer peer;
  if (!peer.Start()) return orv::bench::Fail(state, "no loopback peer");
  const int fd = peer.ConnectBlocking();
  if (fd < 0) return orv::bench::Fail(state, "connect failed");
  std::string fields(4 + 32, '\0');
  fields.replace(4, 4, "ping");
  const std::string frame = GameServerPeer::Frame(GameServerPeer::Body(1001, fields));
  std::string reply(frame.size(), '\0');
  int64_t echoed = 0;
  for (auto _ : state) {
    if (::send(fd, frame.data(), frame.size(), 0) != static_cast<ssize_t>(frame.size())) break;
    size_t got = 0;
    while (got < reply.size()) {
      const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    echoed += reply == frame;
  }
  ::close(fd);
  if (echoed != static_cast<int64_t>(state.iterations())) orv::bench::Fail(state, "echo mismatch");
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_NativeTransportOnePollAFrame)->UseRealTime();
BENCHMARK(BM_BlockingSocketEcho)->UseRealTime();

}  // namespace
