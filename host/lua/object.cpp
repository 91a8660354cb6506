/*
 * Keeps one userdata per host object in an identity table keyed by address, and answers which
 * class a userdata holds and whether its object is still usable. PushBox looks in that table
 * before it creates a box, while ReleaseObject empties a box and leaves it in place. ToBox guards
 * each of these paths by recognising the payload.
 */
#include "host/lua/object.h"

#include <map>

namespace orv::host::lua {

bool ClassInfo::IsA(const ClassInfo* other) const {
  if (this == other) return true;
  for (auto& [base, cast] : bases) {
    if (base->IsA(other)) return true;
  }
  return false;
}

// Searches the bases depth first and applies each up-cast on the way, so the address is adjusted
// at every step. The first path that reaches `to` wins.
void* CastTo(const ClassInfo* from, void* p, const ClassInfo* to) {
  if (from == to) return p;
  for (auto& [base, cast] : from->bases) {
    if (void* r = CastTo(base, cast(p), to)) return r;
  }
  return nullptr;
}

ObjectBox* ToBox(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(ObjectBox)) return nullptr;
  // Only this helper makes userdata of this size starting with the mark; Lua code cannot write
  // into a userdata, so the payload is ours.
  auto* box = static_cast<ObjectBox*>(lua_touserdata(L, idx));
  return box->magic == ObjectBox::kMagic ? box : nullptr;
}

void PushBox(lua_State* L, std::shared_ptr<void> ptr, ClassInfo* cls, const void* key) {
  StateCore* core = StateCore::From(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, core->identity_ref);
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, -2);
  if (ObjectBox* old = ToBox(L, -1)) {
    // A box of the same or a more derived class serves as it is; the remove drops the identity
    // table from under it.
    if (old->ptr && old->cls->IsA(cls)) {
      lua_remove(L, -2);
      return;
    }
    // A released hold, or an object first pushed as a base class: the new, more exact box wins.
    if (!old->ptr || cls->IsA(old->cls)) {
      if (!old->ptr) old->ptr = ptr;
      if (cls->IsA(old->cls) && old->cls != cls) {
        old->ptr = ptr;
        old->cls = cls;
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable_ref);
        lua_setmetatable(L, -2);
      }
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);
  void* mem = lua_newuserdata(L, sizeof(ObjectBox));
  new (mem) ObjectBox{ObjectBox::kMagic, std::move(ptr), cls, key};
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable_ref);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_pushvalue(L, -2);
  // The stack is table, box, key, box, so the table is at -4. The store pops the last two and the
  // remove leaves the new box alone.
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

bool ReleaseObject(lua_State* L, const void* key) {
  StateCore* core = StateCore::From(L);
  if (core == nullptr) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, core->identity_ref);
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, -2);
  ObjectBox* box = ToBox(L, -1);
  bool held = box && box->ptr;
  // This may destroy the object if Lua was its last owner, so `held` is worked out first.
  if (box) box->ptr.reset();
  lua_pop(L, 2);
  return held;
}

std::vector<std::pair<std::string, int>> CountHeldObjects(lua_State* L) {
  std::map<std::string, int> counts;
  StateCore* core = StateCore::From(L);
  if (core == nullptr) return {};
  lua_rawgeti(L, LUA_REGISTRYINDEX, core->identity_ref);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    if (ObjectBox* box = ToBox(L, -1); box && box->ptr) ++counts[box->cls->name];
    // Only the value is popped: lua_next needs the key to continue.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return {counts.begin(), counts.end()};
}

bool IsNullValue(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return true;
  ObjectBox* box = ToBox(L, idx);
  if (box == nullptr) return false;
  if (!box->ptr) return true;
  // A class without a liveness test counts as alive as long as its pointer is held.
  return box->cls->alive && !box->cls->alive(box->ptr.get());
}

namespace {

int IsNull(lua_State* L) {
  lua_pushboolean(L, IsNullValue(L, 1));
  return 1;
}

}  // namespace

void InstallObjectHelpers(lua_State* L) {
  lua_pushcfunction(L, IsNull);
  lua_setglobal(L, "IsNull");
}

}  // namespace orv::host::lua
