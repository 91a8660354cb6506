// A bound method called from Lua (class builder thunk) against a hand-written lua_CFunction doing
// the same work through the usual luaL_checkudata route.

#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/lua/lua.h"

namespace {

// Runs the same Lua loop over two kinds of receiver, so the two results differ only in how a call
// reaches Counter::Add. RunLoop builds a fresh Lua state, has Setup register both method tables,
// and keeps the compiled chunk and one receiver in the registry. Each iteration then makes 1000
// calls under a single lua_pcall, which spreads the cost of entering Lua. The sum collected in the
// Counter is compared with the iteration count at the end.
struct Counter {
  double total = 0;
  double Add(double v) { return total += v; }
};

// The yardstick: a full userdata holding a pointer, checked by metatable name.
int RawAdd(lua_State* L) {
  // The userdata block holds a Counter*, not a Counter, hence the double pointer. A wrong argument
  // raises a Lua error here and does not return.
  auto** c = static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
  double v = luaL_checknumber(L, 2);
  lua_pushnumber(L, (*c)->Add(v));
  return 1;
}

constexpr const char* kLoop = R"(
local c = ...
local add = c.Add
for i = 1, 1000 do c:Add(1) end
)";

void Setup(orv::host::lua::State& s, std::shared_ptr<Counter>& ours, Counter& raw) {
  lua_State* L = s.L();
  orv::host::lua::Binder b(L);
  b.Class<Counter>("Counter").Method<&Counter::Add>("Add");
  ours = std::make_shared<Counter>();
  // The stack grows to metatable, method table, function. Each lua_setfield pops its value, so
  // only the metatable is left for the final pop.
  luaL_newmetatable(L, "RawCounter");
  lua_newtable(L);
  lua_pushcfunction(L, RawAdd);
  lua_setfield(L, -2, "Add");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  (void)raw;
}

void RunLoop(benchmark::State& state, bool bound) {
  orv::host::lua::State s;
  std::shared_ptr<Counter> ours;
  Counter raw;
  Setup(s, ours, raw);
  lua_State* L = s.L();
  luaL_loadstring(L, kLoop);
  // luaL_ref pops the chunk into the registry. lua_pcall consumes the function and its argument,
  // so both are pushed again for each iteration.
  int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  if (bound) {
    orv::host::lua::PushObject(L, ours);
  } else {
    // The userdata borrows raw and the metatable has no __gc, so collecting it never touches the
    // Counter.
    auto** ud = static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*)));
    *ud = &raw;
    luaL_getmetatable(L, "RawCounter");
    lua_setmetatable(L, -2);
  }
  int obj = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_rawgeti(L, LUA_REGISTRYINDEX, obj);
    if (lua_pcall(L, 1, 0, 0) != 0) {
      orv::bench::Check(state, false, lua_tostring(L, -1));
      return;
    }
  }
  const double total = bound ? ours->total : raw.total;
  // Each call adds 1, so 3 iterations must give exactly 3000.
  orv::bench::Check(state, total == 1000.0 * static_cast<double>(state.iterations()),
                    "calls missed");
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_BoundMethodCall(benchmark::State& state) { RunLoop(state, true); }
void BM_HandWrittenCFunction(benchmark::State& state) { RunLoop(state, false); }

BENCHMARK(BM_BoundMethodCall);
BENCHMARK(BM_HandWrittenCFunction);

}  // namespace
