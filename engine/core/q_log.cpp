/*
 * Turns engine and Lua lines into text and passes them to the registered observers. Engine text is
 * formatted before the lock is taken; Lua text goes through unformatted. One lock guards both the
 * observer map and delivery.
 */
#include "engine/core/q_log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace orv {
namespace {

// Built on first use, so logging during static initialisation works. Recursive, because an
// observer may itself log on the same thread.
std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

std::map<int, QLog::Observer>& Observers() {
  static std::map<int, QLog::Observer> o;
  return o;
}

std::string Format(std::string_view content, const LogArgs& args) {
  if (args.empty()) return std::string(content);
  std::string out;
  for (size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '{') {
      size_t close = content.find('}', i);
      if (close != std::string_view::npos) {
        std::string_view idx = content.substr(i + 1, close - i - 1);
        size_t n = 0;
        bool digits = !idx.empty();
        for (char c : idx) {
          if (c < '0' || c > '9') digits = false;
          else n = n * 10 + static_cast<size_t>(c - '0');
        }
        // An index without an argument stays as literal text: with one argument 7, "{0} of {1}"
        // gives "7 of {1}".
        if (digits && n < args.size()) {
          out += args[n].ToString();
          i = close;
          continue;
        }
      }
    }
    out += content[i];
  }
  return out;
}

void Emit(int level, const std::string& text) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // Runs in ascending id order, which is registration order.
  for (auto& [id, fn] : Observers()) fn(level, text);
}

}  // namespace

void QLog::EngineLog(int level, std::string_view content, const LogArgs& args) {
  Emit(level, Format(content, args));
}
void QLog::LuaLog(int level, std::string_view content) { Emit(level, std::string(content)); }
void QLog::DebugLog(int level, std::string_view content, const LogArgs& args) {}
void QLog::LogDebugArgs(std::string_view content, const LogArgs& args) {}
void QLog::PerformanceLog(int level, std::string_view content, const LogArgs& args) {}
void QLog::OpenLog(int record_level) {}
void QLog::OpenPerformanceLog() {}
void QLog::QuitGame() {}

int QLog::AddObserver(Observer observer) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // Guarded by the lock; ids start at 1 and are not reused after removal.
  static int next = 1;
  Observers()[next] = std::move(observer);
  return next++;
}

void QLog::RemoveObserver(int id) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Observers().erase(id);
}

}  // namespace orv
