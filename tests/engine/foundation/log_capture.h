/*
 * Lets a test assert on log output by gathering two sources into one vector in arrival order.
 * Construction installs both hooks and destruction takes them out, so the object's scope bounds
 * what is recorded.
 */
#pragma once
// Collects the logger's lines (and the Debugger facade's warnings) while it lives.

#include <string>
#include <string_view>
#include <vector>

#include "engine/log/debugger.h"
#include "engine/log/q_log.h"

namespace orv::test {

class LogCapture {
 public:
  LogCapture() {
    id_ = QLog::AddObserver([this](int, std::string_view text) { lines.emplace_back(text); });
    // This is a single global slot, so a second live capture would take over the first one's
    // warnings.
    Debugger::logWarning = [this](std::string_view text, const LogArgs&) {
      lines.emplace_back(text);
    };
  }
  ~LogCapture() {
    QLog::RemoveObserver(id_);
    Debugger::Reset();
  }
  // Both hooks hold this object's address, and a copy would remove the same observer a second
  // time.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool Contains(std::string_view part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // Counts matching lines, not occurrences: a line holding the text twice adds one.
  int Count(std::string_view part) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }

  std::vector<std::string> lines;

 private:
  int id_ = 0;
};

}  // namespace orv::test
