#pragma once
// Records the Lua stack top and reports how far it moved: every Lua-facing test checks that a
// scenario leaves the stack balanced (EXPECT_EQ(guard.Delta(), 0)). Restore() puts the top back.

#include <lua.hpp>

namespace orv::host::lua {

class StackGuard {
 public:
  explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  int Delta() const { return lua_gettop(L_) - top_; }
  bool Balanced() const { return Delta() == 0; }
  void Restore() const { lua_settop(L_, top_); }

 private:
  lua_State* L_;
  int top_;
};

}  // namespace orv::host::lua
