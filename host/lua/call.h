#pragma once
// Calls of Lua functions by dotted global name ("Game.OnStart"), with the arguments converted by
// Stack<T>. A missing function calls nothing and answers false; a Lua error inside the call raises
// LuaError (message with traceback) to the C++ caller after the stack has been restored.

#include <string>
#include <string_view>
#include <vector>

#include "host/lua/stack.h"

namespace orv::host::lua {

// Pushes the function at `path`; false (nothing pushed) when it is not a function.
inline bool PushFunction(lua_State* L, std::string_view path) {
  if (PushPath(L, path) == LUA_TFUNCTION) return true;
  lua_pop(L, 1);
  return false;
}

template <typename... A>
bool CallByName(lua_State* L, std::string_view path, A&&... args) {
  int top = lua_gettop(L);
  if (!PushFunction(L, path)) return false;
  (Push(L, args), ...);
  std::string error;
  bool ok = ProtectedCall(L, sizeof...(A), 0, &error);
  lua_settop(L, top);
  if (!ok) throw LuaError(error);
  return true;
}

// The same, answering every result as a Value; none when the function is missing.
template <typename... A>
std::optional<std::vector<Value>> CallByNameResults(lua_State* L, std::string_view path,
                                                    A&&... args) {
  int top = lua_gettop(L);
  if (!PushFunction(L, path)) return std::nullopt;
  (Push(L, args), ...);
  std::string error;
  if (!ProtectedCall(L, sizeof...(A), LUA_MULTRET, &error)) {
    lua_settop(L, top);
    throw LuaError(error);
  }
  std::vector<Value> out;
  for (int i = top + 1; i <= lua_gettop(L); ++i) out.push_back(Stack<Value>::Get(L, i));
  lua_settop(L, top);
  return out;
}

}  // namespace orv::host::lua
