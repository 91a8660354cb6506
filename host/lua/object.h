#pragma once
// Host objects in Lua: each pushed object is a full userdata holding a std::shared_ptr (so Lua
// keeps it allocated) and its bound class. A weak identity table maps the object's address to its
// userdata, so pushing the same object twice gives the same Lua value. A class may declare a
// liveness test (an object that is destroyed but still allocated); a call on a dead object, or on
// one whose hold was released with ReleaseObject, raises "Class.Method: ..." in Lua.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "host/lua/state.h"

namespace orv::host::lua {

struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  // Direct bases with their up-casts (pointer of this class -> pointer of the base).
  std::vector<std::pair<ClassInfo*, void* (*)(void*)>> bases;
  // Liveness of an object of this class (own test and the bases'); empty: always alive.
  std::function<bool(void*)> alive;
  int metatable_ref = LUA_NOREF;  // instance metatable; [1] holds this ClassInfo
  // Whether the instance __index is the function that also reads properties; until the class
  // has a getter it is the class table itself, one table lookup per method access.
  bool index_by_function = false;
  int table_ref = LUA_NOREF;      // class table: methods, statics, constants
  int getters_ref = LUA_NOREF;
  int setters_ref = LUA_NOREF;
  int static_getters_ref = LUA_NOREF;
  int static_setters_ref = LUA_NOREF;
  // Overload sets by member name; stable storage referenced by dispatcher closures.
  struct Overload {
    lua_CFunction call;
    bool (*match)(lua_State*);
    int arity;  // Lua arguments taken, self included
  };
  struct OverloadSet {
    std::string qualified;
    std::vector<Overload> list;
  };
  std::vector<std::unique_ptr<OverloadSet>> overload_sets;
  std::vector<std::unique_ptr<std::string>> names;  // qualified names used by call sites

  bool IsA(const ClassInfo* other) const;
};

// Payload of an object userdata.
struct ObjectBox {
  // Marks the payload as a box; with the userdata's size it is how ToBox knows one without a
  // metatable lookup (pure Lua cannot write the bytes of a userdata).
  static constexpr uint64_t kMagic = 0x6f72762d626f7821ull;
  uint64_t magic = kMagic;
  std::shared_ptr<void> ptr;  // pointer of the class `cls` (null after ReleaseObject)
  ClassInfo* cls;
  const void* key;  // identity key (the most-derived address)
};

// Pointer of class `to` from a pointer of class `from`, walking the bases; null when unrelated.
void* CastTo(const ClassInfo* from, void* p, const ClassInfo* to);

// The ObjectBox at `idx` when it is an object userdata of this helper, else null.
ObjectBox* ToBox(lua_State* L, int idx);

// Pushes an object userdata (or nil for null); throws std::logic_error when no class of the
// object is bound in this state.
void PushBox(lua_State* L, std::shared_ptr<void> ptr, ClassInfo* cls, const void* key);

template <typename T>
ClassInfo* ClassOf(lua_State* L) {
  StateCore* core = StateCore::From(L);
  return core ? core->Find(typeid(T)) : nullptr;
}

template <typename T>
void PushObject(lua_State* L, const std::shared_ptr<T>& p) {
  if (!p) {
    lua_pushnil(L);
    return;
  }
  using U = std::remove_cv_t<T>;
  U* raw = const_cast<U*>(p.get());
  StateCore* core = StateCore::From(L);
  ClassInfo* cls = nullptr;
  void* ptr = raw;
  const void* key = raw;
  if constexpr (std::is_polymorphic_v<U>) {
    key = dynamic_cast<const void*>(raw);
    cls = core ? core->Find(typeid(*raw)) : nullptr;
    if (cls != nullptr) ptr = const_cast<void*>(key);
  }
  if (cls == nullptr) cls = core ? core->Find(typeid(U)) : nullptr;
  if (cls == nullptr) {
    throw std::logic_error(std::string("no Lua class is bound for ") + typeid(U).name());
  }
  PushBox(L, std::shared_ptr<void>(p, ptr), cls, key);
}

// The object at `idx` as a T (null for nil, a foreign value, another class, a released hold or a
// dead object). `why`, when given, receives the reason of a null answer for a non-nil value.
template <typename T>
std::shared_ptr<T> ToObject(lua_State* L, int idx, std::string* why = nullptr) {
  ObjectBox* box = ToBox(L, idx);
  if (box == nullptr) return nullptr;
  ClassInfo* want = ClassOf<std::remove_cv_t<T>>(L);
  void* p = (want && box->ptr) ? CastTo(box->cls, box->ptr.get(), want) : nullptr;
  if (p == nullptr) {
    if (why) *why = box->ptr ? "wrong class" : "released";
    return nullptr;
  }
  if (box->cls->alive && !box->cls->alive(box->ptr.get())) {
    if (why) *why = "destroyed";
    return nullptr;
  }
  return std::shared_ptr<T>(box->ptr, static_cast<T*>(p));
}

// Drops Lua's hold of the object at `key` (its most-derived address): the userdata stays but every
// later use raises the destroyed-object error. Returns whether Lua held the object.
bool ReleaseObject(lua_State* L, const void* key);
template <typename T>
bool ReleaseObject(lua_State* L, T* p) {
  if constexpr (std::is_polymorphic_v<T>) {
    return ReleaseObject(L, dynamic_cast<const void*>(p));
  } else {
    return ReleaseObject(L, static_cast<const void*>(p));
  }
}

// The objects Lua holds now (released holds left out), counted by bound class name, in name
// order: the dump of the object table.
std::vector<std::pair<std::string, int>> CountHeldObjects(lua_State* L);

// True when the value at idx is nil, a released or destroyed object (the scripts' IsNull).
bool IsNullValue(lua_State* L, int idx);

// Installs the global IsNull(o) and the object metatable helpers (called by State).
void InstallObjectHelpers(lua_State* L);

}  // namespace orv::host::lua
