#pragma once
// The host engine's own log: what the host layer itself reports (a message with no receiver, an
// exception thrown by a component callback or a routine) and what code writes to the engine's
// console. Each line has a type; subscribers see every line (the engine layer's logger attaches
// here to forward errors); a console sink writes lines to stderr.
//
// Threads: callable from any thread. Subscribers run on the calling thread, outside the lock, in
// subscription order; a subscriber may subscribe or unsubscribe during a call (the change applies
// to the next line). Static state lives for the whole process.

#include <functional>
#include <string>
#include <string_view>

namespace orv::host {

// Numbered as the host engine numbers them.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

class HostLog {
 public:
  // condition: the message; stack_trace: where it came from (empty when unknown).
  using Handler =
      std::function<void(std::string_view condition, std::string_view stack_trace, LogType type)>;

  static void Log(std::string_view message) { Write(LogType::Log, message); }
  static void LogWarning(std::string_view message) { Write(LogType::Warning, message); }
  static void LogError(std::string_view message) { Write(LogType::Error, message); }
  static void LogAssertion(std::string_view message) { Write(LogType::Assert, message); }
  static void LogException(std::string_view message, std::string_view stack_trace = {}) {
    Write(LogType::Exception, message, stack_trace);
  }
  static void Write(LogType type, std::string_view message, std::string_view stack_trace = {});

  // Returns an id for Unsubscribe (never 0).
  static int Subscribe(Handler handler);
  static void Unsubscribe(int id);

  // The console sink writes "<Type>: <message>" to stderr for every type at or above `minimum`
  // in severity order Log < Warning < Assert < Error < Exception. On by default, minimum Log.
  static void SetConsoleEnabled(bool enabled);
  static void SetConsoleMinimum(LogType minimum);
  static bool consoleEnabled();

  // Drops every subscriber and restores the console defaults (tests).
  static void Reset();
};

}  // namespace orv::host
