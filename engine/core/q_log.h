#pragma once
// The one logger of the engine layer and of the Lua logic. Static; callable from any thread (each
// call runs whole under one re-entrant lock). Levels: 0 Critical, 1 Error, 2 Maintance, 3 Warn,
// 4 Info, 5 Debug, 6 Count. Content is composite-formatted ("{0}", "{1,-6}", "{2:F2}") only when
// arguments are given. Observers see every engine and Lua line after formatting (tests and the
// runner's console use them); they are called under the logger's lock and must not block.

#include <functional>
#include <string>
#include <string_view>

#include "engine/foundation/log_arg.h"

namespace orv {

class QLog {
 public:
  using Observer = std::function<void(int level, std::string_view text)>;

  template <typename... A>
  static void Log(std::string_view content, A&&... args) {
    EngineLog(4, content, MakeLogArgs(std::forward<A>(args)...));
  }
  template <typename... A>
  static void LogWarning(std::string_view content, A&&... args) {
    EngineLog(3, content, MakeLogArgs(std::forward<A>(args)...));
  }
  template <typename... A>
  static void LogError(std::string_view content, A&&... args) {
    EngineLog(1, content, MakeLogArgs(std::forward<A>(args)...));
  }
  template <typename... A>
  static void LogDebug(std::string_view content, A&&... args) {
    LogDebugArgs(content, MakeLogArgs(std::forward<A>(args)...));
  }

  static void EngineLog(int level, std::string_view content, const LogArgs& args);
  static void LuaLog(int level, std::string_view content);
  static void DebugLog(int level, std::string_view content, const LogArgs& args);
  static void LogDebugArgs(std::string_view content, const LogArgs& args);
  static void PerformanceLog(int level, std::string_view content, const LogArgs& args);

  static void OpenLog(int record_level);
  static void OpenPerformanceLog();
  static void QuitGame();

  static int AddObserver(Observer observer);
  static void RemoveObserver(int id);
};

}  // namespace orv
