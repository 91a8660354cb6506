/*
 * Sends each log line to stderr, if the console settings let it through, and then to the
 * subscribers. One mutex guards the subscriber list and the console settings, which all threads
 * share. Write holds it while printing and while copying the handler list, then releases it before
 * calling any handler.
 */
#include "host/log/host_log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace orv::host {
namespace {

// The handler is shared so that a Write in progress can keep it alive after Unsubscribe has
// removed the entry.
struct Subscriber {
  int id;
  std::shared_ptr<HostLog::Handler> handler;
};

struct State {
  std::mutex mu;
  std::vector<Subscriber> subscribers;
  int next_id = 1;
  bool console = true;
  LogType console_minimum = LogType::Log;
};

State& S() {
  static State* s = new State();  // never destroyed: may be used during static destruction
  return *s;
}

// Ranks types for the console filter, since the enum's own values are not in severity order: Error
// is 0 there, yet ranks 3 here.
int Severity(LogType t) {
  switch (t) {
    case LogType::Log:
      return 0;
    case LogType::Warning:
      return 1;
    case LogType::Assert:
      return 2;
    case LogType::Error:
      return 3;
    case LogType::Exception:
      return 4;
  }
  return 0;
}

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "Error";
    case LogType::Assert:
      return "Assert";
    case LogType::Warning:
      return "Warning";
    case LogType::Log:
      return "Log";
    case LogType::Exception:
      return "Exception";
  }
  return "Log";
}

void HostLog::Write(LogType type, std::string_view message, std::string_view stack_trace) {
  State& s = S();
  std::vector<std::shared_ptr<Handler>> handlers;
  bool console;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    handlers.reserve(s.subscribers.size());
    // Handlers run from this copy after unlocking. Calling them under the non-recursive mutex
    // would deadlock as soon as one logged or subscribed.
    for (const Subscriber& sub : s.subscribers) handlers.push_back(sub.handler);
    // The minimum filters the console only. With minimum Assert (2), a Warning (1) is not printed
    // but still reaches subscribers.
    console = s.console && Severity(type) >= Severity(s.console_minimum);
    if (console) {
      // Written under the lock so lines from several threads do not interleave.
      std::fprintf(stderr, "%s: %.*s\n", LogTypeName(type), static_cast<int>(message.size()),
                   message.data());
      if (!stack_trace.empty())
        std::fprintf(stderr, "%.*s\n", static_cast<int>(stack_trace.size()), stack_trace.data());
    }
  }
  for (const auto& h : handlers) {
    try {
      (*h)(message, stack_trace, type);
    } catch (...) {
      // A failing subscriber must not break the code that logged.
    }
  }
}

int HostLog::Subscribe(Handler handler) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // Counting starts at 1, which keeps 0 free as a "no subscription" value.
  const int id = s.next_id++;
  s.subscribers.push_back({id, std::make_shared<Handler>(std::move(handler))});
  return id;
}

void HostLog::Unsubscribe(int id) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  std::erase_if(s.subscribers, [id](const Subscriber& sub) { return sub.id == id; });
}

void HostLog::SetConsoleEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().console = enabled;
}

void HostLog::SetConsoleMinimum(LogType minimum) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().console_minimum = minimum;
}

bool HostLog::consoleEnabled() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().console;
}

// `next_id` is left alone, so an id from before the reset cannot remove a later subscriber.
void HostLog::Reset() {
  std::lock_guard<std::mutex> lock(S().mu);
  S().subscribers.clear();
  S().console = true;
  S().console_minimum = LogType::Log;
}

}  // namespace orv::host
