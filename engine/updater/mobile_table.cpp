#include "engine/updater/mobile_table.h"

#include <cmath>
#include <cstdlib>

#include <lua.hpp>

namespace orv {
namespace {

struct Budget {
  long instructions_left = 0;
};
Budget g_budget;

void BudgetHook(lua_State* L, lua_Debug*) {
  if (--g_budget.instructions_left < 0) luaL_error(L, "configuration script ran too long");
}

// A fresh table holding the fields of the global library `name` (so the reply cannot change the
// game's own libraries).
void PushLibraryCopy(lua_State* L, const char* name) {
  lua_newtable(L);
  lua_getfield(L, LUA_GLOBALSINDEX, name);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_settable(L, -5);
    }
  }
  lua_pop(L, 1);
}

int StrictIndex(lua_State* L) {
  const char* key = lua_tostring(L, 2);
  return luaL_error(L, "configuration script used '%s', which it may not use", key ? key : "?");
}

// Pushes MobileTable[key] (nil when the table is missing).
void PushField(lua_State* L, const std::string& key) {
  lua_getfield(L, LUA_GLOBALSINDEX, MobileTable::kName);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, key.c_str());
  lua_remove(L, -2);
}

}  // namespace

bool MobileTable::Run(lua_State* L, const std::string& text, std::string* error) {
  if (!L) {
    *error = "no Lua state";
    return false;
  }
  const int top = lua_gettop(L);
  // The global table is emptied first (the caller's ClearTable), then filled by the reply.
  lua_newtable(L);
  lua_setfield(L, LUA_GLOBALSINDEX, kName);

  if (luaL_loadbufferx(L, text.data(), text.size(), "=MobileTable", "t") != 0) {
    *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "load failed";
    lua_settop(L, top);
    return false;
  }
  lua_newtable(L);  // environment
  lua_getfield(L, LUA_GLOBALSINDEX, kName);
  lua_setfield(L, -2, kName);
  for (const char* lib : {"string", "math", "table"}) {
    PushLibraryCopy(L, lib);
    lua_setfield(L, -2, lib);
  }
  for (const char* fn : {"pairs", "ipairs", "tonumber", "tostring", "type"}) {
    lua_getfield(L, LUA_GLOBALSINDEX, fn);
    lua_setfield(L, -2, fn);
  }
  // Reading a name that is not there fails the run instead of yielding nil.
  lua_newtable(L);
  lua_pushcfunction(L, StrictIndex);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  const int env = lua_gettop(L);
  lua_pushvalue(L, -1);
  lua_setfenv(L, -3);
  lua_pushvalue(L, -2);  // the chunk on top
  luaJIT_setmode(L, -1, LUAJIT_MODE_ALLFUNC | LUAJIT_MODE_OFF);

  lua_Hook old_hook = lua_gethook(L);
  const int old_mask = lua_gethookmask(L);
  const int old_count = lua_gethookcount(L);
  Budget saved = g_budget;
  g_budget.instructions_left = 100000 + 16 * static_cast<long>(text.size());
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
  const int rc = lua_pcall(L, 0, 0, 0);
  lua_sethook(L, old_hook, old_mask, old_count);
  g_budget = saved;
  if (rc != 0) {
    *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
    lua_settop(L, top);
    return false;
  }
  // A reply that assigned a new table to the name replaces the global one.
  lua_pushstring(L, kName);
  lua_rawget(L, env);
  if (lua_istable(L, -1)) {
    lua_setfield(L, LUA_GLOBALSINDEX, kName);
  } else {
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return true;
}

int MobileTable::GetInt(lua_State* L, const std::string& key) {
  if (!L) return 0;
  PushField(L, key);
  int out = 0;
  if (lua_type(L, -1) == LUA_TNUMBER) {
    double d = lua_tonumber(L, -1);
    if (std::isfinite(d) && d < 2147483648.0 && d >= -2147483648.0) {
      out = static_cast<int>(std::nearbyint(d));
    }
  } else if (lua_type(L, -1) == LUA_TSTRING) {
    const char* s = lua_tostring(L, -1);
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (end != s && *end == '\0' && v <= 2147483647L && v >= -2147483648L) {
      out = static_cast<int>(v);
    }
  }
  lua_pop(L, 1);
  return out;
}

std::optional<std::string> MobileTable::GetString(lua_State* L, const std::string& key) {
  if (!L) return std::nullopt;
  PushField(L, key);
  std::optional<std::string> out;
  int t = lua_type(L, -1);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) out = lua_tostring(L, -1);
  lua_pop(L, 1);
  return out;
}

}  // namespace orv
