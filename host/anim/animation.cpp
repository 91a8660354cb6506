/*
 * Plays animation clips: it advances the time of each running state, blends weights, poses
 * transforms and sends the events crossed. State data lives in a process-wide pool that `StepAll`
 * walks in one pass, while `Animation` components own the states and switch them on and off. A
 * step has a fixed order: times, events and fades first, then poses, then queued clips, and event
 * handlers last, since only they may destroy or change components. The pose and queue lists hold
 * raw pointers, which a component removes when it is destroyed.
 */
#include "host/anim/animation.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// Every state's core, in one flat array; a slot of a state that is gone waits in `free` for the
// next state.
struct StatePool {
  // Indexed by a state's `slot_`. Growth may move the elements, so a reference from `core()` or
  // `cold()` must not be kept across the creation of another state.
  std::vector<internal::ClipStateCore> cores;
  std::vector<internal::ClipStateCold> colds;  // same slots
  std::vector<uint32_t> free;
};

StatePool& Pool() {
  // Allocated once and not deleted, so states destroyed during static destruction still find their
  // pool.
  static StatePool* pool = new StatePool();
  return *pool;
}

// Reuses the slot freed last, or else grows both vectors together so that one index serves both.
uint32_t TakeSlot() {
  StatePool& p = Pool();
  if (!p.free.empty()) {
    const uint32_t slot = p.free.back();
    p.free.pop_back();
    return slot;
  }
  p.cores.emplace_back();
  p.colds.emplace_back();
  return static_cast<uint32_t>(p.cores.size() - 1);
}

// An event crossed in this step, sent once every state has advanced.
struct Crossed {
  // Weak, because a handler sent earlier in the same step may destroy the component.
  std::weak_ptr<Object> owner;
  AnimationEvent event;
};

// Components whose states stepped with curves, posed once every state has advanced.
std::vector<Animation*>& PoseList() {
  static std::vector<Animation*>* list = new std::vector<Animation*>();
  return *list;
}

// Components with queued states, checked after each step.
std::vector<Animation*>& QueuedAnimations() {
  static std::vector<Animation*>* list = new std::vector<Animation*>();
  return *list;
}

// Where a pose at `time` lies within a clip of `len` seconds, 0-1, with the wrap mode applied.
double PoseFraction(double time, double len, WrapMode wrap) {
  if (len <= 0) return 0;
  const double n = time / len;
  switch (wrap) {
    case WrapMode::Loop:
      // Subtracting the floor also handles reverse play: in a 1 s clip, time 2.25 gives 0.25 and
      // time -0.25 gives 0.75. An exact end, 1.0, wraps to 0.
      return n - std::floor(n);
    case WrapMode::PingPong: {
      // Folds time into a period of two lengths and mirrors the second half: in a 1 s clip, time
      // 1.25 gives 0.75 and time 2.5 gives 0.5.
      const double p = n - 2.0 * std::floor(n / 2.0);
      return p > 1.0 ? 2.0 - p : p;
    }
    default:
      return std::clamp(n, 0.0, 1.0);
  }
}

}  // namespace

AnimationState::AnimationState(std::shared_ptr<AnimationClip> clip, std::string name)
    : clip_(std::move(clip)), name_(std::move(name)), slot_(TakeSlot()) {
  internal::ClipStateCore& c = core();
  // A reused slot must start from defaults, whatever state held it before.
  c = internal::ClipStateCore();
  cold() = internal::ClipStateCold();
  c.clip = clip_.get();
  c.wrap = clip_ ? clip_->wrapMode() : WrapMode::Default;
}

// Copies time, weight and flags into a slot of its own. The copy belongs to no component and does
// not step until one adopts it and makes it live.
AnimationState::AnimationState(const AnimationState& other)
    : clip_(other.clip_), name_(other.name_), slot_(TakeSlot()) {
  internal::ClipStateCore& c = core();
  c = other.core();
  c.live = false;
  cold() = other.cold();
  cold().owner = nullptr;
}

AnimationState::~AnimationState() {
  // Clears the raw clip pointer along with the rest, since `StepAll` still walks over free slots.
  Pool().cores[slot_] = internal::ClipStateCore();
  Pool().colds[slot_] = internal::ClipStateCold();
  Pool().free.push_back(slot_);
}

internal::ClipStateCore& AnimationState::core() const { return Pool().cores[slot_]; }

internal::ClipStateCold& AnimationState::cold() const { return Pool().colds[slot_]; }

float AnimationState::normalizedTime() const {
  const float len = length();
  return len > 0 ? time() / len : 0.0f;
}

void AnimationState::SetEnabled(bool e) {
  internal::ClipStateCore& c = core();
  // `fresh` marks the first step after a start, when events are gathered even if the time has not
  // moved. Enabling a state that already runs must not set it again.
  if (e && !c.enabled) c.fresh = true;
  c.enabled = e;
}

float AnimationState::PosePosition() const {
  return static_cast<float>(PoseFraction(time(), length(), wrapMode()));
}

// Each state is copied, not shared, so original and clone play independently. The queue and the
// live flag are not taken over; `OnEnable` makes the clone's states live.
Animation::Animation(const Animation& other)
    : Component(other),
      clip_(other.clip_),
      play_automatically_(other.play_automatically_),
      culling_(other.culling_),
      wrap_(other.wrap_),
      last_sample_(other.last_sample_) {
  for (const auto& s : other.states_) {
    auto copy = std::make_shared<AnimationState>(*s);
    copy->cold().owner = this;
    states_.push_back(std::move(copy));
  }
}

Animation::~Animation() {
  // These two conditions mirror membership in the global lists; a pointer left behind would be
  // used by the next step.
  if (!queue_.empty()) std::erase(QueuedAnimations(), this);
  if (pose_pending_) std::erase(PoseList(), this);
  // A state someone still holds outlives its component: it no longer steps or sends events.
  for (const auto& s : states_) {
    s->cold().owner = nullptr;
    s->core().live = false;
  }
}

// Reaches only the states present now; one added later starts with its clip's own wrap mode.
void Animation::SetWrapMode(WrapMode w) {
  wrap_ = w;
  for (const auto& s : states_) s->SetWrapMode(w);
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name) {
  if (!clip || name.empty()) {
    HostLog::LogError("Animation.AddClip: no clip or no name");
    return;
  }
  auto state = std::make_shared<AnimationState>(std::move(clip), name);
  state->cold().owner = this;
  state->core().live = live_;
  for (auto& s : states_) {
    if (s->name() == name) {
      // A replaced state may still be held elsewhere, so it is cut off from the component and
      // stops stepping. The new one takes its position in the list.
      s->cold().owner = nullptr;
      s->core().live = false;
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

bool Animation::Play() {
  if (!clip_) return false;
  std::shared_ptr<AnimationState> target;
  // No early exit: when several states use the default clip, the last one wins.
  for (const auto& s : states_)
    if (s->clip() == clip_) target = s;
  if (!target) {
    target = std::make_shared<AnimationState>(clip_, clip_->name());
    target->cold().owner = this;
    target->core().live = live_;
    states_.push_back(target);
  }
  // `Play` by name does not rewind, so the restart from the beginning happens here.
  target->SetTime(0);
  return Play(target->name());
}

// Stops and rewinds the other states, on the target's layer only for `StopSameLayer`. The target
// keeps its current time, cancels its fade and gets full weight at once.
bool Animation::Play(std::string_view name, PlayMode mode) {
  auto target = state(name);
  if (!target) return false;
  const int layer = target->layer();
  for (const auto& s : states_) {
    if (mode == PlayMode::StopSameLayer && s->layer() != layer) continue;
    internal::ClipStateCore& c = s->core();
    c.fading = false;
    if (s == target) continue;
    c.enabled = false;
    c.time = 0;
  }
  target->SetEnabled(true);
  target->cold().weight = 1;
  return true;
}

bool Animation::CrossFade(std::string_view name, float fade_length, PlayMode mode) {
  auto target = state(name);
  if (!target) return false;
  // Written as a negation so that NaN, like zero and negative lengths, plays without a fade.
  if (!(fade_length > 0)) return Play(name, mode);
  // A stopped target fades in from 0; one already running continues from its present weight, so
  // the blend does not jump.
  if (!target->enabled()) {
    target->SetEnabled(true);
    target->cold().weight = 0;
  }
  const int layer = target->layer();
  for (const auto& s : states_) {
    // The target was enabled above, so this loop covers it too: it heads for weight 1 while the
    // other running states in scope head for 0.
    if (!s->enabled()) continue;
    if (mode == PlayMode::StopSameLayer && s->layer() != layer) continue;
    s->core().fading = true;
    s->cold().fade_target = s == target ? 1.0f : 0.0f;
    s->cold().fade_left = fade_length;
  }
  return true;
}

bool Animation::PlayQueued(std::string_view name, QueueMode queue, PlayMode mode) {
  return Enqueue({std::string(name), queue, mode, 0});
}

bool Animation::CrossFadeQueued(std::string_view name, float fade_length, QueueMode queue,
                                PlayMode mode) {
  return Enqueue({std::string(name), queue, mode, fade_length > 0 ? fade_length : 0});
}

bool Animation::Enqueue(Queued q) {
  auto target = state(q.name);
  if (!target) return false;
  if (q.queue == QueueMode::PlayNow) {
    target->SetTime(0);
    return q.fade > 0 ? CrossFade(q.name, q.fade, q.mode) : Play(q.name, q.mode);
  }
  // Registered only when the queue goes from empty to filled, so a component is listed once
  // however many entries it has.
  if (queue_.empty()) QueuedAnimations().push_back(this);
  queue_.push_back(std::move(q));
  return true;
}

// Starts entries from the front until one has to wait. A clip just started makes the next entry on
// its layer wait, while an entry for an idle layer can start in the same pass unless its mode is
// `StopAll`. An entry whose name finds no state is dropped.
void Animation::RunQueue() {
  while (!queue_.empty()) {
    const Queued& q = queue_.front();
    auto target = state(q.name);
    if (target) {
      const int layer = target->layer();
      // Busy means enabled, so a looping state holds the queue until something stops it.
      const bool busy = std::any_of(states_.begin(), states_.end(), [&](const auto& s) {
        return s->enabled() && (q.mode == PlayMode::StopAll || s->layer() == layer);
      });
      if (busy) return;
      target->SetTime(0);
      if (q.fade > 0)
        CrossFade(q.name, q.fade, q.mode);
      else
        Play(q.name, q.mode);
    }
    // Erased only after the start, because `q` refers to this element.
    queue_.erase(queue_.begin());
  }
}

void Animation::Pose() {
  SceneObject* object = sceneObject();
  // Kept between calls to reuse its memory, hence the clear on each entry.
  static std::vector<PoseSampler::Input> inputs;
  inputs.clear();
  for (const auto& s : states_) {
    internal::ClipStateCold& f = s->cold();
    // A clip that ended in this step is already disabled but is posed once more, so that its last
    // frame is reached.
    if (!s->clip() || !(s->enabled() || f.ending)) continue;
    // Turns the wrapped fraction back into seconds: a looping 2 s clip at time 5 has fraction 0.5
    // and is posed at 1.0.
    const float at = f.ending ? f.end_time : s->PosePosition() * s->length();
    f.ending = false;
    inputs.push_back({s->clip().get(), at, f.weight, f.layer});
  }
  if (object && !inputs.empty()) sampler_.Apply(*object->transform(), inputs);
}

void Animation::Stop() {
  for (const auto& s : states_) Stop(s->name());
}

void Animation::Stop(std::string_view name) {
  if (auto s = state(name)) {
    internal::ClipStateCore& c = s->core();
    c.enabled = false;
    c.fading = false;
    // Rewound, so a later `Play` by name starts from the beginning.
    c.time = 0;
  }
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled(); });
}

bool Animation::IsPlaying(std::string_view name) const {
  auto s = state(name);
  return s && s->enabled();
}

// Records name, position and weight of the enabled states, then poses at once without advancing
// time.
void Animation::Sample() {
  last_sample_.clear();
  for (const auto& s : states_)
    if (s->enabled())
      last_sample_.push_back({s->clip(), s->name(), s->PosePosition(), s->weight()});
  Pose();
}

namespace {

std::vector<Crossed>& Pending() {
  static std::vector<Crossed>* pending = new std::vector<Crossed>();
  return *pending;
}

}  // namespace

struct AnimationStepAccess {
  static void PoseLater(Animation& a) {
    // Several states of one component may step with curves; one pose blends them all, so the
    // component is listed once.
    if (a.pose_pending_) return;
    a.pose_pending_ = true;
    ToPose().push_back(&a);
  }
  static void PoseAll() {
    // Nothing runs user code while poses are written: the list holds live components.
    auto& list = ToPose();
    for (Animation* a : list) {
      a->pose_pending_ = false;
      a->Pose();
    }
    list.clear();
  }
  static void RunQueues() {
    auto& queued = QueuedAnimations();
    if (queued.empty()) return;
    // Works on a copy and rebuilds the list, so that a component stays listed exactly while its
    // queue has entries.
    std::vector<Animation*> now(queued);
    queued.clear();
    for (Animation* a : now) {
      a->RunQueue();
      if (!a->queue_.empty()) queued.push_back(a);
    }
  }
  static std::vector<Animation*>& ToPose() { return PoseList(); }
};

namespace {

// What a step does beyond moving the time: the events crossed, the end of a clip that stops, a
// fade. Out of line, so that the common step stays a short loop.
[[gnu::noinline]] void FinishStep(internal::ClipStateCore& s, internal::ClipStateCold& f,
                                  float from, float dt) {
  const AnimationClip& clip = *s.clip;
  // Curves need an owner, whose transform receives the pose.
  const bool curves = !clip.curves().empty() && f.owner;
  if (curves) AnimationStepAccess::PoseLater(*f.owner);
  // A state held still, for example by speed 0, would otherwise send the events at its position on
  // each step.
  if (!clip.events().empty() && (s.time != from || s.fresh)) {
    static std::vector<AnimationEvent> crossed;
    crossed.clear();
    CollectCrossedEvents(clip, s.wrap, from, s.time, s.fresh, &crossed);
    for (auto& e : crossed) Pending().push_back({f.owner->weak_from_this(), std::move(e)});
  }
  s.fresh = false;
  // Only these two modes end by themselves, in either direction. A 1 s clip at 0.95 stepped by 0.1
  // reaches 1.05: it is posed at 1.0, disabled and rewound to 0.
  if ((s.wrap == WrapMode::Default || s.wrap == WrapMode::Once) &&
      (s.time >= clip.length() || s.time < 0)) {
    if (curves) {
      // The end position is saved because the time is reset below, before `Pose` runs.
      f.ending = true;
      f.end_time = s.time < 0 ? 0.0f : clip.length();
    }
    s.enabled = false;
    s.fading = false;
    s.time = 0;
    return;
  }
  if (s.fading) {
    // A small tolerance absorbs the rounding of summed frame times (three 0.1 s frames end a
    // 0.3 s fade).
    if (dt >= f.fade_left - 1e-6f) {
      f.weight = f.fade_target;
      s.fading = false;
      if (f.weight <= 0) {
        s.enabled = false;
        s.time = 0;
      }
    } else {
      // Taking the share dt / fade_left of the remaining distance gives a straight line: 0 to 1
      // over 0.3 s in 0.1 s steps goes 0.333, 0.667, 1.
      f.weight += (f.fade_target - f.weight) * (dt / f.fade_left);
      f.fade_left -= dt;
    }
  }
}

}  // namespace

// Advances every enabled state of every live component by `dt` seconds times its speed, then
// poses, starts queued clips and sends events. A clip started from the queue first moves in the
// next step.
void Animation::StepAll(float dt) {
  StatePool& pool = Pool();
  const size_t n = pool.cores.size();
  for (size_t i = 0; i < n; ++i) {
    internal::ClipStateCore& s = pool.cores[i];
    // `live` is set only while a component owns the state, which is why `FinishStep` may use the
    // owner for events.
    if (!(s.enabled & s.live)) continue;
    const float from = s.time;
    s.time += s.speed * dt;
    // A looping or held state of a clip without events or curves only moves its time.
    if (s.fresh | s.fading | (s.wrap == WrapMode::Default) | (s.wrap == WrapMode::Once) ||
        s.clip->hasEventsOrCurves())
      FinishStep(s, pool.colds[i], from, dt);
  }
  AnimationStepAccess::PoseAll();
  AnimationStepAccess::RunQueues();
  auto& pending = Pending();
  if (pending.empty()) return;
  // Handlers may destroy components and objects, and play or add clips: the events were copied
  // and their receivers are looked up again for each.
  std::vector<Crossed> events;
  // Empties the shared list before any handler runs, so each event is sent once.
  events.swap(pending);
  for (const auto& e : events) {
    auto owner = std::static_pointer_cast<Animation>(e.owner.lock());
    if (!Alive(owner)) continue;
    auto target = owner->gameObject();
    if (Alive(target))
      target->SendMessage(e.event.functionName, e.event.stringParameter, e.event.messageOptions);
  }
}

void Animation::OnEnable() {
  SetLive(true);
  if (play_automatically_ && clip_) Play();
}

// States keep their time and enabled flag, so they resume where they stopped, unless `OnEnable`
// restarts the default clip.
void Animation::OnDisable() { SetLive(false); }

void Animation::SetLive(bool live) {
  live_ = live;
  for (const auto& s : states_) s->core().live = live;
}

bool Animation::OnMessage(std::string_view method, const std::string& arg) {
  // Any other message is reported as not handled. Keys that are absent or of the wrong type leave
  // the present setting as it is.
  if (method != "OnDeserialize") return false;
  const nlohmann::json j = TemplateAssets::ParseData(arg, "Animation");
  if (auto it = j.find("clips"); it != j.end() && it->is_array()) {
    for (const auto& name : *it) {
      if (!name.is_string()) continue;
      if (auto clip = TemplateAssets::Resolve<AnimationClip>(name.get<std::string>(), "clip"))
        AddClip(clip, clip->name());
    }
  }
  if (auto it = j.find("clip"); it != j.end() && it->is_string()) {
    if (auto clip = TemplateAssets::Resolve<AnimationClip>(it->get<std::string>(), "clip"))
      clip_ = clip;
  }
  if (auto it = j.find("playAutomatically"); it != j.end() && it->is_boolean())
    play_automatically_ = it->get<bool>();
  if (auto it = j.find("cullingType"); it != j.end() && it->is_number_integer()) {
    const int c = it->get<int>();
    // Checked before the cast, so a number outside 0 to 3 keeps the current culling type.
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
