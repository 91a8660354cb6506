#include "host/anim/animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv::host {
namespace {

// The components enabled on active objects, in enable order; a disabled one leaves a null slot
// that StepAll compacts, so that disabling during a step is safe.
struct LiveList {
  std::vector<Animation*> items;
  bool holes = false;
};

LiveList& Live() {
  static LiveList list;
  return list;
}

// Most cycles of a looping clip whose events one step checks (a huge step over a tiny clip).
constexpr long kMaxCycles = 1000;

bool Loops(WrapMode w) { return w == WrapMode::Loop || w == WrapMode::PingPong; }

// The events of `clip` that a state moving from `from` to `to` crosses, in the order crossed.
// `from` itself counts only when `inclusive` (the state has just started).
void Crossings(const AnimationClip& clip, WrapMode wrap, double from, double to, bool inclusive,
               std::vector<AnimationEvent>* out) {
  const auto& events = clip.events();
  const double len = clip.length();
  const bool forward = to > from;
  auto crossed = [&](double at) {
    return forward ? (at > from || (inclusive && at == from)) && at <= to : at < from && at >= to;
  };
  if (!Loops(wrap) || len <= 0) {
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
  const long first = static_cast<long>(std::floor(from / len));
  const long last = static_cast<long>(std::floor(to / len));
  const long step = forward ? 1 : -1;
  long cycles = 0;
  for (long k = first;; k += step) {
    const bool backwards = ping_pong && (k % 2 != 0);
    // Within a cycle the events are met in time order, reversed on the way back.
    const bool ascending = forward != backwards;
    const size_t n = events.size();
    for (size_t i = 0; i < n; ++i) {
      const AnimationEvent& e = events[ascending ? i : n - 1 - i];
      const double at = static_cast<double>(k) * len + (backwards ? len - e.time : e.time);
      if (crossed(at)) out->push_back(e);
    }
    if (k == last || ++cycles >= kMaxCycles) break;
  }
}

}  // namespace

AnimationState::AnimationState(std::shared_ptr<AnimationClip> clip, std::string name)
    : clip_(std::move(clip)),
      name_(std::move(name)),
      wrap_(clip_ ? clip_->wrapMode() : WrapMode::Default) {}

float AnimationState::normalizedTime() const {
  const float len = length();
  return len > 0 ? time_ / len : 0.0f;
}

void AnimationState::SetEnabled(bool e) {
  if (e && !enabled_) fresh_ = true;
  enabled_ = e;
}

float AnimationState::PosePosition() const {
  const double len = length();
  if (len <= 0) return 0;
  const double n = time_ / len;
  switch (wrap_) {
    case WrapMode::Loop:
      return static_cast<float>(n - std::floor(n));
    case WrapMode::PingPong: {
      const double p = n - 2.0 * std::floor(n / 2.0);
      return static_cast<float>(p > 1.0 ? 2.0 - p : p);
    }
    default:
      return static_cast<float>(std::clamp(n, 0.0, 1.0));
  }
}

Animation::Animation(const Animation& other)
    : Component(other), culling_(other.culling_), last_sample_(other.last_sample_) {
  for (const auto& s : other.states_) {
    auto copy = std::make_shared<AnimationState>(*s);
    states_.push_back(std::move(copy));
  }
}

Animation::~Animation() { Unlist(); }

void Animation::AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name) {
  if (!clip || name.empty()) {
    HostLog::LogError("Animation.AddClip: no clip or no name");
    return;
  }
  auto state = std::make_shared<AnimationState>(std::move(clip), name);
  for (auto& s : states_) {
    if (s->name() == name) {
      s = std::move(state);
      return;
    }
  }
  states_.push_back(std::move(state));
}

std::shared_ptr<AnimationClip> Animation::GetClip(std::string_view name) const {
  auto s = state(name);
  return s ? s->clip() : nullptr;
}

std::shared_ptr<AnimationState> Animation::state(std::string_view name) const {
  for (const auto& s : states_)
    if (s->name() == name) return s;
  return nullptr;
}

bool Animation::Play(std::string_view name) {
  auto target = state(name);
  if (!target) return false;
  for (const auto& s : states_) {
    s->fading_ = false;
    if (s == target) continue;
    s->enabled_ = false;
    s->time_ = 0;
  }
  target->SetEnabled(true);
  target->weight_ = 1;
  return true;
}

bool Animation::CrossFade(std::string_view name, float fade_length) {
  auto target = state(name);
  if (!target) return false;
  if (!(fade_length > 0)) return Play(name);
  if (!target->enabled_) {
    target->SetEnabled(true);
    target->weight_ = 0;
  }
  for (const auto& s : states_) {
    if (!s->enabled_) continue;
    s->fading_ = true;
    s->fade_target_ = s == target ? 1.0f : 0.0f;
    s->fade_left_ = fade_length;
  }
  return true;
}

void Animation::Stop() {
  for (const auto& s : states_) {
    s->enabled_ = false;
    s->fading_ = false;
    s->time_ = 0;
  }
}

void Animation::Stop(std::string_view name) {
  if (auto s = state(name)) {
    s->enabled_ = false;
    s->fading_ = false;
    s->time_ = 0;
  }
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

bool Animation::IsPlaying(std::string_view name) const {
  auto s = state(name);
  return s && s->enabled_;
}

void Animation::Sample() {
  last_sample_.clear();
  for (const auto& s : states_)
    if (s->enabled_) last_sample_.push_back({s->clip(), s->name(), s->PosePosition(), s->weight_});
}

void Animation::Step(float dt) {
  crossed_.clear();
  for (const auto& sp : states_) {
    AnimationState& s = *sp;
    if (!s.enabled_) continue;
    const float from = s.time_;
    s.time_ += s.speed_ * dt;
    const bool fresh = s.fresh_;
    s.fresh_ = false;
    const AnimationClip& clip = *s.clip_;
    if (!clip.events().empty() && (s.time_ != from || fresh))
      Crossings(clip, s.wrap_, from, s.time_, fresh, &crossed_);
    const float len = clip.length();
    if ((s.wrap_ == WrapMode::Default || s.wrap_ == WrapMode::Once) &&
        (s.time_ >= len || s.time_ < 0)) {
      s.enabled_ = false;
      s.fading_ = false;
      s.time_ = 0;
      continue;
    }
    if (s.fading_) {
      // A small tolerance absorbs the rounding of summed frame times (three 0.1 s frames end
      // a 0.3 s fade).
      if (dt >= s.fade_left_ - 1e-6f) {
        s.weight_ = s.fade_target_;
        s.fading_ = false;
        if (s.weight_ <= 0) {
          s.enabled_ = false;
          s.time_ = 0;
        }
      } else {
        s.weight_ += (s.fade_target_ - s.weight_) * (dt / s.fade_left_);
        s.fade_left_ -= dt;
      }
    }
  }
  if (crossed_.empty()) return;
  // Handlers may destroy this component or its object: both are held, and the events copied.
  auto self = std::static_pointer_cast<Animation>(shared_from_this());
  auto target = gameObject();
  std::vector<AnimationEvent> events;
  events.swap(crossed_);
  for (const auto& e : events) {
    if (!Alive(target)) break;
    target->SendMessage(e.functionName, e.stringParameter, e.messageOptions);
  }
}

void Animation::StepAll(float dt) {
  LiveList& live = Live();
  const size_t n = live.items.size();  // components enabled during the step wait for the next
  for (size_t i = 0; i < n; ++i) {
    Animation* a = live.items[i];
    if (a) a->Step(dt);
  }
  if (!live.holes) return;
  live.holes = false;
  size_t out = 0;
  for (Animation* a : live.items) {
    if (!a) continue;
    a->slot_ = out;
    live.items[out++] = a;
  }
  live.items.resize(out);
}

void Animation::OnEnable() {
  if (slot_ != static_cast<size_t>(-1)) return;
  slot_ = Live().items.size();
  Live().items.push_back(this);
}

void Animation::OnDisable() { Unlist(); }

void Animation::Unlist() {
  if (slot_ == static_cast<size_t>(-1)) return;
  LiveList& live = Live();
  if (slot_ < live.items.size() && live.items[slot_] == this) {
    live.items[slot_] = nullptr;
    live.holes = true;
  }
  slot_ = static_cast<size_t>(-1);
}

bool Animation::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const nlohmann::json j = TemplateAssets::ParseData(arg, "Animation");
  if (auto it = j.find("clips"); it != j.end() && it->is_array()) {
    for (const auto& name : *it) {
      if (!name.is_string()) continue;
      if (auto clip = TemplateAssets::Resolve<AnimationClip>(name.get<std::string>(), "clip"))
        AddClip(clip, clip->name());
    }
  }
  if (auto it = j.find("cullingType"); it != j.end() && it->is_number_integer()) {
    const int c = it->get<int>();
    if (c >= 0 && c <= 3) culling_ = static_cast<AnimationCullingType>(c);
  }
  return true;
}

bool Animation::ConflictsWith(const Component& existing) const {
  return IsKind<Animation>(existing);
}

std::shared_ptr<Component> Animation::Clone() const {
  auto c = std::make_shared<Animation>(*this);
  return c;
}

}  // namespace orv::host
