/*
 * Forwards each line to the matching delegate if one is set and drops it otherwise. Error lines,
 * and Lua lines of level 1, first get the traceProvider text appended through Trace. The tween
 * helpers are fixed warnings sent through LogWarning.
 */
#include "engine/log/debugger.h"

namespace orv {

std::string Debugger::Trace() { return traceProvider ? traceProvider() : std::string(); }

void Debugger::Log(std::string_view text, const LogArgs& args) {
  if (log) log(text, args);
}

void Debugger::LogWarning(std::string_view text, const LogArgs& args) {
  if (logWarning) logWarning(text, args);
}

void Debugger::LogError(std::string_view text, const LogArgs& args) {
  // Tested before the line is built, so no stack trace is fetched when nobody listens.
  if (!logError) return;
  std::string line(text);
  line += " \n Lua statck trace:  ";
  line += Trace();
  logError(line, args);
}

void Debugger::LuaLog(int level, std::string_view text) {
  if (!luaLog) return;
  if (level != 1) {
    luaLog(level, text);
    return;
  }
  std::string line(text);
  line += " \nstatck trace:  ";
  line += Trace();
  luaLog(level, line);
}

void Debugger::SetLogPriority(int logBehaviour) {
  logPriority = logBehaviour == 0 ? 1 : logBehaviour == 1 ? 2 : 0;
}

void Debugger::LogInvalidTween() { LogWarning("This Tween has been killed and is now invalid"); }
void Debugger::LogNestedTween() {
  LogWarning("This Tween was added to a Sequence and can't be controlled directly");
}
void Debugger::LogNullTween() { LogWarning("Null Tween"); }
void Debugger::LogNonPathTween() { LogWarning("This Tween is not a path tween"); }
void Debugger::LogMissingMaterialProperty(std::string_view propertyName) {
  std::string text = "This material doesn't have a ";
  text += propertyName;
  text += " property";
  LogWarning(text);
}

// After this, QLog::OpenLog sets the log delegates again only if its own level names were cleared
// by QLog::Reset.
void Debugger::Reset() {
  log = nullptr;
  logError = nullptr;
  logWarning = nullptr;
  luaLog = nullptr;
  traceProvider = nullptr;
  logPriority = 0;
  useLog = false;
}

}  // namespace orv
