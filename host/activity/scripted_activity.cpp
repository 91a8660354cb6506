/*
 * Answers host calls from a table of responders and records each call. The scripting methods all
 * reduce to storing one responder per key, and both kinds of call meet in `Dispatch`, which
 * records, looks up and then runs the responder. Replies go through the inherited message queue,
 * so they arrive only when that queue is drained.
 */
#include "host/activity/scripted_activity.h"

namespace orv::host {

void ScriptedActivity::Answer(std::string method, ActivityValue value) {
  Answer(std::move(method), [value](const ActivityArgs&) { return value; });
}

void ScriptedActivity::Answer(std::string method, Responder responder) {
  std::lock_guard<std::mutex> g(lock_);
  // Scripting a method again replaces its earlier answer.
  answers_[std::move(method)] = std::move(responder);
}

void ScriptedActivity::Fail(std::string method, std::string message) {
  // The return type is spelled out because a lambda that only throws would deduce `void` and not
  // fit `Responder`.
  Answer(std::move(method),
         [message](const ActivityArgs&) -> ActivityValue { throw ActivityError(message); });
}

void ScriptedActivity::ReplyWith(std::string method, ActivityValue value, std::string message,
                                 MessageArgument argument) {
  Answer(std::move(method),
         [this, value, message, argument](const ActivityArgs& args) -> ActivityValue {
           PostMessage("GameMain", message, argument(args));
           return value;
         });
}

void ScriptedActivity::ReplyWith(std::string method, ActivityValue value, std::string message,
                                 std::string argument) {
  ReplyWith(std::move(method), std::move(value), std::move(message),
            [argument](const ActivityArgs&) { return argument; });
}

ActivityValue ScriptedActivity::Call(std::string_view method, const ActivityArgs& args) {
  return Dispatch(std::string(method), args);
}

ActivityValue ScriptedActivity::CallStatic(std::string_view class_name, std::string_view method,
                                           const ActivityArgs& args) {
  return Dispatch(std::string(class_name) + "." + std::string(method), args);
}

ActivityValue ScriptedActivity::Dispatch(const std::string& key, const ActivityArgs& args) {
  Responder responder;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Recorded before the lookup, so a call that then fails as unscripted still counts in
    // `CountOf`.
    calls_.push_back({key, args});
    auto it = answers_.find(key);
    if (it == answers_.end()) throw ActivityError("no such host method: " + key);
    // Copied so that it can run after the lock is released; a responder may then script or call
    // this activity itself without deadlocking.
    responder = it->second;
  }
  return responder(args);
}

int ScriptedActivity::CountOf(std::string_view method) const {
  std::lock_guard<std::mutex> g(lock_);
  int n = 0;
  for (const auto& r : calls_) n += r.method == method ? 1 : 0;
  return n;
}

}  // namespace orv::host
