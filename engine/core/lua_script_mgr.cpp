/*
 * Runs Lua scripts in one state and steps their hooks from the frame loop. A script name, from
 * require through Searcher or from DoFile, is normalised, then Loader turns it into a path and
 * into bytes through two providers, and the bytes are compiled in the state. Providers and clock
 * are function-local statics outside the manager, so they can be installed before it is
 * constructed. The constructor snapshots package.loaded, by which ClearLuaStack later tells
 * startup modules from reloadable ones. Start swaps print and error for logging versions and needs
 * a global Lua function named traceback.
 */
#include "engine/core/lua_script_mgr.h"

#include <chrono>
#include <thread>

#include "engine/core/lua_binder.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "host/loop/time.h"

namespace orv {
namespace {

LuaScriptMgr::Clock& TheClock() {
  static LuaScriptMgr::Clock c;
  return c;
}

// The host loop's Time unless a test installed its own clock.
int FrameCount() {
  return TheClock().frameCount ? TheClock().frameCount() : host::Time::frameCount();
}
float DeltaTime() {
  return TheClock().deltaTime ? TheClock().deltaTime() : host::Time::deltaTime();
}
float FixedDeltaTime() {
  return TheClock().fixedDeltaTime ? TheClock().fixedDeltaTime() : host::Time::fixedDeltaTime();
}
float RealTime() {
  return TheClock().realtimeSinceStartup ? TheClock().realtimeSinceStartup()
                                         : host::Time::realtimeSinceStartup();
}

LuaScriptMgr::LuaPathDelegate& PathProvider() {
  static LuaScriptMgr::LuaPathDelegate p;
  return p;
}
LuaScriptMgr::LuaGetBuffDelegate& BufProvider() {
  static LuaScriptMgr::LuaGetBuffDelegate p;
  return p;
}

// Set by the constructor to the thread it runs on, so the manager has to be constructed on the
// main thread; the trace provider compares against it before touching the state.
std::thread::id g_main_thread;

// Joins the arguments of print/error with tabs through the global tostring.
bool JoinArgs(lua_State* L, std::string* out) {
  // The whole stack counts as arguments, so a caller must pop its own temporaries first. The count
  // is taken before tostring is pushed; each turn then leaves the stack balanced, with tostring
  // back on top.
  int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    // Reached when a replaced tostring returns something that is neither a string nor a number;
    // the callers turn it into a Lua error.
    if (s == nullptr) return false;
    if (i > 1) *out += '\t';
    // Copied before the pop, because Lua owns the characters and may free them once the value
    // leaves the stack.
    out->append(s, len);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return true;
}

}  // namespace

// Each function falls back to the host's Time on its own, so a clock may replace frameCount alone,
// and an empty Clock restores the host entirely. The constructor already reads RealTime, so a test
// clock that should cover last_gc_time has to be set before the manager exists.
void LuaScriptMgr::SetClock(Clock clock) { TheClock() = std::move(clock); }

LuaScriptMgr::LuaScriptMgr() {
  g_main_thread = std::this_thread::get_id();
  last_gc_time = RealTime();
  lua_State* L = lua.L();
  lua.SetErrorSink([](std::string_view text) { QLog::LuaLog(1, text); });
  LuaBinder::RegisterStartupTypes(L);

  // Our searcher goes right after package.preload's, before the file searchers.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  int n = static_cast<int>(lua_objlen(L, -1));
  // Shifts from the top down so that no entry is overwritten before it has moved: with four
  // loaders, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
  for (int i = n; i >= 2; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushcfunction(L, &LuaScriptMgr::Searcher);
  lua_rawseti(L, -2, 2);
  lua_pop(L, 1);
  lua_getfield(L, -1, "loaded");
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pop(L, 1);
    // The type is tested first because lua_tostring changes a number key into a string in place,
    // which would confuse the next lua_next.
    if (lua_type(L, -1) == LUA_TSTRING) baseline_loaded_.insert(lua_tostring(L, -1));
  }
  lua_pop(L, 2);

  lua_pushinteger(L, 0);
  lua_setglobal(L, "_LuaScriptMgr");

  Debugger::traceProvider = [] {
    auto* mgr = LuaScriptMgr::GetInstance(0);
    // Lua may not be entered from a second thread, so other threads get an empty trace instead of
    // a call into the state.
    if (mgr == nullptr || std::this_thread::get_id() != g_main_thread) return std::string();
    try {
      auto r = mgr->LazyCallFuction("traceback", "");
      if (r && !r->empty() && std::holds_alternative<std::string>((*r)[0])) {
        return std::get<std::string>((*r)[0]);
      }
    } catch (const std::exception&) {
    }
    return std::string();
  };
}

LuaScriptMgr::~LuaScriptMgr() {
  updateFunc.Release();
  lateUpdateFunc.Release();
  fixedUpdateFunc.Release();
  traceback.Release();
  Debugger::traceProvider = nullptr;
}

void LuaScriptMgr::Start() { OnBundleLoaded(); }

void LuaScriptMgr::OnBundleLoaded() {
  lua_State* L = lua.L();
  lua_pushcfunction(L, &LuaScriptMgr::EnginePrint);
  lua_setglobal(L, "print");
  lua_pushcfunction(L, &LuaScriptMgr::EngineError);
  lua_setglobal(L, "error");
  // GetLuaFunction raises when the global is absent, so the script that defines traceback has to
  // run before Start. By this point print and error are already replaced.
  traceback = GetLuaFunction("traceback");
}

std::string LuaScriptMgr::NormalizeName(std::string_view name) {
  std::string s(name);
  // The suffix goes before the dots are converted, otherwise "main.lua" would become
  // "main/lua.lua". A name already normalised, such as "ui/panel.lua", comes out unchanged, so
  // normalising twice does no harm.
  if (s.size() >= 4 && s.compare(s.size() - 4, 4, ".lua") == 0) s.resize(s.size() - 4);
  for (char& c : s) {
    if (c == '.') c = '/';
  }
  return s + ".lua";
}

std::optional<std::string> LuaScriptMgr::Loader(const std::string& name) {
  // Without a path provider the name itself serves as the path; an empty path from the provider
  // means the script was not found, and the name is then not recorded in fileList.
  std::string path = PathProvider() ? PathProvider()(name) : name;
  if (path.empty()) {
    Debugger::LuaLog(1, "lua error\n   loader " + name + " lua file  faild: ");
    return std::nullopt;
  }
  std::optional<std::string> bytes;
  if (BufProvider()) bytes = BufProvider()(path);
  fileList.insert(name);
  return bytes;
}

int LuaScriptMgr::Searcher(lua_State* L) {
  std::string name = NormalizeName(luaL_checkstring(L, 1));
  std::optional<std::string> bytes;
  {
    auto* mgr = LuaScriptMgr::GetInstance(0);
    if (mgr != nullptr) bytes = mgr->Loader(name);
  }
  if (!bytes) {
    // Returning a string rather than a function tells require to go on to the next searcher; it
    // shows the collected strings only if none of them finds the module.
    lua_pushfstring(L, "\n\tno packaged script '%s'", name.c_str());
    return 1;
  }
  if (luaL_loadbuffer(L, bytes->data(), bytes->size(), ("@" + name).c_str()) != 0) {
    // lua_error does not return, and where it leaves by longjmp no destructor runs, so the
    // script's bytes are freed by hand first.
    bytes.reset();
    return lua_error(L);  // a compile error of a found script is an error of require
  }
  return 1;
}

// None means the chunk failed and was logged; an empty vector means it ran and returned nothing.
// Results are whatever lies above the saved top: with top at 3 and two results, slots 4 and 5 are
// read before the stack is cut back to 3.
std::optional<std::vector<LuaScriptMgr::LuaValue>> LuaScriptMgr::RunChunk(
    std::string_view bytes, const std::string& chunk) {
  lua_State* L = lua.L();
  int top = lua_gettop(L);
  std::string error;
  if (!lua.DoBuffer(bytes, chunk, &error, LUA_MULTRET)) {
    Debugger::LuaLog(1, error);
    return std::nullopt;
  }
  std::vector<LuaValue> out;
  for (int i = top + 1; i <= lua_gettop(L); ++i) out.push_back(host::lua::Get<LuaValue>(L, i));
  lua_settop(L, top);
  return out;
}

std::optional<std::vector<LuaScriptMgr::LuaValue>> LuaScriptMgr::DoFile(
    const std::string& fileName) {
  if (fileList.count(fileName)) return std::nullopt;
  std::string name = NormalizeName(fileName);
  std::optional<std::string> bytes = Loader(name);
  if (!bytes) {
    Debugger::LuaLog(1, "Load lua file failed: " + name);
    return std::nullopt;
  }
  return RunChunk(*bytes, "@" + name);
}

std::optional<std::vector<LuaScriptMgr::LuaValue>> LuaScriptMgr::DoFile(
    const std::optional<std::string>& text, const std::string& fileName) {
  if (!text || fileList.count(fileName)) return std::nullopt;
  return RunChunk(*text, "@" + fileName);
}

void LuaScriptMgr::DoString(const std::string& s) { RunChunk(s, "=LuaScriptMgr.DoString"); }

// The argument plays no part. The script "reload" runs before and after the caches are cleared, so
// require calls in the second run load modules outside the startup baseline afresh.
void LuaScriptMgr::ReloadFile(const std::string&) {
  DoFile("reload");
  ClearLuaStack();
  DoFile("reload");
}

// Leaves the Lua stack as it was; what it empties is fileList and the package.loaded entries added
// since construction. Startup modules stay, and values that scripts already hold from a dropped
// module remain alive.
void LuaScriptMgr::ClearLuaStack() {
  fileList.clear();
  lua_State* L = lua.L();
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  // Keys are collected first: assigning during lua_next is only allowed for existing fields.
  std::vector<std::string> drop;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING) {
      std::string key = lua_tostring(L, -1);
      if (!baseline_loaded_.count(key)) drop.push_back(key);
    }
  }
  for (const auto& key : drop) {
    lua_pushnil(L);
    lua_setfield(L, -2, key.c_str());
  }
  lua_pop(L, 2);
  Debugger::Log("Reload lua files over");
}

void LuaScriptMgr::AddSearchPath(const std::string& path) {
  lua_State* L = lua.L();
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  std::string old = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  // Appended last, so existing patterns win: "./?.lua" with path "mods" gives
  // "./?.lua;mods/?.lua". The packaged searcher in slot 2 still runs before the searchers that
  // read this path.
  std::string now = old + ";" + path + "/?.lua";
  lua_pushlstring(L, now.data(), now.size());
  lua_setfield(L, -2, "path");
  lua_pop(L, 1);
}

void LuaScriptMgr::Missing(const std::string& name) {
  Debugger::LogWarning("Lua function {0} not exists", MakeLogArgs(name));
}

host::lua::FunctionRef LuaScriptMgr::GetLuaFunction(const std::string& name) {
  lua_State* L = lua.L();
  if (!host::lua::PushFunction(L, name)) {
    throw LuaException("Lua function " + name + " not exists");
  }
  auto ref = host::lua::FunctionRef::FromStack(L, -1);
  lua_pop(L, 1);
  return ref;
}

// For "ui.panel.open" the walk goes from the globals to ui, then panel, and tests open there. Each
// step is a raw get, so a function reachable only through an __index metamethod counts as absent.
// A name without a dot, or with its only dot in front, is looked up whole as one global.
bool LuaScriptMgr::IsFuncExists(const std::string& name) {
  lua_State* L = lua.L();
  int top = lua_gettop(L);
  size_t dot = name.rfind('.');
  bool found = false;
  if (dot != std::string::npos && dot >= 1) {
    std::string table_path = name.substr(0, dot);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    bool ok = true;
    while (true) {
      size_t next = table_path.find('.', start);
      std::string part =
          table_path.substr(start, next == std::string::npos ? std::string::npos : next - start);
      lua_pushlstring(L, part.data(), part.size());
      lua_rawget(L, -2);
      if (!lua_istable(L, -1)) {
        Debugger::LuaLog(1, "Push lua table " + (start == 0 ? part : table_path) + " failed");
        ok = false;
        break;
      }
      // Drops the parent table so that the table just found is the one the next raw get reads
      // from.
      lua_remove(L, -2);
      if (next == std::string::npos) break;
      start = next + 1;
    }
    if (ok) {
      std::string last = name.substr(dot + 1);
      lua_pushlstring(L, last.data(), last.size());
      lua_rawget(L, -2);
      found = lua_isfunction(L, -1);
    }
  } else {
    lua_getglobal(L, name.c_str());
    found = lua_isfunction(L, -1);
  }
  // Restores the stack on every path, including the early break that leaves a parent and a
  // non-table value behind.
  lua_settop(L, top);
  return found;
}

host::lua::TableRef LuaScriptMgr::GetLuaTable(const std::string& tableName) {
  lua_State* L = lua.L();
  host::lua::TableRef ref;
  if (host::lua::PushPath(L, tableName) == LUA_TTABLE) {
    ref = host::lua::TableRef::FromStack(L, -1);
  } else {
    Debugger::LogWarning("Lua table {0} not exists", MakeLogArgs(tableName));
  }
  lua_pop(L, 1);
  return ref;
}

void LuaScriptMgr::ClearTable(const std::string& tableName) {
  if (tableName.empty()) return;
  CallLuaFunction("DeleteTabel", tableName);
}

bool LuaScriptMgr::PushGlobalIndexToLua(const std::string& name, bool val) {
  if (name.empty()) return false;
  lua_pushboolean(L(), val);
  // The name is one key and dots are not split: "a.b" sets a global with that literal name, not a
  // field b of a table a.
  lua_setfield(L(), LUA_GLOBALSINDEX, name.c_str());
  return true;
}

void LuaScriptMgr::SetHook(host::lua::FunctionRef& hook, const std::string& name) {
  if (name.empty()) {
    hook.Release();
    return;
  }
  host::lua::FunctionRef f = GetLuaFunction(name);  // raises; the old hook stays
  hook.Release();
  hook = f;
}

void LuaScriptMgr::SetLuaUpdateFun(const std::string& name) { SetHook(updateFunc, name); }
void LuaScriptMgr::SetLuaLateUpdateFun(const std::string& name) { SetHook(lateUpdateFunc, name); }
void LuaScriptMgr::SetLuaFixedUpdateFun(const std::string& name) { SetHook(fixedUpdateFunc, name); }

void LuaScriptMgr::Update() {
  // Protected: an error in the hook is logged with its traceback and the step goes on.
  if (updateFunc) updateFunc.Call(DeltaTime());
  float now = RealTime();
  if (now - last_gc_time > 120.0f) {
    // The time is renewed even when the heap is under 11 KB and no step is run, so the next check
    // is again 120 seconds away.
    last_gc_time = now;
    if (LuaGCCount() >= 11) lua_gc(L(), LUA_GCSTEP, 100);
  }
  int frame = FrameCount();
  // Compares a distance rather than a multiple, so skipped frames cannot miss the release: after
  // one at frame 60, a jump from 118 to 125 releases at 125, and the next is due from 185.
  if (frame - lastClearFrame >= clearFrameGarbage) {
    lua.ReleaseDeferred();
    lastClearFrame = frame;
  }
}

void LuaScriptMgr::LateUpate() {
  if (lateUpdateFunc) lateUpdateFunc.Call(DeltaTime());
  if (FrameCount() % 5 == 0) lua.CollectStep();
}

void LuaScriptMgr::FixedUpdate() {
  if (fixedUpdateFunc) fixedUpdateFunc.Call(FixedDeltaTime());
}

int LuaScriptMgr::LuaGCCount() { return lua_gc(L(), LUA_GCCOUNT, 0); }

void LuaScriptMgr::LuaPath(LuaPathDelegate provider) {
  if (!PathProvider()) PathProvider() = std::move(provider);
  InstanceRegistry::Register(&ResetProviders);
}
void LuaScriptMgr::LuaGetBuf(LuaGetBuffDelegate provider) {
  if (!BufProvider()) BufProvider() = std::move(provider);
  InstanceRegistry::Register(&ResetProviders);
}
void LuaScriptMgr::ResetProviders() {
  PathProvider() = nullptr;
  BufProvider() = nullptr;
}

// Output is suppressed only when ConfigTable is a table whose open_lua_print does not read as "1";
// before that table exists everything is printed. Both branches pop what they pushed, because
// JoinArgs takes every stack slot for an argument.
int LuaScriptMgr::EnginePrint(lua_State* L) {
  lua_getglobal(L, "ConfigTable");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "open_lua_print");
    // A missing switch counts as off, like every absent configuration key.
    bool on = (lua_isstring(L, -1) && std::string_view(lua_tostring(L, -1)) == "1");
    lua_pop(L, 2);
    if (!on) return 0;
  } else {
    lua_pop(L, 1);
  }
  std::string text;
  if (!JoinArgs(L, &text)) return luaL_error(L, "must return a string to print");
  Debugger::LuaLog(4, text);
  return 0;
}

// Unlike the standard error, this logs and returns, so the script carries on with the statement
// after the call. A level argument is joined as text: error("x", 2) logs "x", a tab and "2".
int LuaScriptMgr::EngineError(lua_State* L) {
  std::string text;
  if (!JoinArgs(L, &text)) return luaL_error(L, "must return a string to print");
  auto* mgr = LuaScriptMgr::GetInstance(0);
  if (mgr != nullptr) {
    try {
      auto r = mgr->LazyCallFuction("traceback", "");
      if (r && !r->empty() && std::holds_alternative<std::string>((*r)[0])) {
        text += std::get<std::string>((*r)[0]);
      }
    } catch (const std::exception&) {
      // A failing traceback leaves the message alone.
    }
  }
  Debugger::LuaLog(1, text);
  return 0;
}

std::optional<std::string> LuaScriptMgr::GetString(lua_State* L, int pos) {
  if (lua_isnoneornil(L, pos)) return std::nullopt;
  // Numbers pass this test, and lua_tolstring then turns the stack slot itself into a string, so
  // pos must not be a key in use by lua_next.
  if (!lua_isstring(L, pos)) luaL_typerror(L, pos, "string");
  size_t n = 0;
  const char* s = lua_tolstring(L, pos, &n);
  return std::string(s, n);
}

std::optional<std::string> LuaScriptMgr::GetLuaString(lua_State* L, int pos) {
  switch (lua_type(L, pos)) {
    case LUA_TNIL:
    case LUA_TNONE:
      return std::nullopt;
    case LUA_TBOOLEAN:
      return std::string(lua_toboolean(L, pos) ? "True" : "False");
    case LUA_TNUMBER: {
      LogArg a(static_cast<double>(lua_tonumber(L, pos)));
      return a.ToString();
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, pos, &n);
      return std::string(s, n);
    }
    default: {
      int top = lua_gettop(L);
      // The index is made absolute before tostring is pushed, since a push shifts what negative
      // indexes mean: with top 3, pos -1 becomes 3, whereas -1 afterwards would name tostring
      // itself.
      int abs = pos > 0 ? pos : top + pos + 1;
      lua_getglobal(L, "tostring");
      lua_pushvalue(L, abs);
      std::optional<std::string> out;
      if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) out = lua_tostring(L, -1);
      lua_settop(L, top);
      // A failing tostring gives an empty string, which keeps none reserved for nil and absent
      // values.
      return out ? out : std::optional<std::string>(std::string());
    }
  }
}

// Stricter than GetString: a number raises a type error instead of being converted, and nil gives
// an empty string instead of none. The explicit length keeps zero bytes inside binary data.
std::string LuaScriptMgr::GetStringBuffer(lua_State* L, int pos) {
  if (lua_isnoneornil(L, pos)) return std::string();
  if (lua_type(L, pos) != LUA_TSTRING) luaL_typerror(L, pos, "string");
  size_t n = 0;
  const char* s = lua_tolstring(L, pos, &n);
  return std::string(s, n);
}

bool LuaScriptMgr::CheckArgsCount(lua_State* L, int count) {
  int n = lua_gettop(L);
  if (n == count) return true;
  std::string func = GetErrorFunc(L, 1);
  // Does not return; the false below only completes the function for the compiler.
  luaL_error(L, "no overload for method '%s' takes '%d' arguments", func.c_str(), n);
  return false;
}

std::string LuaScriptMgr::GetErrorFunc(lua_State* L, int skip) {
  lua_Debug ar;
  // Level 0 is the running function, so a skip of 1 or less names the function itself and 2 names
  // its caller. A level beyond the call stack gives an empty name.
  if (!lua_getstack(L, skip > 0 ? skip - 1 : 0, &ar)) return std::string();
  lua_getinfo(L, "fn", &ar);
  std::string out;
  // A closure of the binding helper names its member as "Class.Method" in its call site.
  if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1) != nullptr) {
    if (lua_islightuserdata(L, -1)) {
      // Any light userdata in a C function's first upvalue is read as a CallSite, so a closure
      // registered with a different pointer there must not reach this cast.
      auto* site = static_cast<const host::lua::CallSite*>(lua_touserdata(L, -1));
      if (site && site->name) out = site->name;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  // Falls back to the name Lua derives from the calling code, which is null when it cannot find
  // one; the result is then empty.
  if (out.empty() && ar.name != nullptr) out = ar.name;
  return out;
}

}  // namespace orv
