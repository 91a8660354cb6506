/*
 * Creates and closes a Lua state and ties it to a StateCore that C code can find again from a bare
 * lua_State*. The constructor stores a heap-allocated shared_ptr to the core in the registry, and
 * From and SharedFrom read it back. The destructor closes Lua first and frees that pointer
 * afterwards. PushPath and ProtectedCall are stack helpers, and ProtectedCall takes its message
 * handler from the registry slot filled by the constructor.
 */
#include "host/lua/state.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "host/lua/chunk.h"
#include "host/lua/object.h"

namespace orv::host::lua {
namespace {

// The core holders of the live states. Lua's registry keeps each one as a light userdata in the
// Lua allocator's own memory, which the leak checker does not scan; listed here as well, a live
// state's holder is not reported as leaked.
std::mutex& HoldersLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<const void*>& Holders() {
  // Never deleted, so the set stays usable and reachable while other statics are being destroyed
  // at exit.
  static auto* holders = new std::unordered_set<const void*>();
  return *holders;
}

// Only the address matters: it is a registry key that no other object in the process can share.
char kCoreKey;

int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (msg == nullptr) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
      // The converted string stays on the stack, which keeps msg valid for the luaL_traceback
      // call.
      msg = lua_tostring(L, -1);
    } else {
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  // Level 1 starts the trace at the function that raised the error; level 0 would be this handler.
  luaL_traceback(L, L, msg, 1);
  return 1;
}

}  // namespace

// Defined here because destroying the classes map needs the full ClassInfo, which the header only
// declares.
StateCore::~StateCore() = default;

void StateCore::ReportError(std::string_view text) const {
  if (error_sink) {
    error_sink(text);
  } else {
    std::fprintf(stderr, "lua error: %.*s\n", static_cast<int>(text.size()), text.data());
  }
}

StateCore* StateCore::From(lua_State* L) {
  lua_pushlightuserdata(L, &kCoreKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* holder = static_cast<std::shared_ptr<StateCore>*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return holder ? holder->get() : nullptr;
}

// Copies the shared_ptr, so the caller's core can outlive the State; its L is then null and has to
// be checked before use.
std::shared_ptr<StateCore> StateCore::SharedFrom(lua_State* L) {
  lua_pushlightuserdata(L, &kCoreKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* holder = static_cast<std::shared_ptr<StateCore>*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return holder ? *holder : nullptr;
}

State::State() : core_(std::make_shared<StateCore>()) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) throw std::runtime_error("cannot create a Lua state");
  core_->L = L;
  luaL_openlibs(L);

  // The core pointer lives in a light userdata slot; the State outlives every Lua-side use.
  auto* holder = new std::shared_ptr<StateCore>(core_);
  {
    std::lock_guard<std::mutex> g(HoldersLock());
    Holders().insert(holder);
  }
  lua_pushlightuserdata(L, &kCoreKey);
  lua_pushlightuserdata(L, holder);
  lua_rawset(L, LUA_REGISTRYINDEX);

  lua_pushcfunction(L, Traceback);
  core_->traceback_ref = luaL_ref(L, LUA_REGISTRYINDEX);

  // The second table becomes the metatable of the first. Mode "v" lets an entry vanish once its
  // userdata is collected, so the table keeps no object alive.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  core_->identity_ref = luaL_ref(L, LUA_REGISTRYINDEX);

  InstallObjectHelpers(L);
}

State::~State() {
  lua_State* L = core_->L;
  auto* holder = static_cast<std::shared_ptr<StateCore>*>(nullptr);
  lua_pushlightuserdata(L, &kCoreKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  // Fetched before lua_close, since the registry is gone afterwards.
  holder = static_cast<std::shared_ptr<StateCore>*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  // Finalisers of object userdata run inside lua_close and still find the core.
  lua_close(L);
  core_->L = nullptr;
  // The queued numbers index a registry that no longer exists, so they are dropped without
  // luaL_unref.
  core_->deferred.clear();
  {
    std::lock_guard<std::mutex> g(HoldersLock());
    Holders().erase(holder);
  }
  delete holder;
}

bool State::DoBuffer(std::string_view bytes, const std::string& chunk_name, std::string* error,
                     int nresults) {
  ChunkOptions options;
  options.nresults = nresults;
  return RunChunk(core_->L, bytes, chunk_name, options, error);
}

void State::ReleaseDeferred() {
  lua_State* L = core_->L;
  // luaL_unref makes the slot reusable, so a reference must be queued only once; a second release
  // could free a slot that has a new owner.
  for (int ref : core_->deferred) luaL_unref(L, LUA_REGISTRYINDEX, ref);
  core_->deferred.clear();
}

void PushTraceback(lua_State* L) {
  StateCore* core = StateCore::From(L);
  if (core != nullptr) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, core->traceback_ref);
  } else {
    lua_pushcfunction(L, Traceback);
  }
}

int PushPath(lua_State* L, std::string_view path) {
  size_t start = 0;
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  while (true) {
    size_t dot = path.find('.', start);
    std::string_view part =
        path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
    // Checks each parent before indexing it, while the final value may have any type. With "a.b"
    // and a number in a, the second pass replaces the number with nil.
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return LUA_TNIL;
    }
    lua_pushlstring(L, part.data(), part.size());
    // Honours __index, so a metamethod can run here and raise a Lua error through this function.
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return lua_type(L, -1);
}

bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string* error) {
  // With the function at index 3 and two arguments the top is 5, so base is 3. The handler goes in
  // at 3 and the function moves to 4; on failure the stack is cut back to 2.
  int base = lua_gettop(L) - nargs;  // index of the function
  PushTraceback(L);
  lua_insert(L, base);
  int rc = lua_pcall(L, nargs, nresults, base);
  if (rc != 0) {
    if (error) *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
    lua_settop(L, base - 1);
    return false;
  }
  // Taking out the handler shifts the results down to start at base, where the function was.
  lua_remove(L, base);
  return true;
}

}  // namespace orv::host::lua
