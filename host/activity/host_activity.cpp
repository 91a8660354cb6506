/*
 * Keeps the one installed activity, turns its variant answers into typed results and carries its
 * queued messages back to the scene. A typed call goes through `Invoke`, which takes its own
 * reference to the activity and calls it with neither lock held; an answer of an unaccepted type
 * ends in `WrongType`. In the other direction the Post methods append under the activity's lock,
 * and `DeliverMessages` drains that queue and routes each entry to `Host` or to a scene object.
 */
#include "host/activity/host_activity.h"

#include <sstream>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

std::mutex& InstallLock() {
  static std::mutex m;
  return m;
}

// Read or assign only with `InstallLock` held; the reference itself carries no protection.
std::shared_ptr<HostActivity>& Installed() {
  static std::shared_ptr<HostActivity> a;
  return a;
}

// Being `[[noreturn]]` lets the typed calls end here without a return value. An answer of 64-bit 5
// to `CallInt` reads "answered 5L, not int".
[[noreturn]] void WrongType(std::string_view method, const char* wanted, const ActivityValue& v) {
  throw ActivityError("host call " + std::string(method) + " answered " + ToText(v) + ", not " +
                      wanted);
}

}  // namespace

void HostActivity::PostMessage(std::string target, std::string method, std::string argument) {
  std::lock_guard<std::mutex> g(lock_);
  messages_.push_back(
      {.target = std::move(target), .method = std::move(method), .argument = std::move(argument)});
}

void HostActivity::PostPause(bool paused) {
  std::lock_guard<std::mutex> g(lock_);
  messages_.push_back({.kind = ActivityMessage::Kind::kPause, .flag = paused});
}

void HostActivity::PostFocus(bool focused) {
  std::lock_guard<std::mutex> g(lock_);
  messages_.push_back({.kind = ActivityMessage::Kind::kFocus, .flag = focused});
}

void HostActivity::DrainMessages(const std::function<void(const ActivityMessage&)>& receiver) {
  std::vector<ActivityMessage> taken;
  {
    std::lock_guard<std::mutex> g(lock_);
    // The swap empties the queue in constant time, so posting threads wait only briefly however
    // many entries are delivered.
    taken.swap(messages_);
  }
  // Delivered outside the lock: a receiver may post further messages (they wait for the next
  // drain).
  for (const auto& m : taken) receiver(m);
}

void Activity::Install(std::shared_ptr<HostActivity> activity) {
  std::lock_guard<std::mutex> g(InstallLock());
  Installed() = std::move(activity);
}

// Returns a copy of the pointer, so an activity replaced by `Install` stays alive until the caller
// is done with it.
std::shared_ptr<HostActivity> Activity::Current() {
  std::lock_guard<std::mutex> g(InstallLock());
  return Installed();
}

ActivityValue Activity::Invoke(std::string_view method, const ActivityArgs& args) {
  auto a = Current();
  if (!a) throw ActivityError("no host activity for call " + std::string(method));
  return a->Call(method, args);
}

void Activity::CallVoid(std::string_view method, const ActivityArgs& args) { Invoke(method, args); }

int32_t Activity::CallInt(std::string_view method, const ActivityArgs& args) {
  ActivityValue v = Invoke(method, args);
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  WrongType(method, "int", v);
}

int64_t Activity::CallLong(std::string_view method, const ActivityArgs& args) {
  ActivityValue v = Invoke(method, args);
  if (auto* l = std::get_if<int64_t>(&v)) return *l;
  // Widening an int loses nothing; the reverse is refused, so `CallInt` throws on a 64-bit answer
  // even when the value would fit.
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  WrongType(method, "long", v);
}

float Activity::CallFloat(std::string_view method, const ActivityArgs& args) {
  ActivityValue v = Invoke(method, args);
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* d = std::get_if<double>(&v)) return static_cast<float>(*d);
  // Large ints round here: 16777217 becomes 16777216. A 64-bit answer is not converted and throws.
  if (auto* i = std::get_if<int32_t>(&v)) return static_cast<float>(*i);
  WrongType(method, "float", v);
}

double Activity::CallDouble(std::string_view method, const ActivityArgs& args) {
  ActivityValue v = Invoke(method, args);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  WrongType(method, "double", v);
}

bool Activity::CallBool(std::string_view method, const ActivityArgs& args) {
  ActivityValue v = Invoke(method, args);
  if (auto* b = std::get_if<bool>(&v)) return *b;
  WrongType(method, "bool", v);
}

std::string Activity::CallString(std::string_view method, const ActivityArgs& args) {
  ActivityValue v = Invoke(method, args);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  WrongType(method, "string", v);
}

ActivityValue Activity::CallStatic(std::string_view class_name, std::string_view method,
                                   const ActivityArgs& args) {
  auto a = Current();
  if (!a) {
    throw ActivityError("no host activity for call " + std::string(class_name) + "." +
                        std::string(method));
  }
  return a->CallStatic(class_name, method, args);
}

void Activity::DeliverMessages() {
  auto activity = Current();
  if (!activity) return;
  // The object found for a target serves the messages after it while it stays active under that
  // name: a drain is mostly many messages to "GameMain".
  std::shared_ptr<SceneObject> target;
  // `target` is captured by reference so that the object found for one message is still there for
  // the next one in the same drain.
  activity->DrainMessages([&target](const ActivityMessage& m) {
    switch (m.kind) {
      case ActivityMessage::Kind::kPause:
        Host::SetApplicationPause(m.flag);
        return;
      case ActivityMessage::Kind::kFocus:
        Host::SetApplicationFocus(m.flag);
        return;
      case ActivityMessage::Kind::kMessage:
        break;
    }
    // Checked anew for each message, because the handler of the previous one may have destroyed,
    // deactivated or renamed the object. A failed lookup leaves `target` null, so the next message
    // searches again.
    if (!target || target->destroyed() || !target->activeInHierarchy() ||
        target->name() != m.target) {
      target = SceneObject::Find(m.target);
    }
    if (!target) {
      HostLog::LogWarning("Host message " + m.method + " dropped: no active object \"" + m.target +
                          "\"");
    } else if (!target->SendMessage(m.method, m.argument,
                                    SendMessageOptions::DontRequireReceiver)) {
      HostLog::LogWarning("Host message " + m.method + " dropped: no receiver on \"" + m.target +
                          "\"");
    }
  });
}

std::string ToText(const ActivityValue& value) {
  // One overload per alternative of `ActivityValue`; `std::visit` needs a match for each, so a new
  // alternative needs its text form here.
  struct V {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(int64_t l) const { return std::to_string(l) + "L"; }
    std::string operator()(float f) const {
      std::ostringstream s;
      // Default stream formatting keeps six significant digits: 1.5 gives 1.5f, 1234567 gives
      // 1.23457e+06f.
      s << f << "f";
      return s.str();
    }
    std::string operator()(double d) const {
      std::ostringstream s;
      s << d;
      return s.str();
    }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const std::vector<std::string>& a) const {
      std::string text = "[";
      // The separator is written before each element but the first: a and b give ["a", "b"], an
      // empty array gives [].
      for (size_t i = 0; i < a.size(); ++i) text += (i ? ", \"" : "\"") + a[i] + "\"";
      return text + "]";
    }
  };
  return std::visit(V{}, value);
}

}  // namespace orv::host
