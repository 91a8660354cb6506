/*
 * Loads a chunk, gives it an optional environment and traceback handler, and calls it under
 * lua_pcall. With a budget, a count hook runs at each VM instruction and charges the run recorded
 * in g_active; when a limit is passed it raises a Lua error, which the same lua_pcall turns into a
 * false return. File runs read the bytes and take the same path.
 */
#include "host/lua/chunk.h"

#include <fstream>
#include <iterator>

#include "host/lua/state.h"

namespace orv::host::lua {
namespace {

struct ActiveBudget {
  long instructions_left = 0;
  int memory_limit_kb = 0;  // 0: no ceiling
  const SandboxBudget* limits = nullptr;
};
// The run the count hook charges; saved and restored around each run so runs can nest.
ActiveBudget g_active;

void BudgetHook(lua_State* L, lua_Debug*) {
  if (!g_active.limits) return;
  if (--g_active.instructions_left < 0) luaL_error(L, "%s", g_active.limits->too_long);
  if (g_active.memory_limit_kb > 0 && lua_gc(L, LUA_GCCOUNT, 0) > g_active.memory_limit_kb) {
    luaL_error(L, "%s", g_active.limits->too_big);
  }
}

void SetError(lua_State* L, const char* fallback, std::string* error) {
  if (error) *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : fallback;
}

}  // namespace

bool RunChunk(lua_State* L, std::string_view bytes, const std::string& chunk_name,
              const ChunkOptions& options, std::string* error) {
  if (!L) {
    if (error) *error = "no Lua state";
    return false;
  }
  const int top = lua_gettop(L);
  int env = options.env_index;
  // The load below pushes the chunk, which would shift a relative index: with top 3, -1 becomes 3.
  // Pseudo-indices (LUA_REGISTRYINDEX and below) do not move and pass unchanged.
  if (env < 0 && env > LUA_REGISTRYINDEX) env = top + env + 1;
  if (luaL_loadbufferx(L, bytes.data(), bytes.size(), chunk_name.c_str(), options.mode) != 0) {
    SetError(L, "load failed", error);
    lua_settop(L, top);
    return false;
  }
  if (env != 0) {
    lua_pushvalue(L, env);
    lua_setfenv(L, -2);
  }
  int handler = 0;
  if (options.traceback) {
    PushTraceback(L);
    lua_insert(L, -2);
    handler = lua_gettop(L) - 1;
  }

  const SandboxBudget* budget = options.budget;
  lua_Hook old_hook = nullptr;
  int old_mask = 0, old_count = 0;
  const ActiveBudget saved = g_active;
  if (budget) {
    // Compiled traces do not check the count hook, so the chunk and the functions nested in it
    // stay interpreted.
    luaJIT_setmode(L, -1, LUAJIT_MODE_ALLFUNC | LUAJIT_MODE_OFF);
    old_hook = lua_gethook(L);
    old_mask = lua_gethookmask(L);
    old_count = lua_gethookcount(L);
    // The ceiling is absolute: a heap of 5000 KiB with 16384 of headroom may reach 21384.
    g_active = ActiveBudget{
        budget->instructions,
        budget->memory_headroom_kb > 0 ? lua_gc(L, LUA_GCCOUNT, 0) + budget->memory_headroom_kb : 0,
        budget};
    lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
  }
  const int rc = lua_pcall(L, 0, options.nresults, handler);
  if (budget) {
    lua_sethook(L, old_hook, old_mask, old_count);
    g_active = saved;
  }
  if (rc != 0) {
    SetError(L, "error object is not a string", error);
    lua_settop(L, top);
    return false;
  }
  // The handler lies below the results; removing it moves them down to start at top + 1.
  if (handler != 0) lua_remove(L, handler);
  return true;
}

bool RunChunkFile(lua_State* L, const std::string& path, const ChunkOptions& options,
                  std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return RunChunk(L, bytes, "@" + path, options, error);
}

}  // namespace orv::host::lua
