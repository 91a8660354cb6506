#pragma once
// The Lua state of the binding helper: owns one lua_State (LuaJIT, Lua 5.1 C API), the per-state
// class table of the binder, the weak identity table of pushed objects, the traceback handler of
// protected calls and the queue of deferred reference releases. Main thread only: the state, its
// references and every object pushed into it are touched only by the thread that drives Lua.
//
// Errors of protected calls (function references, frame hooks) go to one error sink, installed by
// the engine's Lua state manager; until then they are written to stderr.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

namespace orv::host::lua {

struct ClassInfo;

// A Lua error carried across C++ frames (by-name calls raise it to their caller).
class LuaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shared by the State and every reference into it, so a reference that outlives its state releases
// nothing (L becomes null when the state closes).
struct StateCore {
  lua_State* L = nullptr;
  int traceback_ref = LUA_NOREF;  // message handler: message plus stack traceback
  int identity_ref = LUA_NOREF;   // weak-valued table: object address -> userdata
  std::vector<int> deferred;      // registry references waiting for the housekeeping pass
  std::function<void(std::string_view)> error_sink;
  std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>> classes;

  ~StateCore();
  ClassInfo* Find(std::type_index t) const {
    auto it = classes.find(t);
    return it == classes.end() ? nullptr : it->second.get();
  }
  void ReportError(std::string_view text) const;
  // The core of a state made by State (null for a foreign lua_State).
  static StateCore* From(lua_State* L);
  static std::shared_ptr<StateCore> SharedFrom(lua_State* L);
};

class State {
 public:
  // Creates the state with the standard libraries open and the helper's own tables.
  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  lua_State* L() const { return core_->L; }
  const std::shared_ptr<StateCore>& core() const { return core_; }

  void SetErrorSink(std::function<void(std::string_view)> sink) {
    core_->error_sink = std::move(sink);
  }

  // Runs a chunk under a protected call with the traceback handler. On failure returns false and
  // fills *error (message with traceback); the stack is left as it was. On success the chunk's
  // results are left on the stack when nresults is not 0 (LUA_MULTRET for all).
  bool DoBuffer(std::string_view bytes, const std::string& chunk_name, std::string* error,
                int nresults = 0);

  // Releases the references queued by deferred releases (the periodic housekeeping pass).
  void ReleaseDeferred();
  // One small collector step: finalises userdata Lua no longer references.
  void CollectStep() { lua_gc(L(), LUA_GCSTEP, 0); }

 private:
  std::shared_ptr<StateCore> core_;
};

// Pushes the traceback handler of `L` (a plain debug.traceback-like function for foreign states).
void PushTraceback(lua_State* L);

// Pushes the value at a dotted global path ("a.b.c") through normal indexing; nil when a step is
// not a table. Returns the Lua type of the pushed value.
int PushPath(lua_State* L, std::string_view path);

// lua_pcall with the traceback handler below the function; on error pops the message into *error.
// The function and its nargs arguments must be on top of the stack.
bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string* error);

}  // namespace orv::host::lua
