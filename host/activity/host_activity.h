#pragma once
// The bridge to the host activity: instance calls on the activity object and static calls on named
// SDK classes, by method name with positional arguments, plus the messages the activity sends to
// the scene object "GameMain" by method name. One activity is installed process-wide (`Activity`);
// with none installed every call fails with `ActivityError`, as a call on a missing activity does
// on the phone. A failing call is not handled here: it surfaces to the caller.
//
// The way back is one queue per activity: messages to scene objects and the application's pause
// and focus notifications, in posting order. `Host::Frame` delivers what was queued before it
// began, first in the frame (`Activity::DeliverMessages`); what is posted meanwhile, also by a
// receiver, waits for the next frame.
//
// Threads: calls are made from the main thread, except static calls, which a worker may make too
// (the media scan). Anything may be posted from any thread; delivery is on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orv::host {

// One argument or result of a host call: none, 32-bit int, 64-bit int ("long"), float, double,
// bool, string or an array of strings.
using ActivityValue = std::variant<std::monostate, int32_t, int64_t, float, double, bool,
                                   std::string, std::vector<std::string>>;
using ActivityArgs = std::vector<ActivityValue>;

// A host call that could not be made: no activity, no such method, or the host's own failure.
class ActivityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the host hands to the main thread: a message to a scene object (the receiver's method name
// and one text argument, empty when the message carries none), or the application being paused
// or resumed, or gaining or losing focus (`flag`).
struct ActivityMessage {
  enum class Kind { kMessage, kPause, kFocus };
  Kind kind = Kind::kMessage;
  std::string target;
  std::string method;
  std::string argument;
  bool flag = false;
};

class HostActivity {
 public:
  virtual ~HostActivity() = default;

  // Instance method of the current activity object.
  virtual ActivityValue Call(std::string_view method, const ActivityArgs& args) = 0;
  // Static method of a named class (the activity's class or an SDK class).
  virtual ActivityValue CallStatic(std::string_view class_name, std::string_view method,
                                   const ActivityArgs& args) = 0;

  // Queue a message, a pause (true) or resume, a focus change; any thread.
  void PostMessage(std::string target, std::string method, std::string argument = {});
  void PostPause(bool paused);
  void PostFocus(bool focused);
  // Hands every queued entry, oldest first, to `receiver`; main thread.
  void DrainMessages(const std::function<void(const ActivityMessage&)>& receiver);

 private:
  std::mutex lock_;
  std::vector<ActivityMessage> messages_;
};

// The process-wide installed activity. Install before engine code runs; replacing it is for tests.
class Activity {
 public:
  static void Install(std::shared_ptr<HostActivity> activity);
  // The installed activity, or null.
  static std::shared_ptr<HostActivity> Current();

  // Typed calls on the installed activity. Throw `ActivityError` when there is no activity, the
  // call fails, or the answer has another type (ints widen to long, float to double; an int
  // answer to a float call converts).
  static void CallVoid(std::string_view method, const ActivityArgs& args = {});
  static int32_t CallInt(std::string_view method, const ActivityArgs& args = {});
  static int64_t CallLong(std::string_view method, const ActivityArgs& args = {});
  static float CallFloat(std::string_view method, const ActivityArgs& args = {});
  static double CallDouble(std::string_view method, const ActivityArgs& args = {});
  static bool CallBool(std::string_view method, const ActivityArgs& args = {});
  static std::string CallString(std::string_view method, const ActivityArgs& args = {});
  static ActivityValue CallStatic(std::string_view class_name, std::string_view method,
                                  const ActivityArgs& args = {});

  // Delivers what the installed activity queued (see `HostActivity`): a message goes by
  // `SendMessage` to the active scene object named by its target; a missing or inactive target, or
  // one without a component that handles the method, logs one host warning naming both and the
  // message is dropped. Pause reaches `Host::SetApplicationPause`, focus
  // `Host::SetApplicationFocus`. Main thread; `Host::Frame` calls it first.
  static void DeliverMessages();

 private:
  static ActivityValue Invoke(std::string_view method, const ActivityArgs& args);
};

// Text form of a value for logs: 42, 42L, 1.5f, "text", true, none.
std::string ToText(const ActivityValue& value);

}  // namespace orv::host
