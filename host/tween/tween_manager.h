#pragma once
// The tweening library's manager: it holds every top-level tween that is alive, advances them in
// `Update(dt)` (the host frame loop calls it once per frame), and controls them by id, all at once
// or by target, each control answering how many tweens it changed.
//
// A tween created while an update runs (from a callback) waits for the next update. Killed and
// nested tweens are dropped after the update pass, never during it. `Default()` is the manager of
// the process, which the engine and the host frame loop use; tests make their own.
// Main thread only.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "host/tween/offset_tweener.h"
#include "host/tween/sequence.h"
#include "host/tween/tween.h"
#include "host/tween/value_tweener.h"

namespace orv::host::tween {

// Which tweens a control touches.
class Selector {
 public:
  static Selector All() { return Selector(); }
  static Selector ById(TweenId id) {
    Selector s;
    s.kind_ = Kind::kId;
    s.id_ = std::move(id);
    return s;
  }
  static Selector ByTarget(const void* target) {
    Selector s;
    s.kind_ = Kind::kTarget;
    s.target_ = target;
    return s;
  }
  bool Matches(const Tween& t) const;

 private:
  enum class Kind { kAll, kId, kTarget };
  Kind kind_ = Kind::kAll;
  TweenId id_;
  const void* target_ = nullptr;
};

class TweenManager {
 public:
  explicit TweenManager(uint32_t seed = 0x7EE1u);
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;
  ~TweenManager();

  static TweenManager& Default();

  // Advances every playing tween by dt seconds times the global time scale.
  void Update(float dt);
  void SetTimeScale(float scale) { time_scale_ = scale; }
  float TimeScale() const { return time_scale_; }

  // Registers a tween made elsewhere (the factories below call it).
  // Adding to the default manager makes sure the host frame loop advances it (TweenRunner).
  template <typename T>
  std::shared_ptr<T> Add(std::shared_ptr<T> tween) {
    if (is_default_) EnsureRunner();
    (updating_ ? pending_ : tweens_).push_back(tween);
    return tween;
  }

  template <typename T>
  std::shared_ptr<ValueTweener<T>> To(typename ValueTweener<T>::Getter getter,
                                      typename ValueTweener<T>::Setter setter, T end,
                                      float duration) {
    return Add(std::make_shared<ValueTweener<T>>(std::move(getter), std::move(setter),
                                                 std::move(end), duration));
  }
  std::shared_ptr<OffsetTweener> Shake(OffsetTweener::Getter getter, OffsetTweener::Setter setter,
                                       float duration, const ShakeOptions& options);
  std::shared_ptr<OffsetTweener> Punch(OffsetTweener::Getter getter, OffsetTweener::Setter setter,
                                       Vector3 punch, float duration, int vibrato = 10,
                                       float elasticity = 1);
  SequencePtr NewSequence();

  // Controls; each returns the number of tweens it changed.
  int Play(const Selector& s);
  int Pause(const Selector& s);
  int TogglePause(const Selector& s);
  int PlayForward(const Selector& s);
  int PlayBackwards(const Selector& s);
  int Flip(const Selector& s);
  int Rewind(const Selector& s, bool include_delay = true);
  int Restart(const Selector& s, bool include_delay = true);
  int Complete(const Selector& s, bool with_callbacks = false);
  int Goto(const Selector& s, float to, bool and_play = false);
  int Kill(const Selector& s, bool complete = false);

  // Live top-level tweens (pending ones included).
  int Count() const;
  // Tweens with that selector that are playing.
  int PlayingCount(const Selector& s) const;
  // Forgets every tween, killing them quietly (no callbacks).
  void Clear();

  uint32_t NextSeed() { return rng_(); }

 private:
  template <typename Op>
  int Each(const Selector& s, Op op);
  void Compact();
  static void EnsureRunner();

  std::vector<TweenPtr> tweens_;
  std::vector<TweenPtr> pending_;
  std::mt19937 rng_;
  float time_scale_ = 1;
  bool updating_ = false;
  bool is_default_ = false;
};

}  // namespace orv::host::tween
