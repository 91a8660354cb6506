#pragma once
// References to Lua functions and tables held by C++ (registry references). Copies share one
// reference; Release() drops it at once for every copy, ReleaseDeferred() queues it for the state's
// housekeeping pass (for owners that go away inside a Lua call). A reference is present while it
// is set, not released and its state is open; calling an absent reference does nothing.
//
// Call() is protected: a Lua error is reported with its traceback to the state's error sink and
// the call answers false, so a callback never breaks its caller's frame. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "host/lua/state.h"

namespace orv::host::lua {

class RefHolder {
 public:
  RefHolder(std::shared_ptr<StateCore> core, int ref) : core_(std::move(core)), ref_(ref) {}
  ~RefHolder() { Release(); }
  RefHolder(const RefHolder&) = delete;
  RefHolder& operator=(const RefHolder&) = delete;

  bool present() const { return ref_ != LUA_NOREF && ref_ != LUA_REFNIL && core_->L != nullptr; }
  lua_State* L() const { return core_->L; }
  int ref() const { return ref_; }
  const std::shared_ptr<StateCore>& core() const { return core_; }
  void Release() {
    if (present()) luaL_unref(core_->L, LUA_REGISTRYINDEX, ref_);
    ref_ = LUA_NOREF;
  }
  void ReleaseDeferred() {
    if (present()) core_->deferred.push_back(ref_);
    ref_ = LUA_NOREF;
  }

 private:
  std::shared_ptr<StateCore> core_;
  int ref_;
};

class Ref {
 public:
  Ref() = default;
  bool IsSet() const { return h_ && h_->present(); }
  explicit operator bool() const { return IsSet(); }
  void Release() {
    if (h_) h_->Release();
    h_.reset();
  }
  void ReleaseDeferred() {
    if (h_) h_->ReleaseDeferred();
    h_.reset();
  }
  // Pushes the referenced value (nil when absent) onto `L`.
  void Push(lua_State* L) const {
    if (IsSet()) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
    } else {
      lua_pushnil(L);
    }
  }
  lua_State* state() const { return IsSet() ? h_->L() : nullptr; }
  bool operator==(const Ref& o) const { return h_ == o.h_; }

 protected:
  // References the value at idx (any type; the subclasses check the type).
  Ref(lua_State* L, int idx) {
    auto core = StateCore::SharedFrom(L);
    if (!core) return;
    lua_pushvalue(L, idx);
    h_ = std::make_shared<RefHolder>(std::move(core), luaL_ref(L, LUA_REGISTRYINDEX));
  }
  std::shared_ptr<RefHolder> h_;
};

class FunctionRef : public Ref {
 public:
  FunctionRef() = default;
  // The function at idx; empty for any other value.
  static FunctionRef FromStack(lua_State* L, int idx) {
    return lua_isfunction(L, idx) ? FunctionRef(L, idx) : FunctionRef();
  }
  // A function that does nothing, in the state `any` refers into (empty when `any` is).
  static FunctionRef DoNothingIn(const Ref& any) {
    lua_State* L = any.state();
    if (L == nullptr) return FunctionRef();
    lua_pushcfunction(L, [](lua_State*) -> int { return 0; });
    FunctionRef fn(L, -1);
    lua_pop(L, 1);
    return fn;
  }

  // Protected call, results dropped; false when absent or on a Lua error (reported).
  template <typename... A>
  bool Call(A&&... args) const;
  // As Call, each element of `args` one argument (Value, declared in stack.h).
  template <typename V>
  bool CallArray(const std::vector<V>& args) const;
  // Protected call answering the first result converted to R (none when absent, on an error or
  // when the result does not convert).
  template <typename R, typename... A>
  std::optional<R> Invoke(A&&... args) const;
  // Call that raises: a Lua error comes back as LuaError (with traceback) instead of being
  // reported. An absent reference does nothing.
  template <typename... A>
  void CallOrThrow(A&&... args) const;

 private:
  using Ref::Ref;
  bool Run(lua_State* L, int nargs, int nresults, bool report) const;
};

class TableRef : public Ref {
 public:
  TableRef() = default;
  static TableRef FromStack(lua_State* L, int idx) {
    return lua_istable(L, idx) ? TableRef(L, idx) : TableRef();
  }
  // Field reads and writes through normal indexing (absent table: nothing / none).
  template <typename T>
  std::optional<T> Get(const std::string& key) const;
  template <typename T>
  void Set(const std::string& key, const T& value) const;
  // Calls the function in field `key` with the table as its first argument (protected).
  template <typename... A>
  bool CallMethod(const std::string& key, A&&... args) const;
  // The elements 1..n of the array part that are live objects of class T, in order; other
  // elements are skipped (and counted in `skipped` when given).
  template <typename T>
  std::vector<std::shared_ptr<T>> ArrayObjects(int* skipped = nullptr) const;

 private:
  using Ref::Ref;
};

}  // namespace orv::host::lua
