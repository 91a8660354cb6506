#pragma once
// A host activity for tests: answers are scripted per method name (a value, a function of the
// arguments, or a failure), every call is recorded, and a method that was not scripted fails with
// `ActivityError` like a missing method. Static calls are scripted under "Class.method". A reply
// stands for the host's asynchronous roads: the call answers and queues a message to "GameMain".
//
// Threads: calls may come from any thread (static calls from workers); scripting and recording
// are under one lock, and a responder runs outside it. Read `calls()` while no other thread calls.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/activity/host_activity.h"

namespace orv::host {

class ScriptedActivity : public HostActivity {
 public:
  using Responder = std::function<ActivityValue(const ActivityArgs&)>;
  using MessageArgument = std::function<std::string(const ActivityArgs&)>;

  struct Record {
    std::string method;  // "Class.method" for static calls
    ActivityArgs args;
  };

  void Answer(std::string method, ActivityValue value);
  void Answer(std::string method, Responder responder);
  void Fail(std::string method, std::string message);
  // The call answers `value` and posts `message` to "GameMain" with the argument made from the
  // call's arguments (or a fixed one).
  void ReplyWith(std::string method, ActivityValue value, std::string message,
                 MessageArgument argument);
  void ReplyWith(std::string method, ActivityValue value, std::string message,
                 std::string argument);

  ActivityValue Call(std::string_view method, const ActivityArgs& args) override;
  ActivityValue CallStatic(std::string_view class_name, std::string_view method,
                           const ActivityArgs& args) override;

  const std::vector<Record>& calls() const { return calls_; }
  // How many times the method was called.
  int CountOf(std::string_view method) const;

 private:
  ActivityValue Dispatch(const std::string& key, const ActivityArgs& args);

  mutable std::mutex lock_;
  std::map<std::string, Responder, std::less<>> answers_;
  std::vector<Record> calls_;
};

}  // namespace orv::host
