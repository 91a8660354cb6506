/*
 * Advances the top-level tweens frame by frame and controls them in bulk through selectors. Update
 * walks tweens_ by index and moves each live tween either by a direct float step or through
 * Advance. While it runs, updating_ sends new tweens to pending_ and keeps the controls from
 * compacting, so no element shifts under the index; Compact then merges the two lists. The
 * controls all go through Each, which collects the matching tweens first and then applies one
 * operation to them.
 */
#include "host/tween/tween_manager.h"

#include <algorithm>

#include "host/tween/tween_runner.h"

namespace orv::host::tween {

// An empty id or a null target selects nothing, rather than all the tweens that have no id or no
// target.
bool Selector::Matches(const Tween& t) const {
  switch (kind_) {
    case Kind::kAll:
      return true;
    case Kind::kId:
      return !id_.IsNone() && t.Id() == id_;
    case Kind::kTarget:
      return target_ != nullptr && t.Target().key() == target_;
  }
  return false;
}

TweenManager::TweenManager(uint32_t seed) : rng_(seed) {}

TweenManager::~TweenManager() { Clear(); }

TweenManager& TweenManager::Default() {
  static TweenManager manager;
  // A function-local static, so the flag is set once, on the first call. Add tests it, so only
  // this manager starts the runner; one constructed directly leaves the runner alone.
  static const bool marked = (manager.is_default_ = true);
  (void)marked;
  return manager;
}

void TweenManager::EnsureRunner() { TweenRunner::EnsureRunning(); }

void TweenManager::Update(float dt) {
  updating_ = true;
  const float scaled = dt * time_scale_;
  // Index loop: tweens created meanwhile go to pending_, so tweens_ does not grow under us (and a
  // callback that clears the manager ends the loop).
  constexpr uint16_t kLive = Tween::kActive | Tween::kNested;
  // A float tweener on its common frame, with no target to check: shown by a direct call.
  constexpr uint16_t kFloatMask = Tween::kStepMask | Tween::kHasTarget | Tween::kFloatValue;
  // The mask includes kHasTarget but this value does not, so a tween with a target fails the
  // comparison and goes the longer way, where TargetGone is checked.
  constexpr uint16_t kFloatReady = Tween::kStepReady | Tween::kFloatValue;
  // Set when a tween leaves its step killed or nested. If it stays false and nothing is pending,
  // the frame skips Compact's scan.
  bool dropped = false;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    // The tweens are scattered on the heap: ask for the next ones early.
    if (i + 4 < tweens_.size()) __builtin_prefetch(tweens_[i + 4].get());
    Tween& t = *tweens_[i];
    const uint16_t flags = t.flags_;
    // Both scales multiply: with dt 0.02, a manager scale of 0.5 and a tween scale of 2, the tween
    // moves on by 0.02 * 0.5 * 2 = 0.02.
    const float full = t.full_ + scaled * t.time_scale_;
    if ((flags & kFloatMask) == kFloatReady && t.StaysInLoop(full)) {
      auto& ft = static_cast<FloatTweener&>(t);
      t.StepInLoopWith(full, [&ft](float pos, int loop) { ft.ApplyAt(pos, loop, true); });
    } else if ((flags & kLive) == Tween::kActive) {
      if (t.TargetGone()) {
        t.KillQuietly();
      } else {
        t.Advance(scaled);
      }
    }
    dropped |= (t.flags_ & kLive) != Tween::kActive;
  }
  updating_ = false;
  if (dropped || !pending_.empty()) Compact();
}

// Pending tweens are filtered too, since one may have been killed or put in a sequence before it
// reached the main list. Must not run inside Update's loop, because erasing shifts the elements.
void TweenManager::Compact() {
  std::erase_if(tweens_, [](const TweenPtr& t) { return !t->IsActive() || t->IsNested(); });
  for (TweenPtr& t : pending_) {
    if (t->IsActive() && !t->IsNested()) tweens_.push_back(std::move(t));
  }
  pending_.clear();
}

std::shared_ptr<OffsetTweener> TweenManager::Shake(OffsetTweener::Getter getter,
                                                   OffsetTweener::Setter setter, float duration,
                                                   const ShakeOptions& options) {
  // Each shake draws a new seed from the manager's generator, so managers built with the same seed
  // give the same series of seeds.
  return Add(
      OffsetTweener::Shake(std::move(getter), std::move(setter), duration, options, NextSeed()));
}

std::shared_ptr<OffsetTweener> TweenManager::Punch(OffsetTweener::Getter getter,
                                                   OffsetTweener::Setter setter, Vector3 punch,
                                                   float duration, int vibrato, float elasticity) {
  return Add(OffsetTweener::Punch(std::move(getter), std::move(setter), punch, duration, vibrato,
                                  elasticity));
}

SequencePtr TweenManager::NewSequence() { return Add(std::make_shared<Sequence>()); }

// The operation returns whether it changed the tween, and the sum of those is the result. IsActive
// is tested again just before each call because an earlier tween's callback may have killed a
// later one in the snapshot.
template <typename Op>
int TweenManager::Each(const Selector& s, Op op) {
  // A snapshot: the controls fire callbacks, which may create or kill tweens.
  std::vector<TweenPtr> snapshot;
  snapshot.reserve(tweens_.size() + pending_.size());
  for (const TweenPtr& t : tweens_) {
    if (t->IsActive() && !t->IsNested() && s.Matches(*t)) snapshot.push_back(t);
  }
  for (const TweenPtr& t : pending_) {
    if (t->IsActive() && !t->IsNested() && s.Matches(*t)) snapshot.push_back(t);
  }
  int n = 0;
  for (const TweenPtr& t : snapshot) {
    if (t->IsActive() && op(*t)) ++n;
  }
  if (!updating_) Compact();
  return n;
}

int TweenManager::Play(const Selector& s) {
  return Each(s, [](Tween& t) { return t.Play(); });
}
int TweenManager::Pause(const Selector& s) {
  return Each(s, [](Tween& t) { return t.Pause(); });
}
int TweenManager::TogglePause(const Selector& s) {
  return Each(s, [](Tween& t) { return t.TogglePause(); });
}
int TweenManager::PlayForward(const Selector& s) {
  return Each(s, [](Tween& t) { return t.PlayForward(); });
}
int TweenManager::PlayBackwards(const Selector& s) {
  return Each(s, [](Tween& t) { return t.PlayBackwards(); });
}
int TweenManager::Flip(const Selector& s) {
  return Each(s, [](Tween& t) { return t.Flip(); });
}
int TweenManager::Rewind(const Selector& s, bool include_delay) {
  return Each(s, [=](Tween& t) { return t.Rewind(include_delay); });
}
int TweenManager::Restart(const Selector& s, bool include_delay) {
  return Each(s, [=](Tween& t) { return t.Restart(include_delay); });
}
int TweenManager::Complete(const Selector& s, bool with_callbacks) {
  return Each(s, [=](Tween& t) { return t.Complete(with_callbacks); });
}
int TweenManager::Goto(const Selector& s, float to, bool and_play) {
  return Each(s, [=](Tween& t) { return t.Goto(to, and_play); });
}
int TweenManager::Kill(const Selector& s, bool complete) {
  return Each(s, [=](Tween& t) { return t.Kill(complete); });
}

int TweenManager::Count() const {
  // Killed and nested tweens can stay in the lists until the next Compact, so the list sizes alone
  // would count too many.
  auto live = [](const TweenPtr& t) { return t->IsActive() && !t->IsNested(); };
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), live) +
                          std::count_if(pending_.begin(), pending_.end(), live));
}

int TweenManager::PlayingCount(const Selector& s) const {
  int n = 0;
  for (const auto* list : {&tweens_, &pending_}) {
    for (const TweenPtr& t : *list) {
      if (t->IsActive() && !t->IsNested() && t->IsPlaying() && s.Matches(*t)) ++n;
    }
  }
  return n;
}

void TweenManager::Clear() {
  // Both lists are emptied before the first kill, so the manager already holds no tweens while
  // KillQuietly runs.
  std::vector<TweenPtr> all;
  all.swap(tweens_);
  all.insert(all.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (TweenPtr& t : all) t->KillQuietly();
}

}  // namespace orv::host::tween
