// The message codec through Lua: a 20-field message built with WriteBegin/WriteFMT, handed to the
// read buffer as the receive path does, and read back with ReadFMT, against a hand-written memcpy
// packer of the same layout, called from Lua the same way (one C function packs the 20 arguments,
// one unpacks and returns them) and in plain C++. Every road checks its own result.

#include <cstring>
#include <span>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/net/protocal.h"
#include "host/lua/lua.h"

namespace orv {
void BindProtocal(host::lua::Binder& b);
}

namespace {

using orv::Protocal;

constexpr int kMessagesPerCall = 100;
// 20 fields: 6 x 32-bit, 4 x 16-bit, 4 x 8-bit, a float, a double, 2 x 64-bit, 2 texts.
constexpr const char* kFormat = "iiiiIIhhHHccCCfdlLs16s32";
// The leading 4 is the message number, the rest follows kFormat in order: 4 + 24 + 8 + 4 + 4 + 8 +
// 16 + 16 + 32 = 116 bytes. RunLua holds the codec to this size, so both sides move equally large
// bodies.
constexpr size_t kBodySize = 4 + 6 * 4 + 4 * 2 + 4 * 1 + 4 + 8 + 2 * 8 + 16 + 32;

// The chunk's arguments are the deliver function, the format and the message count, in the order
// RunLua pushes them. The sum takes the first field, the 18th and the length of the last text, so
// a shifted or cut field changes it. The result names skip k and n, which are already in use.
constexpr const char* kCodecLoop = R"(
local P, deliver, fmt, n = Protocal, ...
local sum = 0
for k = 1, n do
  P.WriteBegin(1001)
  P.WriteFMT(fmt, k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1.5, 2.5, 17, 18, "name", "a longer text field")
  deliver()
  local a, b, c, d, e, f, g, h, i, j, l, m, o, p, q, r, s, t, u, v = P.ReadFMT(fmt)
  sum = sum + a + t + #v
end
return sum
)";

constexpr const char* kPackerLoop = R"(
local pack, unpack, n = ...
local sum = 0
for k = 1, n do
  pack(1001, k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1.5, 2.5, 17, 18, "name", "a longer text field")
  local a, b, c, d, e, f, g, h, i, j, l, m, o, p, q, r, s, t, u, v = unpack()
  sum = sum + a + t + #v
end
return sum
)";

// The expected sum: each message adds k + 18 + the 19 bytes of the second text.
constexpr double ExpectedSum(int n) { return n * (n + 1) / 2.0 + n * (18.0 + 19.0); }

// Has to run between WriteFMT and ReadFMT: it passes on exactly the bytes written so far, and
// without it the read side would not get the new message.
int Deliver(lua_State*) {
  Protocal::PutReceivedBody(
      std::span<const uint8_t>(Protocal::g_write_msg.data(), Protocal::g_cur_write_length));
  return 0;
}

// The yardstick's two buffers.
uint8_t g_out[kBodySize];
// Kept apart from g_out so that the packer also pays for one copy from the write side to the read
// side.
uint8_t g_in[kBodySize];

// Moves the caller's pointer past the value, so the order of the calls is the layout. The copy
// goes through memcpy because fields are packed without padding: the double, for one, starts at
// offset 44, which is no multiple of 8.
template <typename T>
void Put(uint8_t*& p, T v) {
  std::memcpy(p, &v, sizeof v);
  p += sizeof v;
}
// The mirror of Put; the type named must have the width that was written, or each later field is
// read from the wrong place.
template <typename T>
T Take(const uint8_t*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

// Fills the field with zeros first and cuts a text that is too long. A text as long as its field
// has no closing zero, which is why readers use strnlen with the field width.
void PutText(uint8_t*& p, const char* s, size_t len, size_t field) {
  std::memset(p, 0, field);
  std::memcpy(p, s, std::min(len, field));
  p += field;
}

// Argument 1 is the message number and 2 to 21 are the fields. The closing memcpy plays the part
// that Deliver has for the codec.
int Pack(lua_State* L) {
  uint8_t* p = g_out;
  Put<uint32_t>(p, static_cast<uint32_t>(lua_tonumber(L, 1)));
  for (int i = 2; i <= 7; ++i) Put<int32_t>(p, static_cast<int32_t>(lua_tonumber(L, i)));
  for (int i = 8; i <= 11; ++i) Put<int16_t>(p, static_cast<int16_t>(lua_tonumber(L, i)));
  for (int i = 12; i <= 15; ++i) Put<int8_t>(p, static_cast<int8_t>(lua_tonumber(L, i)));
  Put<float>(p, static_cast<float>(lua_tonumber(L, 16)));
  Put<double>(p, lua_tonumber(L, 17));
  Put<int64_t>(p, static_cast<int64_t>(lua_tonumber(L, 18)));
  Put<uint64_t>(p, static_cast<uint64_t>(lua_tonumber(L, 19)));
  size_t len = 0;
  const char* s = lua_tolstring(L, 20, &len);
  PutText(p, s, len, 16);
  s = lua_tolstring(L, 21, &len);
  PutText(p, s, len, 32);
  std::memcpy(g_in, g_out, kBodySize);
  return 0;
}

// Skips the 4-byte message number and returns the 20 fields as separate Lua results. The 64-bit
// values pass through a double, which is exact up to 2^53.
int Unpack(lua_State* L) {
  const uint8_t* p = g_in + 4;
  for (int i = 0; i < 6; ++i) lua_pushnumber(L, Take<int32_t>(p));
  for (int i = 0; i < 4; ++i) lua_pushnumber(L, Take<int16_t>(p));
  for (int i = 0; i < 4; ++i) lua_pushnumber(L, Take<int8_t>(p));
  lua_pushnumber(L, Take<float>(p));
  lua_pushnumber(L, Take<double>(p));
  lua_pushnumber(L, static_cast<double>(Take<int64_t>(p)));
  lua_pushnumber(L, static_cast<double>(Take<uint64_t>(p)));
  for (size_t field : {16u, 32u}) {
    lua_pushlstring(L, reinterpret_cast<const char*>(p),
                    strnlen(reinterpret_cast<const char*>(p), field));
    p += field;
  }
  return 20;
}

void RunLua(benchmark::State& state, const char* loop, bool codec) {
  orv::host::lua::State s;
  lua_State* L = s.L();
  {
    orv::host::lua::Binder b(L);
    orv::BindProtocal(b);
  }
  luaL_loadstring(L, loop);
  // The compiled chunk is kept in the registry, so compiling is not timed; lua_pcall consumes the
  // function, so each iteration fetches it again.
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    if (codec) {
      lua_pushcfunction(L, &Deliver);
      lua_pushstring(L, kFormat);
    } else {
      lua_pushcfunction(L, &Pack);
      lua_pushcfunction(L, &Unpack);
    }
    lua_pushinteger(L, kMessagesPerCall);
    if (lua_pcall(L, codec ? 3 : 3, 1, 0) != 0) {
      orv::bench::Fail(state, lua_tostring(L, -1));
      return;
    }
    // For 100 messages the sum is 5050 for the counters k plus 100 * 37, so 8750. These are whole
    // numbers a double holds exactly, so a plain comparison will do.
    if (lua_tonumber(L, -1) != ExpectedSum(kMessagesPerCall)) {
      orv::bench::Fail(state, "the messages did not read back");
      return;
    }
    // Removes the result, or the Lua stack would grow with each iteration.
    lua_pop(L, 1);
  }
  // The write length is still that of the last message, so one look after the loop is enough.
  if (codec && Protocal::g_cur_write_length != static_cast<int32_t>(kBodySize)) {
    orv::bench::Fail(state, "unexpected body size");
  }
  state.counters["messages_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kMessagesPerCall, benchmark::Counter::kIsRate);
}

void BM_CodecWriteReadFMTFromLua(benchmark::State& state) { RunLua(state, kCodecLoop, true); }
void BM_MemcpyPackerFromLua(benchmark::State& state) { RunLua(state, kPackerLoop, false); }

// The packer alone, without Lua: the floor of the layout.
void BM_MemcpyPackerCpp(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) {
    for (int k = 1; k <= kMessagesPerCall; ++k) {
      uint8_t* p = g_out;
      Put<uint32_t>(p, 1001);
      // Gives k, 2, 3, 4, 5, 6, the same values as the Lua loops pass.
      for (int i = 0; i < 6; ++i) Put<int32_t>(p, i == 0 ? k : i + 1);
      for (int i = 0; i < 4; ++i) Put<int16_t>(p, static_cast<int16_t>(7 + i));
      for (int i = 0; i < 4; ++i) Put<int8_t>(p, static_cast<int8_t>(11 + i));
      Put<float>(p, 1.5f);
      Put<double>(p, 2.5);
      Put<int64_t>(p, 17);
      Put<uint64_t>(p, 18);
      PutText(p, "name", 4, 16);
      PutText(p, "a longer text field", 19, 32);
      std::memcpy(g_in, g_out, kBodySize);
      const uint8_t* q = g_in + 4;
      sum += Take<int32_t>(q);
      // Jumps to the unsigned 64-bit field at offset 60. Taking it leaves q at 68, and 16 more
      // bytes skip the first text to reach the second at 84.
      q = g_in + 4 + 24 + 8 + 4 + 4 + 8 + 8;
      sum += static_cast<double>(Take<uint64_t>(q));
      sum += static_cast<double>(strnlen(reinterpret_cast<const char*>(q + 16), 32));
    }
    benchmark::DoNotOptimize(sum);
  }
  // The sum runs on over all iterations, so the expected value of one round is multiplied by their
  // number.
  if (sum != ExpectedSum(kMessagesPerCall) * static_cast<double>(state.iterations())) {
    orv::bench::Fail(state, "the messages did not read back");
  }
  state.counters["messages_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kMessagesPerCall, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CodecWriteReadFMTFromLua);
BENCHMARK(BM_MemcpyPackerFromLua);
BENCHMARK(BM_MemcpyPackerCpp);

}  // namespace
