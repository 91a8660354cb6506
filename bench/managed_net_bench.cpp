// The managed game-server transport. Frame cutting: a stream of 64-byte or 16 KiB frames arriving
// in 64 KiB reads goes through the client token's cutting into WaitData and out as the pump takes
// it; the yardstick copies the same bytes with memcpy. Loopback: 8 frames of 16 KiB in flight to
// the tests' echo peer and back through the managed client and its pump (to a counting sink);
// the yardstick is a plain blocking socket to the same peer that writes the 8 frames and reads
// the 8 echoes. Each checks that all frames and bytes came through.

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "app/game-server/game_server_peer.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/log/q_log.h"
#include "engine/net/async_user_token.h"
#include "engine/net/n_net_manager.h"
#include "engine/net/net_manager.h"
#include "engine/net/wait_data.h"

namespace {

using orv::GameServerPeer;

// Measures the receive path twice, first in memory and then over a loopback socket, each beside a
// plain yardstick. Stream supplies identical bytes to the cutting and memcpy runs, which walk them
// in the same 64 KiB steps. The loopback runs each start their own peer and send batches of eight
// equal frames, waiting for the echoes before the next batch. The managed run works through
// process-wide state in NNetManager and LuaScriptMgr, so its switch and receive sink are set
// before connecting and the state is torn down at the end.
constexpr size_t kReadSize = 64 * 1024;
constexpr int kInFlight = 8;
constexpr size_t kLoopbackBody = 16 * 1024;

// Builds whole frames only, so the result can be shorter than total. The body is 4 bytes shorter
// than the frame to leave room for what Frame adds, so frame_size must be at least 4. With a total
// of 1 << 20, size 64 gives 16384 frames and size 16384 gives 64.
std::string Stream(size_t frame_size, size_t total) {
  std::string body(frame_size - 4, 'b');
  const std::string frame = GameServerPeer::Frame(body);
  std::string out;
  out.reserve(total);
  while (out.size() + frame_size <= total) out += frame;
  return out;
}

void BM_ManagedFrameCutting(benchmark::State& state) {
  const size_t frame_size = static_cast<size_t>(state.range(0));
  const std::string stream = Stream(frame_size, 1 << 20);
  const size_t frames = stream.size() / frame_size;
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  std::string body;
  for (auto _ : state) {
    // A new token and queue per iteration means no bytes carry over from the last pass; building
    // them is part of the measured time.
    orv::AsyncUserToken token;
    orv::WaitData waiting;
    const auto sink = [&](std::span<const uint8_t> b) { waiting.Add(b); };
    size_t taken = 0;
    int32_t bad = 0;
    // A 65536-byte read holds exactly 1024 small frames or 4 large ones, so with these sizes no
    // frame straddles two reads.
    for (size_t at = 0; at < stream.size(); at += kReadSize) {
      const size_t n = std::min(kReadSize, stream.size() - at);
      // The queue is emptied after each read, and only bodies of the expected length are counted.
      // A refused read ends the pass early, which leaves taken below frames.
      if (!token.AppendReceived(std::span<const uint8_t>(bytes + at, n), sink, &bad)) break;
      while (waiting.Take(&body)) taken += body.size() == frame_size - 4;
    }
    if (taken != frames) return orv::bench::Fail(state, "frames went missing");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stream.size()));
}

void BM_MemcpyYardstick(benchmark::State& state) {
  const std::string stream = Stream(static_cast<size_t>(state.range(0)), 1 << 20);
  std::vector<char> out(stream.size());
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += kReadSize) {
      std::memcpy(out.data() + at, stream.data() + at, std::min(kReadSize, stream.size() - at));
    }
    // Makes the compiler treat the copied bytes as observed, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
  if (std::memcmp(out.data(), stream.data(), stream.size()) != 0) orv::bench::Fail(state, "copy");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stream.size()));
}

void BM_ManagedTransportLoopback(benchmark::State& state) {
  orv::QLog::SetRecordLevel(0);
  GameServerPeer peer;
  if (!peer.Start()) return orv::bench::Fail(state, "no loopback peer");
  orv::LuaScriptMgr& mgr = orv::LuaScriptMgr::Instance();
  lua_State* L = mgr.L();
  // The chunk returns a function that stores its argument in the global id. The FunctionRef is
  // taken before the pop removes that function from the stack.
  luaL_dostring(L, "return function(i) id = i end");
  orv::host::lua::FunctionRef on_connect = orv::host::lua::FunctionRef::FromStack(L, -1);
  lua_pop(L, 1);
  orv::NNetManager::USE_NEWNETMODEL = true;
  int64_t bodies = 0, bytes = 0;
  // The sink captures bodies and bytes by reference, so it may run only while this function is
  // active.
  orv::NNetManager::ProcessSockReceiveData = [&](uint32_t, std::string body, int32_t, int32_t) {
    ++bodies;
    bytes += static_cast<int64_t>(body.size());
  };
  orv::NNetManager::ConnectAsync("127.0.0.1", static_cast<uint16_t>(peer.port()), 0, on_connect);
  lua_getglobal(L, "id");
  // The callback's result is awaited by pumping until id is no longer nil. Each pass pops the
  // value it read, so one value remains on the stack when the loop ends.
  while (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    orv::NNetManager::UpdateCheckOnCompleted();
    std::this_thread::yield();
    lua_getglobal(L, "id");
  }
  const int32_t id = static_cast<int32_t>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  if (id < 0) return orv::bench::Fail(state, "connect failed");
  const std::string body = GameServerPeer::Body(1001, std::string(kLoopbackBody - 4, 'e'));
  for (auto _ : state) {
    // The target is relative to the running count: after two rounds bodies is 16 and want becomes
    // 24. No new batch starts before the previous one is back.
    const int64_t want = bodies + kInFlight;
    for (int i = 0; i < kInFlight; ++i) {
      orv::NNetManager::ProtocalSend(id, body, static_cast<int32_t>(body.size()));
    }
    while (bodies < want) orv::NNetManager::UpdateCheckOnCompleted();
  }
  // Comparing bytes as well as waiting on the body count catches echoes of the wrong length.
  if (bytes !=
      static_cast<int64_t>(state.iterations()) * kInFlight * static_cast<int64_t>(body.size())) {
    orv::bench::Fail(state, "echoes went missing");
  }
  state.SetBytesProcessed(bytes);
  orv::NetManager::ResetNetworking();
  orv::LuaScriptMgr::DestroyInstance();
}

void BM_PlainSocketLoopback(benchmark::State& state) {
  GameServerPeer peer;
  if (!peer.Start()) return orv::bench::Fail(state, "no loopback peer");
  const int fd = peer.ConnectBlocking();
  if (fd < 0) return orv::bench::Fail(state, "connect failed");
  const std::string frame =
      GameServerPeer::Frame(GameServerPeer::Body(1001, std::string(kLoopbackBody - 4, 'e')));
  std::string batch;
  for (int i = 0; i < kInFlight; ++i) batch += frame;
  std::string reply(batch.size(), '\0');
  int64_t bytes = 0;
  for (auto _ : state) {
    // A short send ends the run, because the peer would then owe fewer bytes than the loop below
    // waits for.
    if (::send(fd, batch.data(), batch.size(), 0) != static_cast<ssize_t>(batch.size())) break;
    size_t got = 0;
    // A stream socket may return any part of the batch, so reads are added up until the full
    // length is there.
    while (got < reply.size()) {
      const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (reply != batch) break;
    // The 4 framing bytes per frame are left out, so the rate counts bodies, as in the managed
    // run.
    bytes += static_cast<int64_t>(kInFlight * (frame.size() - 4));
  }
  ::close(fd);
  if (bytes != static_cast<int64_t>(state.iterations()) * kInFlight *
                   static_cast<int64_t>(frame.size() - 4)) {
    orv::bench::Fail(state, "echo mismatch");
  }
  state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_ManagedFrameCutting)->Arg(64)->Arg(16 * 1024);
BENCHMARK(BM_MemcpyYardstick)->Arg(64)->Arg(16 * 1024);
// Wall-clock time is used because much of a round trip is spent waiting on the peer, which this
// thread's CPU time would not show.
BENCHMARK(BM_ManagedTransportLoopback)->UseRealTime();
BENCHMARK(BM_PlainSocketLoopback)->UseRealTime();

}  // namespace
