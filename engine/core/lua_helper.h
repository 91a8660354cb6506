#pragma once
// Small services for the Lua logic, all reached from scripts as LuaHelper.<operation>: a feature
// table, running Lua text, wrapping Lua functions as engine callbacks, the engine version and
// member tests on bound classes. Main thread only.

#include <functional>
#include <map>
#include <string>

#include "host/lua/lua.h"

namespace orv {

class LuaHelper {
 public:
  static constexpr int kEngineVersion = 36250;

  static bool IsFunctionExist(const std::string& functionName);
  static void DoLuaString(const std::string& s);
  static void PrintLuaTraceBack();
  static int GetEngineVersion() { return kEngineVersion; }
  // Callbacks that call the Lua function (protected; an error is logged with its traceback).
  static std::function<void()> Action(host::lua::FunctionRef func);
  static std::function<void()> VoidDelegateFromLuaFunction(host::lua::FunctionRef func);
  // True when the bound class named `className` has a method, else a property, named pn.
  static bool IsMemExist(const std::string& className, const std::string& pn);
  static void UnloadUnusedAssets();

 private:
  static const std::map<std::string, bool>& functionExistDic();
};

}  // namespace orv
