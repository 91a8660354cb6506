#pragma once
// The tweening library's tween: one timeline (delay, loops of `Duration` seconds, easing, time
// scale, direction) with its settings, its nine callbacks and its controls. Tweeners animate a
// value through a getter and a setter; sequences (sequence.h) run other tweens on one timeline.
//
// Ownership: a `TweenManager` holds every playing top-level tween until it is killed; callers and
// Lua hold further `std::shared_ptr` handles. A killed tween stays allocated, answers
// `IsActive()` false and ignores every control (with a warning through the log hook). Killing
// drops the getter, setter and callbacks at once, so anything they captured (Lua function
// references) is released with the tween. Targets and object ids are held weakly: a tween whose
// target has gone is killed quietly (no callbacks) by the manager's next update.
//
// Main thread only. A callback that throws is caught and reported through the log hook.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "host/tween/ease.h"

namespace orv::host::tween {

enum class LoopType : int { Restart = 0, Yoyo = 1, Incremental = 2 };
enum class RotateMode : int { Fast = 0, FastBeyond360 = 1, WorldAxisAdd = 2, LocalAxisAdd = 3 };
// Axis flags, combined with `|`.
enum AxisConstraint : int { kAxisNone = 0, kAxisX = 2, kAxisY = 4, kAxisZ = 8, kAxisW = 16 };
enum class PathType : int { Linear = 0, CatmullRom = 1 };
enum class PathMode : int { Ignore = 0, Full3D = 1, TopDown2D = 2, Sidescroller2D = 3 };

// What the library reports; the embedding program routes it to its logger (`SetLogHook`).
enum class LogEvent { InvalidTween, NestedTween, NullTween, NonPathTween, CallbackError };
using LogHook = std::function<void(LogEvent, std::string_view detail)>;
// Without a hook the library writes to standard error.
void SetLogHook(LogHook hook);
void Report(LogEvent event, std::string_view detail = {});

// The identity of an object a tween animates or is named by, held weakly. `dead` (optional) tells
// an object that was destroyed but is still allocated (the host scene's objects) from a live one.
class ObjectRef {
 public:
  using DeadTest = bool (*)(const void* key);
  ObjectRef() = default;
  template <typename T>
  explicit ObjectRef(const std::shared_ptr<T>& object, DeadTest dead = nullptr)
      : key_(object.get()), owner_(std::shared_ptr<const void>(object)), dead_(dead) {}

  const void* key() const { return key_; }
  bool IsNull() const { return key_ == nullptr; }
  // The object while it is allocated (the identity's owner), else null.
  std::shared_ptr<const void> Lock() const { return owner_.lock(); }
  DeadTest deadTest() const { return dead_; }
  bool Alive() const { return key_ && !owner_.expired() && !(dead_ && dead_(key_)); }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.key_ == b.key_; }

 private:
  const void* key_ = nullptr;
  std::weak_ptr<const void> owner_;
  DeadTest dead_ = nullptr;
};

// A tween's id: none, an integer, a text or an object. Ids match only within one kind.
class TweenId {
 public:
  TweenId() = default;
  TweenId(int id) : value_(id) {}                       // NOLINT: ids convert implicitly
  TweenId(std::string id) : value_(std::move(id)) {}    // NOLINT
  TweenId(const char* id) : value_(std::string(id)) {}  // NOLINT
  TweenId(ObjectRef id) : value_(std::move(id)) {}      // NOLINT

  bool IsNone() const { return value_.index() == 0; }
  const int* AsInt() const { return std::get_if<int>(&value_); }
  const std::string* AsString() const { return std::get_if<std::string>(&value_); }
  const ObjectRef* AsObject() const { return std::get_if<ObjectRef>(&value_); }
  friend bool operator==(const TweenId& a, const TweenId& b) = default;

 private:
  std::variant<std::monostate, int, std::string, ObjectRef> value_;
};

using Callback = std::function<void()>;
using IntCallback = std::function<void(int)>;

// Handles are shared: a tween hands out its own (callbacks and bindings push it to Lua).
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;
  virtual ~Tween() = default;

  // Settings. Each returns the tween for chaining.
  Tween& SetAutoKill(bool auto_kill);
  Tween& SetId(TweenId id);
  Tween& SetTarget(ObjectRef target);
  // loops: -1 for ever; 0 and other negatives count as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0);
  Tween& SetDelay(float seconds);
  Tween& SetTimeScale(float scale);

  // Callbacks; each replaces the earlier one of its kind. Order within one update: start, play
  // (first update after the delay), update, step complete (once per finished loop), complete,
  // kill (auto-kill). Pause, play and rewind also fire from the controls.
  Tween& OnStart(Callback cb);
  Tween& OnPlay(Callback cb);
  Tween& OnPause(Callback cb);
  Tween& OnRewind(Callback cb);
  Tween& OnStepComplete(Callback cb);
  Tween& OnUpdate(Callback cb);
  Tween& OnComplete(Callback cb);
  Tween& OnKill(Callback cb);
  Tween& OnWaypointChange(IntCallback cb);

  // Controls; each answers whether it changed the tween (the managers count these).
  bool Play();
  bool Pause();
  bool TogglePause();
  bool PlayForward();
  bool PlayBackwards();
  bool Flip();
  // Back to the start, paused; with include_delay the delay runs again on the next play.
  bool Rewind(bool include_delay = true);
  // change_delay_to < 0 keeps the delay.
  bool Restart(bool include_delay = true, float change_delay_to = -1);
  // To the end (never for endless loops); with_callbacks fires update/step/complete on the way.
  bool Complete(bool with_callbacks = false);
  // To `to` seconds of the whole timeline (loops included), the delay counted as elapsed.
  bool Goto(float to, bool and_play = false);
  // Kills (firing the kill callback), completing first when `complete`.
  bool Kill(bool complete = false);
  // Back to the defaults: no id, target or callbacks, one loop, default ease, no delay.
  void Reset();

  bool IsActive() const { return Flag(kActive); }
  bool IsPlaying() const { return Flag(kPlaying); }
  bool IsComplete() const { return Flag(kComplete); }
  bool IsBackwards() const { return Flag(kBackwards); }
  bool IsNested() const { return Flag(kNested); }
  bool IsSequence() const { return Flag(kSequence); }
  int CompletedLoops() const { return completed_loops_; }
  int Loops() const { return loops_; }
  LoopType GetLoopType() const { return loop_type_; }
  Ease GetEase() const { return ease_; }
  float Overshoot() const { return overshoot_; }
  float Period() const { return period_; }
  bool AutoKill() const { return Flag(kAutoKill); }
  float Delay() const { return delay_; }
  float ElapsedDelay() const { return elapsed_delay_; }
  float TimeScale() const { return time_scale_; }
  const TweenId& Id() const;
  const ObjectRef& Target() const;
  // One loop, or every loop (infinite for endless loops).
  float Duration(bool include_loops = true) const;
  float Elapsed(bool include_loops = true) const;

  // Advances by `dt` seconds (the manager's scaled frame time); nested tweens are driven by
  // their sequence instead. The common frame (playing forward inside the loop of the last
  // update, past the delay) is handled inline; everything else goes through AdvanceSlow.
  void Advance(float dt) {
    if ((flags_ & kStepMask) == kStepReady) {
      const float full = full_ + dt * time_scale_;
      if (StaysInLoop(full)) {
        StepInLoop(full);
        return;
      }
    }
    AdvanceSlow(dt);
  }
  // Kills without callbacks (a target that has gone).
  void KillQuietly();
  // True when the target was set and has gone.
  bool TargetGone() const { return Flag(kHasTarget) && !callbacks_->target.Alive(); }

 protected:
  explicit Tween(float duration, bool is_sequence = false);

  // Reads the start values; false ends the tween quietly (the animated object has gone).
  virtual bool Startup() = 0;
  // Shows the value at `position` seconds into loop `loop_index` (yoyo mirroring already done).
  virtual void ApplyAt(float position, int loop_index, bool fire_callbacks) = 0;
  // Drops what the tween captured (getter, setter, nested tweens).
  virtual void ReleaseResources() {}

  float EasedFraction(float position) const {
    if (duration_ <= 0) return 1;
    float t = position / duration_;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return ease_ == Ease::Linear ? t : EaseEvaluate(ease_, t, overshoot_, period_);
  }
  void Fire(const Callback& cb);
  void FireWaypoint(int index);
  void SetDuration(float duration) { duration_ = duration; }
  // ValueTweener<float> says what it is: the manager then shows it by a direct call.
  void MarkFloatValue() { SetFlag(kFloatValue, true); }
  bool CheckControllable() const;
  // Drives the timeline to `full` seconds (loops included, delay excluded).
  void GotoFull(float full, bool fire_callbacks);

  friend class Sequence;
  friend class TweenManager;

 private:
  // Callbacks, id and target live apart (most tweens set few of them): a small tween keeps the
  // per-frame walk over thousands of them in few cache lines.
  struct Callbacks {
    Callback on_start, on_play, on_pause, on_rewind, on_step_complete, on_update, on_complete,
        on_kill;
    IntCallback on_waypoint_change;
    TweenId id;
    ObjectRef target;
  };
  // While a callback, getter or setter runs, releasing them is put off: the running function
  // object must not be destroyed under its own feet (a callback that kills its own tween).
  struct Busy {
    explicit Busy(Tween& t) : tween(t) { ++tween.busy_; }
    ~Busy() {
      if (--tween.busy_ == 0 && tween.Flag(kReleasePending)) tween.ReleaseAll();
    }
    Tween& tween;
  };
  void AdvanceSlow(float dt);
  // True when moving to `full` keeps the tween inside the loop of the last update, past its
  // delay: the frame needs no start, loop or completion handling.
  bool StaysInLoop(float full) const {
    return elapsed_delay_ >= delay_ && full >= loop_start_ && full < loop_start_ + duration_ &&
           (loops_ == -1 || completed_loops_ < loops_);
  }
  // Moves to `full`, inside the loop of the last update, and shows it through
  // `apply(position, loop_index)` (ApplyAt, or a tweener's own body of it called directly).
  template <typename Apply>
  void StepInLoopWith(float full, Apply&& apply) {
    full_ = full;
    const bool back = GetLoopType() == LoopType::Yoyo && (completed_loops_ & 1) != 0;
    const float pos = full - loop_start_;
    Busy busy(*this);
    try {
      apply(back ? duration_ - pos : pos, completed_loops_);
    } catch (...) {
      GotoFull(full, true);  // the slow path reports and ends it
      return;
    }
    if (callbacks_ && Flag(kActive)) FireUpdate();
  }
  void StepInLoop(float full);
  void FireUpdate();
  void KillNow(bool fire);
  Tween& SetCallback(Callback Callbacks::*which, Callback cb);
  void ReleaseAll();

  // Hot fields first: one update reads these and little else.
  float duration_;
  float full_ = 0;
  float loop_start_ = 0;  // where the loop of completed_loops_ begins on the timeline
  float delay_ = 0;
  float elapsed_delay_ = 0;
  float time_scale_ = 1;
  float overshoot_ = kDefaultOvershoot;
  float period_ = 0;
  int loops_ = 1;
  int completed_loops_ = 0;
  int16_t busy_ = 0;
  Ease ease_ : 8 = kDefaultEase;
  LoopType loop_type_ : 8 = LoopType::Restart;
  // One word of flags: the per-frame test of the common case reads them together.
  enum : uint16_t {
    kSequence = 1 << 0,
    kActive = 1 << 1,
    kNested = 1 << 2,
    kPlaying = 1 << 3,
    kBackwards = 1 << 4,
    kComplete = 1 << 5,
    kStarted = 1 << 6,
    kPlayedOnce = 1 << 7,
    kAutoKill = 1 << 8,
    kReleasePending = 1 << 9,
    kHasTarget = 1 << 10,
    kFloatValue = 1 << 11,  // a ValueTweener<float>: the manager shows it without ApplyAt
  };
  // Advance's common case: live, playing forward, past its first update, not in a sequence.
  static constexpr uint16_t kStepMask =
      kActive | kNested | kPlaying | kBackwards | kPlayedOnce | kSequence;
  static constexpr uint16_t kStepReady = kActive | kPlaying | kPlayedOnce;
  uint16_t flags_ = kActive | kPlaying | kAutoKill;
  bool Flag(uint16_t f) const { return (flags_ & f) != 0; }
  void SetFlag(uint16_t f, bool on) {
    flags_ = static_cast<uint16_t>(on ? (flags_ | f) : (flags_ & ~f));
  }
  std::unique_ptr<Callbacks> callbacks_;

  Callbacks& Cbs();
  void Fire(Callback Callbacks::*which);
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace orv::host::tween
