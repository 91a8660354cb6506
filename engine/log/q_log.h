#pragma once
// The one logger of the engine layer and of the Lua logic. Static; callable from any thread (each
// call runs whole under one re-entrant lock). Levels: 0 Critical, 1 Error, 2 Maintance, 3 Warn,
// 4 Info, 5 Debug, 6 Count. Content is composite-formatted ("{0}", "{1,-6}", "{2:F2}") only when
// arguments are given. Observers see every engine and Lua line after formatting (tests and the
// runner's console use them); they are called under the logger's lock and must not block.

#include <functional>
#include <string>
#include <string_view>

#include "engine/log/log_arg.h"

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
  // The caller's stack, as a line of its own at level 5 (Debug): its raw addresses show only where
  // debug lines are asked for, never inside an error line.
  static void LogStackTrace();
  // The caller's stack, one raw frame a line, innermost first.
  static std::string StackTrace();
  // Frames as ::backtrace gave them, one raw frame a line, leaving out frames[0] (the function
  // that walked the stack).
  static std::string FrameLines(void* const* frames, int n);
  static void LuaLog(int level, std::string_view content);
  static void DebugLog(int level, std::string_view content, const LogArgs& args);
  static void LogDebugArgs(std::string_view content, const LogArgs& args);
  static void PerformanceLog(int level, std::string_view content, const LogArgs& args);

  static void OpenLog(int record_level);
  static void OpenPerformanceLog();
  static void QuitGame();

  static int AddObserver(Observer observer);
  static void RemoveObserver(int id);

  static void PerformanceLog(std::string_view loginfo) { PerformanceLog(4, loginfo, {}); }
  static void PerformanceLog(std::string_view loginfo, const LogArgs& args) {
    PerformanceLog(4, loginfo, args);
  }
  // The common writer (files and agents) and the remote-server output.
  static void WriteLog(int agent, int level, std::string_view content);
  static void WriteLogServer(int level, std::string_view content);
  static void WriteConsole(int level, std::string_view content) {}

  // Composite formatting: "{index[,alignment][:format]}", "{{" and "}}" for braces. False (with
  // the reason in *error) for a malformed brace or an index beyond the arguments.
  static bool Format(std::string_view content, const LogArgs& args, std::string* out,
                     std::string* error);
  // The level's name in a line ("Info" for levels without one, and before OpenLog).
  static std::string LevelName(int level);

  // Output switches (settable from Lua and by the configuration).
  static void SetOutToConsole(bool on);
  static void SetOutToFile(bool on);
  static void SetOutToLogServer(bool on);
  static void SetLogByStreamWrite(bool on);
  static void SetLogByAgent(bool on);
  static void SetRecordLevel(int level);
  static bool GetOutToConsole();
  static bool GetOutToFile();
  static bool GetOutToLogServer();
  static bool GetLogByStreamWrite();
  static bool GetLogByAgent();
  static int GetRecordLevel();

  // LogDebug lines reach the debug log only while this is on (the statistics helper's debug log
  // switch; off at start).
  static void SetDebugLinesOn(bool on);
  static bool GetDebugLinesOn();

  // The log sits below every other floor and asks none of them; what it needs of them they hand
  // in when they start. The hooks stay across Reset.
  //
  // The folder of the log files, asked at every OpenLog (Util fills it with its writable root
  // when it takes the roots); empty, or no provider: the files stay closed.
  static void SetFolderProvider(std::function<std::string()> provider);
  // Whether the performance log has an agent, asked at OpenLog and OpenPerformanceLog (the
  // performance recorder fills it with its memory statistics switch); no switch: it has none.
  static void SetPerformanceLogSwitch(std::function<bool()> on);
  // The receiver of the alerts (the statistics helper's alert window and upload): every error
  // line (level 1) of the engine (type kEngineAlertType) and of Lua (kLuaAlertType), called under
  // the log's lock after the remote output and before the files, and every Alert. None: alerts
  // are dropped.
  using AlertHandler =
      std::function<void(const std::string& type, const std::string& content, bool upload)>;
  static constexpr const char* kEngineAlertType = "engine";
  static constexpr const char* kLuaAlertType = "lua";
  static void SetAlertHandler(AlertHandler handler);
  // An alert of the caller's own type, outside any log line.
  static void Alert(const std::string& type, const std::string& content, bool upload);

  // The directory of the log files (the writable root); empty before OpenLog.
  static std::string LogPath();
  // Replaces the remote log sender as the receiver of the remote-server output (tests): text,
  // stack text, log type (3 log, 2 warning, 0 error). Empty: RemoteLog::Instance() receives it.
  using RemoteHandler = std::function<void(std::string_view, std::string_view, int)>;
  static void SetRemoteHandler(RemoteHandler handler);

  // Agent indices for WriteLog.
  enum Agent { kEngineAgent = 0, kLuaAgent = 1, kPerformanceAgent = 2, kDebugAgent = 3 };
  static constexpr int m_max_str_len = 2048;
  static constexpr const char* m_log_name = "orvgame.log";
  static constexpr const char* m_last_log_name = "last_orvgame.log";
  static constexpr const char* m_performance_log_name = "game_performance.log";
  static constexpr const char* m_debug_log_name = "game_debug.log";

  // Closes files and agents and restores every switch (the hooks stay): for a fresh engine (the
  // runner calls it after the engine reset, as the log sits below the instance registry) and for
  // tests.
  static void Reset();
};

}  // namespace orv
