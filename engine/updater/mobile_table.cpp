#include "engine/updater/mobile_table.h"

#include <cmath>
#include <cstdlib>

#include <lua.hpp>

#include "host/lua/sandbox.h"

namespace orv {
namespace {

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

  host::lua::SandboxBudget budget;
  budget.instructions = 100000 + 16 * static_cast<long>(text.size());
  budget.memory_headroom_kb = host::lua::TextMemoryHeadroomKb(text.size());
  budget.too_long = "configuration script ran too long";
  budget.too_big = "configuration script uses too much memory";
  if (!host::lua::RunSandboxedText(L, text, "=MobileTable", env, budget, error)) {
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
