#include "host/lua/sandbox.h"

#include <algorithm>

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

}  // namespace

int TextMemoryHeadroomKb(std::size_t text_size) {
  return 16 * 1024 + static_cast<int>(std::min<std::size_t>(text_size / 128, 1 << 20));
}

bool RunSandboxedText(lua_State* L, std::string_view text, const char* chunk_name, int env_index,
                      const SandboxBudget& budget, std::string* error) {
  if (!L) {
    *error = "no Lua state";
    return false;
  }
  const int top = lua_gettop(L);
  if (env_index < 0 && env_index > LUA_REGISTRYINDEX) env_index = top + env_index + 1;
  if (luaL_loadbufferx(L, text.data(), text.size(), chunk_name, "t") != 0) {
    *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "load failed";
    lua_settop(L, top);
    return false;
  }
  lua_pushvalue(L, env_index);
  lua_setfenv(L, -2);
  luaJIT_setmode(L, -1, LUAJIT_MODE_ALLFUNC | LUAJIT_MODE_OFF);

  lua_Hook old_hook = lua_gethook(L);
  const int old_mask = lua_gethookmask(L);
  const int old_count = lua_gethookcount(L);
  const ActiveBudget saved = g_active;
  g_active = ActiveBudget{
      budget.instructions,
      budget.memory_headroom_kb > 0 ? lua_gc(L, LUA_GCCOUNT, 0) + budget.memory_headroom_kb : 0,
      &budget};
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
  const int rc = lua_pcall(L, 0, 0, 0);
  lua_sethook(L, old_hook, old_mask, old_count);
  g_active = saved;
  if (rc != 0) {
    *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
    lua_settop(L, top);
    return false;
  }
  lua_settop(L, top);
  return true;
}

}  // namespace orv::host::lua
