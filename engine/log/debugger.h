#pragma once
// The log facade of the lower layers (binding layer, tweening library, cipher, UI framework). It
// reaches the logger only through replaceable delegates, which the logger installs when it opens
// the logs; until then every call does nothing. `traceProvider` is installed by the Lua state
// manager and answers the Lua stack trace appended to error lines (empty when there is none).
// Forwards on the calling thread.

#include <functional>
#include <string>
#include <string_view>

#include "engine/log/log_arg.h"

namespace orv {

class Debugger {
 public:
  using LogDelegate = std::function<void(std::string_view, const LogArgs&)>;
  using LuaLogDelegate = std::function<void(int, std::string_view)>;
  using TraceDelegate = std::function<std::string()>;

  static inline bool useLog = false;
  static inline LogDelegate log;
  static inline LogDelegate logError;
  static inline LogDelegate logWarning;
  static inline LuaLogDelegate luaLog;
  static inline TraceDelegate traceProvider;
  static inline int logPriority = 0;

  static void Log(std::string_view text, const LogArgs& args = {});
  static void LogWarning(std::string_view text, const LogArgs& args = {});
  static void LogError(std::string_view text, const LogArgs& args = {});
  static void LuaLog(int level, std::string_view text);

  // The tweening library's log behaviour: 0 default gives 1, 1 verbose gives 2, others 0.
  static void SetLogPriority(int logBehaviour);
  static void LogInvalidTween();
  static void LogNestedTween();
  static void LogNullTween();
  static void LogNonPathTween();
  static void LogMissingMaterialProperty(std::string_view propertyName);

  // Drops every delegate (tests start from an uninstalled facade).
  static void Reset();

 private:
  static std::string Trace();
};

}  // namespace orv
