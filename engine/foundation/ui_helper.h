#pragma once
// The static facade through which the UI framework logs and reaches Lua. Every operation goes
// through a replaceable delegate; the UI framework installs them when it creates its manager
// (the logger's operations, the Lua state manager's chunk runner, a conditional log that follows
// Util.debugUILog). Until then every call does nothing. The switches are read by the UI framework;
// openReportStatics is copied from the client configuration. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log_arg.h"
#include "host/render/camera.h"
#include "host/lua/ref.h"
#include "host/lua/stack.h"

namespace orv {

class UIHelper {
 public:
  using LogDelegate = std::function<void(std::string_view, const LogArgs&)>;
  using DoLuaStringDelegate = std::function<void(const std::string&)>;
  using CallLuaFunctionDelegate =
      std::function<void(const host::lua::FunctionRef&, const std::vector<host::lua::Value>&)>;

  static inline DoLuaStringDelegate doLuaString;
  static inline CallLuaFunctionDelegate callLuaFunction;
  static inline LogDelegate log;
  static inline LogDelegate logWarning;
  static inline LogDelegate logError;
  static inline LogDelegate logDebug;
  static inline LogDelegate ifLog;

  static inline bool createContent = false;
  // The camera that draws the interface; set by the UI framework.
  static inline std::shared_ptr<host::Camera> uiCamera;
  static inline int version = 38074;
  static inline bool openInterceptChar = false;
  static inline bool openUIProfiler = false;
  static inline bool openDetailProfiler = false;
  static inline bool openPanelProfiler = false;
  static inline bool openUIRectProfiler = false;
  static inline bool openUIRichLabelProfiler = false;
  static inline bool openReportStatics = false;

  static void Log(std::string_view text, const LogArgs& args = {});
  static void IfLog(std::string_view text, const LogArgs& args = {});
  static void LogWarning(std::string_view text, const LogArgs& args = {});
  static void LogError(std::string_view text, const LogArgs& args = {});
  static void LogDebug(std::string_view text, const LogArgs& args = {});
  // Runs "loginfo(debug.traceback())" through doLuaString.
  static void PrintLuaStack();
  static std::string GetStackTraceModelName();

  // Operations that do nothing.
  static void InitHelp() {}
  static void ErrorShowWindow(const std::string&) {}
  static void BeginSample(const std::string&, const std::string&) {}
  static void EndSample() {}

  // Drops every delegate and the camera (tests).
  static void ResetDelegates();
};

}  // namespace orv
