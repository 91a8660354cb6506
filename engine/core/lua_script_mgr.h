#pragma once
// The single owner of the process's Lua state and the engine layer's only door into it: runs
// script files, buffers and strings; looks up, tests and calls global Lua functions by dotted name;
// holds the per-frame, late and fixed-step hooks; paces the collector and the binding helper's
// housekeeping; serves the script loader's path and byte providers to `require`; replaces the
// globals "print" and "error". The state is created with the manager and never closed.
//
// Main thread only (the Debugger trace provider answers an empty trace on other threads).
// By-name calls (CallLuaFunction, LazyCallFuction) raise a Lua error to their C++ caller as
// host::lua::LuaError; hooks and function references are called protected: an error is logged at
// level 1 with its traceback and the frame goes on. Running files, buffers and strings never
// throws.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/log/debugger.h"
#include "host/lua/lua.h"

namespace orv {

class LuaScriptMgr : public Singleton<LuaScriptMgr> {
 public:
  using LuaValue = host::lua::Value;
  using LuaException = host::lua::LuaError;
  using LuaPathDelegate = std::function<std::string(const std::string&)>;
  using LuaGetBuffDelegate = std::function<std::optional<std::string>(const std::string&)>;

  // Frame facts the steps read: the host loop's Time unless replaced (tests step their own).
  struct Clock {
    std::function<int()> frameCount;
    std::function<float()> deltaTime;
    std::function<float()> fixedDeltaTime;
    std::function<float()> realtimeSinceStartup;
  };
  static void SetClock(Clock clock);

  LuaScriptMgr();
  ~LuaScriptMgr();

  lua_State* L() const { return lua.L(); }
  host::lua::State& state() { return lua; }

  // Life cycle and code.
  void Start();
  std::optional<std::vector<LuaValue>> DoFile(const std::string& fileName);
  std::optional<std::vector<LuaValue>> DoFile(const std::optional<std::string>& text,
                                              const std::string& fileName);
  void DoString(const std::string& s);
  void ReloadFile(const std::string& fileName);
  void ClearLuaStack();
  void AddSearchPath(const std::string& path);

  // Calling into Lua.
  template <typename... A>
  void CallLuaFunction(const std::string& name, A&&... args) {
    if (!host::lua::CallByName(L(), name, std::forward<A>(args)...)) Missing(name);
  }
  template <typename... A>
  std::optional<std::vector<LuaValue>> LazyCallFuction(const std::string& name, A&&... args) {
    auto r = host::lua::CallByNameResults(L(), name, std::forward<A>(args)...);
    if (!r) Missing(name);
    return r;
  }
  host::lua::FunctionRef GetLuaFunction(const std::string& name);
  bool IsFuncExists(const std::string& name);
  host::lua::TableRef GetLuaTable(const std::string& tableName);
  void ClearTable(const std::string& tableName);
  bool PushGlobalIndexToLua(const std::string& name, bool val);

  // Hooks and steps.
  void SetLuaUpdateFun(const std::string& name);
  void SetLuaLateUpdateFun(const std::string& name);
  void SetLuaFixedUpdateFun(const std::string& name);
  void Update();
  void LateUpate();
  void FixedUpdate();
  int LuaGCCount();

  // Script lookup for require and DoFile (the name arrives normalised).
  std::optional<std::string> Loader(const std::string& name);
  // "main" and "main.lua" -> "main.lua"; "ui.panel" -> "ui/panel.lua".
  static std::string NormalizeName(std::string_view name);

  // Providers installed by the script loader; the first installed one stays. ResetProviders (a
  // fresh engine) is listed in the InstanceRegistry by the first install.
  static void LuaPath(LuaPathDelegate provider);
  static void LuaGetBuf(LuaGetBuffDelegate provider);
  static void ResetProviders();

  // Static stack helpers for hand-written bindings and the message codec.
  template <typename T>
  static void Push(lua_State* L, const T& value) {
    host::lua::Push(L, value);
  }
  static double GetNumber(lua_State* L, int pos) { return lua_tonumber(L, pos); }
  static std::optional<std::string> GetString(lua_State* L, int pos);
  static std::optional<std::string> GetLuaString(lua_State* L, int pos);
  static std::string GetStringBuffer(lua_State* L, int pos);
  static bool CheckArgsCount(lua_State* L, int count);
  static std::string GetErrorFunc(lua_State* L, int skip);
  static bool ObjectIsExist(lua_State* L, int pos) { return !host::lua::IsNullValue(L, pos); }
  template <typename T>
  static bool ObjectIsExist(const std::shared_ptr<T>& o) {
    if (!o) return false;
    if constexpr (requires { o->IsDestroyed(); }) return !o->IsDestroyed();
    return true;
  }

  const std::set<std::string>& loadedFiles() const { return fileList; }
  int mLoginMode = 0;
  int LoginMode() const { return mLoginMode; }

 private:
  void Missing(const std::string& name);
  std::optional<std::vector<LuaValue>> RunChunk(std::string_view bytes, const std::string& chunk);
  void SetHook(host::lua::FunctionRef& hook, const std::string& name);
  void OnBundleLoaded();
  static int EnginePrint(lua_State* L);
  static int EngineError(lua_State* L);
  static int Searcher(lua_State* L);

  host::lua::State lua;
  std::set<std::string> fileList;
  std::set<std::string> baseline_loaded_;  // package.loaded keys right after the state started
  host::lua::FunctionRef updateFunc;
  host::lua::FunctionRef lateUpdateFunc;
  host::lua::FunctionRef fixedUpdateFunc;
  host::lua::FunctionRef traceback;
  float last_gc_time = 0;
  int lastClearFrame = 0;
  int clearFrameGarbage = 60;
};

}  // namespace orv
