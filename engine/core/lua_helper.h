#pragma once
// Small services for the Lua logic, all reached from scripts as LuaHelper.<operation>: a feature
// table, running Lua text, wrapping Lua functions as engine callbacks, the engine version and
// member tests on bound classes. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/www_loader_batch.h"
#include "host/lua/lua.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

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
  // Logs, clears the driver's unload request and unloads the unused host assets, then collects.
  static void UnloadUnusedAssets();
  // The device's available memory in MiB, asked anew on every read through MemoryVailFun, which
  // the driver fills with the host's query. A failing query, or none, throws to the caller (a Lua
  // error for scripts).
  static float GetMemoryVail();
  static inline std::function<float()> MemoryVailFun;

  // The host's lookup of a component on obj by class name; none for a dead object.
  static std::shared_ptr<host::Component> GetComponent(
      const std::shared_ptr<host::SceneObject>& obj, const std::string& classname);
  // Whether `classname` names a class of the engine layer's main module bound for Lua: the
  // global class table of that name ("CookieManagerSpace.CookieManager" with its namespace).
  // The first-pass classes (the UI widgets and their helpers, GearParent, the Lua state manager,
  // the containers) and the host's own classes are not found.
  static bool IsEngineType(const std::string& classname);
  // With a known class and a live object: the first component of that class on obj or its active
  // descendants, depth first / all of them in that order; otherwise none.
  static std::shared_ptr<host::Component> GetComponentInChildren(
      const std::shared_ptr<host::SceneObject>& obj, const std::string& classname);
  static std::optional<std::vector<std::shared_ptr<host::Component>>> GetComponentsInChildren(
      const std::shared_ptr<host::SceneObject>& obj, const std::string& classname);
  // A batch completion callback that calls func with the completed batch (protected; an error is
  // logged with its traceback).
  static WWWLoaderBatch::BatchComplete BachDelegate(host::lua::FunctionRef func);
  // The direct children's transforms in child order (empty for none or a dead object).
  static std::vector<std::shared_ptr<host::Transform>> GetAllChild(
      const std::shared_ptr<host::SceneObject>& obj);

 private:
  static const std::map<std::string, bool>& functionExistDic();
};

}  // namespace orv
