// Calling a Lua function through a FunctionRef (protected, with the traceback handler) against a
// raw lua_rawgeti + lua_pcall of the same function.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/lua/lua.h"

namespace {

void Prepare(orv::host::lua::State& s) {
  luaL_dostring(s.L(), "acc = 0; function f(a, b) acc = acc + a + b end");
}

// Each call added 3 to acc.
void CheckCalls(benchmark::State& state, orv::host::lua::State& s) {
  lua_getglobal(s.L(), "acc");
  const double acc = lua_tonumber(s.L(), -1);
  lua_pop(s.L(), 1);
  orv::bench::Check(state, acc == 3.0 * static_cast<double>(state.iterations()), "calls missed");
}

void BM_FunctionRefCall(benchmark::State& state) {
  orv::host::lua::State s;
  Prepare(s);
  lua_getglobal(s.L(), "f");
  auto f = orv::host::lua::FunctionRef::FromStack(s.L(), -1);
  lua_pop(s.L(), 1);
  for (auto _ : state) f.Call(1.0, 2);
  CheckCalls(state, s);
  state.SetItemsProcessed(state.iterations());
}

void BM_RawPcall(benchmark::State& state) {
  orv::host::lua::State s;
  Prepare(s);
  lua_State* L = s.L();
  lua_getglobal(L, "f");
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnumber(L, 1.0);
    lua_pushinteger(L, 2);
    if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
  }
  CheckCalls(state, s);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FunctionRefCall);
BENCHMARK(BM_RawPcall);

}  // namespace
