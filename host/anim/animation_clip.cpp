#include "host/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace orv::host {

bool IsWrapMode(int v) { return v == 0 || v == 1 || v == 2 || v == 4 || v == 8; }

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length,
                                                     WrapMode wrap) {
  std::shared_ptr<AnimationClip> c(new AnimationClip(std::move(name)));
  c->SetLength(length);
  c->wrap_ = wrap;
  return c;
}

void AnimationClip::AddEvent(AnimationEvent e) {
  auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& other) { return t < other.time; });
  events_.insert(at, std::move(e));
  has_events_or_curves_ = true;
}

void AnimationClip::ClearCurves() {
  curves_.clear();
  has_events_or_curves_ = !events_.empty();
}

void AnimationClip::SetCurve(std::string relativePath, std::type_index type,
                             std::string propertyName, AnimationCurve curve) {
  auto same = std::find_if(curves_.begin(), curves_.end(), [&](const AnimationCurveBinding& b) {
    return b.path == relativePath && b.type == type && b.propertyName == propertyName;
  });
  if (curve.length() == 0) {
    if (same != curves_.end()) curves_.erase(same);
    has_events_or_curves_ = !events_.empty() || !curves_.empty();
    return;
  }
  has_events_or_curves_ = true;
  SetLength(std::max(length_, curve.endTime()));
  if (same != curves_.end()) {
    same->curve = std::move(curve);
    return;
  }
  curves_.push_back({std::move(relativePath), type, std::move(propertyName), std::move(curve)});
}

std::shared_ptr<AnimationClip> AnimationClip::Decode(std::string name,
                                                     const std::vector<uint8_t>& bytes,
                                                     std::string* why) {
  using nlohmann::json;
  auto fail = [&](const char* text) -> std::shared_ptr<AnimationClip> {
    *why = text;
    return nullptr;
  };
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
  return clip;
}

int64_t AnimationClip::GetRuntimeMemorySize() const {
  int64_t bytes = Object::GetRuntimeMemorySize();
  bytes += static_cast<int64_t>(events_.capacity() * sizeof(AnimationEvent));
  for (const auto& c : curves_) {
    bytes +=
        static_cast<int64_t>(sizeof(AnimationCurveBinding) + c.path.capacity() +
                             c.propertyName.capacity() + c.curve.keys().size() * sizeof(Keyframe));
  }
  return bytes;
}

}  // namespace orv::host
