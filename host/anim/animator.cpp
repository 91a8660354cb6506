/*
 * Runs layers of named states: play and fade requests edit one small record per layer, and the
 * frame step turns those records into a pose and event messages. Layer definitions and records sit
 * in two parallel vectors, which are replaced together so that one layer index serves both. Each
 * step advances the times, finishes fades that are due, hands weighted clips to the sampler and
 * then sends the crossed events. A state index in a record comes from a successful lookup or is
 * the default 0, so a layer without states has to be skipped before its record is used.
 */
#include "host/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/scene/template_assets.h"

namespace orv::host {

// The unsigned result is cast to int, so about half of all names hash to a negative number;
// callers must not read a negative hash as an error.
int Animator::StringToHash(std::string_view name) {
  // FNV-1a; 0 stands for "the default state" and is never answered.
  uint32_t h = 2166136261u;
  // Reading the bytes as unsigned keeps those above 127 from being sign-extended, which would flip
  // the upper bits of the hash.
  for (const unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  if (h == 0) h = 1;
  return static_cast<int>(h);
}

// Negative speeds are accepted and run the states backwards. A NaN or infinity would spread
// through the step's dt into the stored times, hence the check.
void Animator::SetSpeed(float speed) {
  if (!std::isfinite(speed)) {
    HostLog::LogError("Animator.speed: not a finite number");
    return;
  }
  speed_ = speed;
}

// Replacing the layers also drops fades under way and rewinds each layer to its first state. The
// record of Play calls is kept.
void Animator::SetLayers(std::vector<AnimatorLayer> layers) {
  layers_ = std::move(layers);
  current_.assign(layers_.size(), LayerState());
}

// Hashes the names one by one until one matches, so of two states with the same name the first
// wins. The caller must pass a layer index that is in range.
int Animator::FindState(size_t layer, int hash) const {
  const auto& states = layers_[layer].states;
  if (states.empty()) return -1;
  if (hash == 0) return 0;
  for (size_t i = 0; i < states.size(); ++i)
    if (StringToHash(states[i].name) == hash) return static_cast<int>(i);
  return -1;
}

bool Animator::PlayOnLayer(size_t layer, int hash, float normalizedTime) {
  const int index = FindState(layer, hash);
  if (index < 0) return false;
  LayerState& at = current_[layer];
  // A finite time restarts the state even when it is already current. Any non-finite time, not
  // just kFromStart, means from the start, and leaves an already current state at its time.
  if (std::isfinite(normalizedTime)) {
    at.normalizedTime = normalizedTime;
    at.fresh = true;
  } else if (at.current != index) {
    at.normalizedTime = 0;
    at.fresh = true;
  }
  at.current = index;
  // A fade ends here even when the current state keeps its time.
  at.next = -1;
  return true;
}

bool Animator::FadeOnLayer(size_t layer, int hash, float fade, bool normalizedFade,
                           float normalizedTime) {
  const int index = FindState(layer, hash);
  if (index < 0) return false;
  LayerState& at = current_[layer];
  const bool fromStart = !std::isfinite(normalizedTime);
  // During a fade only the target counts as already there: while fading from state 0 to state 2, a
  // request for 0 is carried out. Returning true keeps the caller from logging an unknown state.
  if (fromStart && (at.next == index || (at.next < 0 && at.current == index))) return true;
  if (at.next >= 0) {
    // The state last asked for becomes the one faded from.
    at.current = at.next;
    at.normalizedTime = at.nextTime;
    at.fresh = at.nextFresh;
    at.next = -1;
  }
  // This comes after the swap above, so an interrupted fade is measured by the state now faded
  // from: a normalised fade of 0.25 from a state 2 seconds long lasts 0.5 seconds.
  const float seconds =
      normalizedFade ? fade * layers_[layer].states[static_cast<size_t>(at.current)].length : fade;
  // The negated test also catches NaN. A current state of length 0 makes a normalised fade 0 and
  // so plays at once. What passes leaves fadeSeconds above zero, which Pose needs as its divisor.
  if (!(seconds > 0)) return PlayOnLayer(layer, hash, fromStart ? 0.0f : normalizedTime);
  at.next = index;
  at.nextTime = fromStart ? 0.0f : normalizedTime;
  at.nextFresh = true;
  at.fadeSeconds = seconds;
  at.fadeElapsed = 0;
  return true;
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  // Recorded before any check, so the list also holds calls that fail.
  plays_.push_back({stateNameHash, layer, normalizedTime});
  if (layer >= layerCount() || layer < -1) {
    HostLog::LogWarning("Animator.Play: no layer " + std::to_string(layer));
    return;
  }
  bool found = false;
  if (layer >= 0) {
    found = PlayOnLayer(static_cast<size_t>(layer), stateNameHash, normalizedTime);
  } else {
    // The call stands to the left of the ||, so the remaining layers are still tried after one has
    // matched. With no layers at all, nothing is found and the warning follows.
    for (size_t i = 0; i < layers_.size(); ++i)
      found = PlayOnLayer(i, stateNameHash, normalizedTime) || found;
  }
  if (!found)
    HostLog::LogWarning("Animator.Play: state " + std::to_string(stateNameHash) +
                        " could not be found");
}

// Shared body of both cross-fade calls; they differ in the unit of the fade and in the name put
// before warnings. Unlike Play, it does not add to the recorded calls.
void Animator::CrossFadeOn(int hash, float fade, bool normalizedFade, int layer,
                           float normalizedTime, const char* what) {
  if (layer >= layerCount() || layer < -1) {
    HostLog::LogWarning(std::string(what) + ": no layer " + std::to_string(layer));
    return;
  }
  // An infinite fade would never reach its end, so it is refused before a layer is touched.
  if (!std::isfinite(fade)) {
    HostLog::LogWarning(std::string(what) + ": the fade time is not a finite number");
    return;
  }
  bool found = false;
  if (layer >= 0) {
    found = FadeOnLayer(static_cast<size_t>(layer), hash, fade, normalizedFade, normalizedTime);
  } else {
    for (size_t i = 0; i < layers_.size(); ++i)
      found = FadeOnLayer(i, hash, fade, normalizedFade, normalizedTime) || found;
  }
  if (!found)
    HostLog::LogWarning(std::string(what) + ": state " + std::to_string(hash) +
                        " could not be found");
}

void Animator::CrossFadeInFixedTime(int stateNameHash, float fadeSeconds, int layer,
                                    float normalizedTime) {
  CrossFadeOn(stateNameHash, fadeSeconds, false, layer, normalizedTime,
              "Animator.CrossFadeInFixedTime");
}

void Animator::CrossFade(int stateNameHash, float normalizedFade, int layer,
                         float normalizedTime) {
  CrossFadeOn(stateNameHash, normalizedFade, true, layer, normalizedTime, "Animator.CrossFade");
}

std::optional<AnimatorStateInfo> Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return std::nullopt;
  const auto& states = layers_[static_cast<size_t>(layer)].states;
  // A layer without states still has a record whose current index is 0, so this must be tested
  // before indexing.
  if (states.empty()) return std::nullopt;
  const LayerState& at = current_[static_cast<size_t>(layer)];
  const AnimatorState& s = states[static_cast<size_t>(at.current)];
  return AnimatorStateInfo{StringToHash(s.name), s.length, at.normalizedTime};
}

std::optional<AnimatorStateInfo> Animator::GetNextAnimatorStateInfo(int layer) const {
  // This also covers the range and empty-layer checks, since next is set only to an index that
  // FindState returned.
  if (!IsInTransition(layer)) return std::nullopt;
  const LayerState& at = current_[static_cast<size_t>(layer)];
  const AnimatorState& s = layers_[static_cast<size_t>(layer)].states[static_cast<size_t>(at.next)];
  return AnimatorStateInfo{StringToHash(s.name), s.length, at.nextTime};
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && current_[static_cast<size_t>(layer)].next >= 0;
}

void Animator::Advance(const AnimatorState& state, float dt, float* normalizedTime, bool* fresh) {
  // Returning early leaves the fresh flag set, so an event at the start time waits for the first
  // step that really moves the state.
  if (state.length <= 0 || dt == 0) return;
  const float from = *normalizedTime;
  *normalizedTime += dt / state.length;
  if (state.motion && !state.motion->events().empty()) {
    // State length and clip length may differ, so the window is rescaled to clip seconds: moving
    // from 0.9 to 1.15 in a 2 second clip gives 1.8 to 2.3. The times go in unwrapped, together
    // with the wrap mode.
    const double len = state.motion->length();
    CollectCrossedEvents(*state.motion, state.motion->wrapMode(), from * len,
                         static_cast<double>(*normalizedTime) * len, *fresh, &crossed_);
  }
  *fresh = false;
}

void Animator::Update() {
  const float dt = Time::deltaTime() * speed_;
  crossed_.clear();
  for (size_t i = 0; i < layers_.size(); ++i) {
    const auto& states = layers_[i].states;
    if (states.empty()) continue;
    LayerState& at = current_[i];
    // Both states of a fade advance before the fade is checked, so a next state that takes over
    // already includes this step's time.
    Advance(states[static_cast<size_t>(at.current)], dt, &at.normalizedTime, &at.fresh);
    if (at.next < 0) continue;
    Advance(states[static_cast<size_t>(at.next)], dt, &at.nextTime, &at.nextFresh);
    // The fade runs on the animator's clock; a small tolerance absorbs the rounding of summed
    // frame times.
    at.fadeElapsed += std::fabs(dt);
    // Elapsed time grows by the size of dt, so a fade also completes at negative speed, and stands
    // still at speed 0.
    if (at.fadeElapsed >= at.fadeSeconds - 1e-6f) {
      at.current = at.next;
      at.normalizedTime = at.nextTime;
      at.fresh = at.nextFresh;
      at.next = -1;
    }
  }
  Pose();
  if (crossed_.empty()) return;
  // Handlers may destroy the animator or its object, or play other states: the events were
  // copied and the object is checked again before each.
  std::vector<AnimationEvent> events;
  // Swapping moves the events into a local list, so a handler that reaches this animator again
  // cannot change the list being walked.
  events.swap(crossed_);
  const std::weak_ptr<Object> self = weak_from_this();
  for (const auto& e : events) {
    // The locked pointer keeps the animator in memory while one message is sent. If it or its
    // object is gone, the remaining events are dropped.
    auto alive = self.lock();
    if (!Alive(alive)) return;
    auto target = gameObject();
    if (!Alive(target)) return;
    target->SendMessage(e.functionName, e.stringParameter, e.messageOptions);
  }
}

namespace {

// Where normalised time `n` of a state poses its clip, in seconds.
float ClipTime(const AnimationClip& clip, float n) {
  const float len = clip.length();
  const WrapMode wrap = clip.wrapMode();
  // Floor also wraps negative times forwards: in a 2 second clip, 2.25 gives 0.5 seconds and -0.25
  // gives 1.5. Exactly 1 gives 0, the start.
  if (wrap == WrapMode::Loop) return (n - std::floor(n)) * len;
  if (wrap == WrapMode::PingPong) {
    // One there-and-back cycle is 2 long. For a 2 second clip, 1.25 is on the way back and gives
    // 0.75 x 2 = 1.5 seconds.
    const float p = n - 2.0f * std::floor(n / 2.0f);
    return (p > 1.0f ? 2.0f - p : p) * len;
  }
  return std::clamp(n, 0.0f, 1.0f) * len;
}

}  // namespace

void Animator::Pose() {
  SceneObject* object = sceneObject();
  if (!object) return;
  // One buffer serves all animators to avoid allocating each frame, which relies on the main
  // thread rule. Its raw clip pointers stay valid because the layers hold the clips.
  static std::vector<PoseSampler::Input> inputs;
  inputs.clear();
  for (size_t i = 0; i < layers_.size(); ++i) {
    const auto& states = layers_[i].states;
    if (states.empty()) continue;
    const LayerState& at = current_[i];
    const float weight = layers_[i].weight;
    // With a layer weight of 0.5 and 0.1 of 0.5 seconds elapsed, the share is 0.2: the current
    // state gets 0.4 and the next one 0.1.
    const float share = at.next >= 0 ? at.fadeElapsed / at.fadeSeconds : 0.0f;
    const AnimatorState& s = states[static_cast<size_t>(at.current)];
    if (s.motion)
      inputs.push_back({s.motion.get(), ClipTime(*s.motion, at.normalizedTime),
                        weight * (1.0f - share), static_cast<int>(i)});
    if (at.next < 0) continue;
    const AnimatorState& n = states[static_cast<size_t>(at.next)];
    if (n.motion)
      inputs.push_back(
          {n.motion.get(), ClipTime(*n.motion, at.nextTime), weight * share, static_cast<int>(i)});
  }
  if (!inputs.empty()) sampler_.Apply(*object->transform(), inputs);
}

bool Animator::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = TemplateAssets::ParseData(arg, "Animator");
  if (auto it = data.find("speed"); it != data.end() && it->is_number())
    SetSpeed(static_cast<float>(it->get<double>()));
  // Without a layers array the present layers stay; an empty array removes them.
  if (auto it = data.find("layers"); it != data.end() && it->is_array()) {
    std::vector<AnimatorLayer> layers;
    for (const auto& l : *it) {
      AnimatorLayer layer;
      if (l.is_object())
        if (auto w = l.find("weight"); w != l.end() && w->is_number()) {
          const float weight = w->get<float>();
          if (std::isfinite(weight)) layer.weight = std::clamp(weight, 0.0f, 1.0f);
        }
      auto states = l.is_object() ? l.find("states") : l.end();
      if (states != l.end() && states->is_array()) {
        for (const auto& s : *states) {
          // A skipped state takes no index, so the default is the first state that is kept.
          if (!s.is_object()) continue;
          auto name = s.find("name");
          auto length = s.find("length");
          if (name == s.end() || !name->is_string()) continue;
          double len = 0;
          if (length != s.end()) {
            // A length that is not a number becomes -1, so the range check below rejects the
            // state.
            len = length->is_number() ? length->get<double>() : -1;
            if (!std::isfinite(len) || len < 0 || len > 1e6) continue;
          }
          std::shared_ptr<AnimationClip> motion;
          if (auto clip = s.find("clip"); clip != s.end() && clip->is_string()) {
            motion = TemplateAssets::Resolve<AnimationClip>(clip->get<std::string>(), "clip");
            // An explicit length wins over the clip's, even 0. A state left at length 0 never
            // advances.
            if (motion && length == s.end()) len = motion->length();
          }
          layer.states.push_back(
              {name->get<std::string>(), static_cast<float>(len), std::move(motion)});
        }
      }
      // An entry that is no object is still added, as an empty layer, so that the layers after it
      // keep their numbers.
      layers.push_back(std::move(layer));
    }
    SetLayers(std::move(layers));
  }
  return true;
}

std::shared_ptr<Component> Animator::Clone() const {
  auto copy = std::make_shared<Animator>(*this);
  copy->plays_.clear();
  copy->crossed_.clear();
  // The copied sampler still holds the original's transforms; without the reset the copy would
  // pose the original object.
  copy->sampler_.Reset();
  return copy;
}

}  // namespace orv::host
