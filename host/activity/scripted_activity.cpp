#include "host/activity/scripted_activity.h"

namespace orv::host {

void ScriptedActivity::Answer(std::string method, ActivityValue value) {
  answers_[std::move(method)] = [value](const ActivityArgs&) { return value; };
}

void ScriptedActivity::Answer(std::string method, Responder responder) {
  answers_[std::move(method)] = std::move(responder);
}

void ScriptedActivity::Fail(std::string method, std::string message) {
  answers_[std::move(method)] = [message](const ActivityArgs&) -> ActivityValue {
    throw ActivityError(message);
  };
}

ActivityValue ScriptedActivity::Call(std::string_view method, const ActivityArgs& args) {
  return Dispatch(std::string(method), args);
}

ActivityValue ScriptedActivity::CallStatic(std::string_view class_name, std::string_view method,
                                           const ActivityArgs& args) {
  return Dispatch(std::string(class_name) + "." + std::string(method), args);
}

ActivityValue ScriptedActivity::Dispatch(const std::string& key, const ActivityArgs& args) {
  calls_.push_back({key, args});
  auto it = answers_.find(key);
  if (it == answers_.end()) throw ActivityError("no such host method: " + key);
  return it->second(args);
}

int ScriptedActivity::CountOf(std::string_view method) const {
  int n = 0;
  for (const auto& r : calls_) n += r.method == method ? 1 : 0;
  return n;
}

}  // namespace orv::host
