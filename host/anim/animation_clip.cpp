/*
 * Builds clips from JSON or from calls, keeps their events and curve bindings, and works out which
 * events a moving time passes. Decode checks the JSON field by field and feeds it through the same
 * AddEvent and SetCurve a run-time caller uses, so ordering, replacing and lengthening happen in
 * one place. Curves change only through Bind and ClearCurves, which keep the version counter and
 * the events-or-curves flag in step with the lists. CollectCrossedEvents only reads the clip and
 * relies on its events being sorted by time.
 */
#include "host/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace orv::host {

bool IsWrapMode(int v) { return v == 0 || v == 1 || v == 2 || v == 4 || v == 8; }

namespace {
// Most cycles of a looping clip whose events one step checks (a huge step over a tiny clip).
constexpr long kMaxEventCycles = 1000;
}  // namespace

// Times are not wrapped, so a looping clip is laid out as a line of cycles, cycle k starting at k
// * len. With PingPong, length 2 and an event at 0.5, moving from 1 to 4 visits cycles 0, 1 and 2:
// the event sits at 0.5, 3.5 and 4.5, so it is reported once, for 3.5.
void CollectCrossedEvents(const AnimationClip& clip, WrapMode wrap, double from, double to,
                          bool inclusive, std::vector<AnimationEvent>* out) {
  const auto& events = clip.events();
  const double len = clip.length();
  const bool forward = to > from;
  auto crossed = [&](double at) {
    // The start is left out and the end counted, so an event at 0.5 fires in the step from 0 to
    // 0.5 and not again in the one from 0.5 to 1. inclusive matters only going forward, and
    // nothing is crossed when from equals to.
    return forward ? (at > from || (inclusive && at == from)) && at <= to : at < from && at >= to;
  };
  // Without looping the time is compared with the event times as it stands, so a clamped state
  // running on past its end crosses nothing more. A zero length has to leave here too, before the
  // divisions by len.
  if (!(wrap == WrapMode::Loop || wrap == WrapMode::PingPong) || len <= 0) {
    if (forward) {
      for (const auto& e : events)
        if (crossed(e.time)) out->push_back(e);
    } else {
      for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (crossed(it->time)) out->push_back(*it);
    }
    return;
  }
  // Times a script made absurd (not finite, or beyond what the cycle count can hold) cross
  // nothing.
  if (!std::isfinite(from / len) || !std::isfinite(to / len) || std::fabs(from / len) > 1e15 ||
      std::fabs(to / len) > 1e15)
    return;
  const bool ping_pong = wrap == WrapMode::PingPong;
  // floor and not plain truncation, so that times just below 0 land in cycle -1 instead of cycle
  // 0.
  const long first = static_cast<long>(std::floor(from / len));
  const long last = static_cast<long>(std::floor(to / len));
  const long step = forward ? 1 : -1;
  long cycles = 0;
  for (long k = first;; k += step) {
    // Odd cycles run back. The test is against 0 because k % 2 is -1 for a negative odd k.
    const bool backwards = ping_pong && (k % 2 != 0);
    // Within a cycle the events are met in time order, reversed on the way back.
    const bool ascending = forward != backwards;
    const size_t n = events.size();
    for (size_t i = 0; i < n; ++i) {
      const AnimationEvent& e = events[ascending ? i : n - 1 - i];
      const double at = static_cast<double>(k) * len + (backwards ? len - e.time : e.time);
      if (crossed(at)) out->push_back(e);
    }
    // Testing after the cycle's work includes the last cycle, even when it is also the first.
    // Beyond the cap the remaining cycles' events are dropped.
    if (k == last || ++cycles >= kMaxEventCycles) break;
  }
}

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length,
                                                     WrapMode wrap) {
  // make_shared could not reach the private constructor.
  std::shared_ptr<AnimationClip> c(new AnimationClip(std::move(name)));
  c->SetLength(length);
  c->wrap_ = wrap;
  return c;
}

void AnimationClip::AddEvent(AnimationEvent e) {
  // upper_bound lands behind events of equal time, which keeps them in the order added.
  auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& other) { return t < other.time; });
  events_.insert(at, std::move(e));
  has_events_or_curves_ = true;
}

void AnimationClip::ClearCurves() {
  curves_.clear();
  ++curves_version_;
  // Events alone can keep the flag set. The length stays as the curves left it.
  has_events_or_curves_ = !events_.empty();
}

void AnimationClip::SetCurve(std::string relativePath, std::type_index type,
                             std::string propertyName, AnimationCurve curve) {
  Bind({std::move(relativePath), type, std::move(propertyName), std::move(curve), {}});
}

void AnimationClip::SetCurve(std::string relativePath, const std::string& typeName,
                             std::string propertyName, AnimationCurve curve) {
  Bind({std::move(relativePath), typeid(void), std::move(propertyName), std::move(curve),
        typeName});
}

void AnimationClip::Bind(AnimationCurveBinding binding) {
  // Raised ahead of the early returns, so even a removal that finds nothing changes the version.
  ++curves_version_;
  // A binding made by type id and one made by type name do not match, even for the same component,
  // so neither replaces the other.
  auto same = std::find_if(curves_.begin(), curves_.end(), [&](const AnimationCurveBinding& b) {
    return b.path == binding.path && b.type == binding.type && b.typeName == binding.typeName &&
           b.propertyName == binding.propertyName;
  });
  if (binding.curve.length() == 0) {
    if (same != curves_.end()) curves_.erase(same);
    has_events_or_curves_ = !events_.empty() || !curves_.empty();
    return;
  }
  has_events_or_curves_ = true;
  // Only lengthens: a 1 second clip given a curve ending at 1.5 becomes 1.5, and stays so when
  // that curve is replaced or removed. The end time has to be read before the curve is moved away
  // below.
  SetLength(std::max(length_, binding.curve.endTime()));
  if (same != curves_.end()) {
    same->curve = std::move(binding.curve);
    return;
  }
  curves_.push_back(std::move(binding));
}

namespace {

// A key's tangent: a number, or null for a step.
bool Tangent(const nlohmann::json& k, size_t i, float* out) {
  // A tangent left out keeps the 0 its Keyframe started with.
  if (k.size() <= i) return true;
  if (k[i].is_null()) {
    *out = std::numeric_limits<float>::infinity();
    return true;
  }
  if (!k[i].is_number()) return false;
  *out = k[i].get<float>();
  // Refusing numbers that are not finite leaves null as the one way to ask for a step.
  return std::isfinite(*out);
}

// Why the curve entry is refused; empty when it was bound.
std::string ReadCurve(const nlohmann::json& c, AnimationClip& clip) {
  if (!c.is_object()) return "a curve is not an object";
  std::string path, type = "Transform";
  if (auto p = c.find("path"); p != c.end()) {
    if (!p->is_string()) return "a curve's path is not text";
    path = p->get<std::string>();
  }
  if (auto t = c.find("type"); t != c.end()) {
    if (!t->is_string() || t->get<std::string>().empty()) return "a curve's type is not a name";
    type = t->get<std::string>();
  }
  auto prop = c.find("property");
  if (prop == c.end() || !prop->is_string() || prop->get<std::string>().empty())
    return "a curve has no property";
  auto keys = c.find("keys");
  if (keys == c.end() || !keys->is_array() || keys->empty()) return "a curve has no keys";
  std::vector<Keyframe> frames;
  frames.reserve(keys->size());
  for (const auto& k : *keys) {
    if (!k.is_array() || k.size() < 2 || k.size() > 4 || !k[0].is_number() || !k[1].is_number())
      return "a key is not [time, value, in, out]";
    Keyframe f(k[0].get<float>(), k[1].get<float>());
    if (!std::isfinite(f.time) || f.time < 0 || f.time > 1e6 || !std::isfinite(f.value))
      return "a key's time or value is out of range";
    if (!Tangent(k, 2, &f.inTangent) || !Tangent(k, 3, &f.outTangent))
      return "a key's tangent is not a number or null";
    frames.push_back(f);
  }
  // AddKey places each key by time, so the list may come in any order. Times are compared as
  // floats: 1 and 1.00000001 count as the same time.
  AnimationCurve curve;
  for (const auto& f : frames)
    if (curve.AddKey(f) < 0) return "two keys of a curve share a time";
  // Reached only once every check has passed, so a refused curve leaves the clip unchanged.
  clip.SetCurve(std::move(path), type, prop->get<std::string>(), std::move(curve));
  return {};
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Decode(std::string name,
                                                     const std::vector<uint8_t>& bytes,
                                                     std::string* why) {
  using nlohmann::json;
  // why is written only on failure and must not be null then.
  auto fail = [&](const char* text) -> std::shared_ptr<AnimationClip> {
    *why = text;
    return nullptr;
  };
  // With exceptions turned off, malformed text comes back as a discarded value.
  const json j = json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  auto length = j.find("length");
  if (length == j.end() || !length->is_number()) return fail("no \"length\" number");
  const double len = length->get<double>();
  if (!std::isfinite(len) || len < 0 || len > 1e6) return fail("length out of range");
  int wrap = 0;
  if (auto w = j.find("wrapMode"); w != j.end()) {
    if (!w->is_number_integer() || !IsWrapMode(w->get<int>()))
      return fail("wrapMode is not 0, 1, 2, 4 or 8");
    wrap = w->get<int>();
  }
  auto clip = Create(std::move(name), static_cast<float>(len), static_cast<WrapMode>(wrap));
  if (auto events = j.find("events"); events != j.end()) {
    if (!events->is_array()) return fail("events are not a list");
    for (const auto& e : *events) {
      if (!e.is_object()) return fail("an event is not an object");
      auto fn = e.find("functionName");
      auto time = e.find("time");
      if (fn == e.end() || !fn->is_string() || fn->get<std::string>().empty())
        return fail("an event has no functionName");
      if (time == e.end() || !time->is_number()) return fail("an event has no time");
      const double t = time->get<double>();
      // Checked against the stated length, whatever the curves add later. Both values round to
      // float the same way, so an event at the very end does not slip past it.
      if (!std::isfinite(t) || t < 0 || t > len) return fail("an event's time is outside the clip");
      AnimationEvent ev;
      ev.functionName = fn->get<std::string>();
      ev.time = static_cast<float>(t);
      if (auto p = e.find("stringParameter"); p != e.end()) {
        if (!p->is_string()) return fail("an event's stringParameter is not text");
        ev.stringParameter = p->get<std::string>();
      }
      clip->AddEvent(std::move(ev));
    }
  }
  if (auto curves = j.find("curves"); curves != j.end()) {
    if (!curves->is_array()) return fail("curves are not a list");
    for (const auto& c : *curves) {
      // One bad curve refuses the whole clip, including the events already added.
      if (std::string error = ReadCurve(c, *clip); !error.empty()) {
        *why = std::move(error);
        return nullptr;
      }
    }
  }
  return clip;
}

int64_t AnimationClip::GetRuntimeMemorySize() const {
  int64_t bytes = Object::GetRuntimeMemorySize();
  // Events count by reserved slots, keys by the number held.
  bytes += static_cast<int64_t>(events_.capacity() * sizeof(AnimationEvent));
  for (const auto& c : curves_) {
    bytes +=
        static_cast<int64_t>(sizeof(AnimationCurveBinding) + c.path.capacity() +
                             c.propertyName.capacity() + c.curve.keys().size() * sizeof(Keyframe));
  }
  return bytes;
}

}  // namespace orv::host
