/*
 * Runs a tween's timeline: it turns elapsed time into a loop index and a position in that loop,
 * has the derived class show the value there, and fires callbacks for what was crossed. Frame
 * updates come through AdvanceSlow, which uses up the delay first, while the controls jump
 * straight to a time; both meet in GotoFull, where startup, loop counting, completion and
 * auto-kill are decided. Controls first pass a check that refuses killed or nested tweens. User
 * callbacks may kill the tween they run in, so the active flag is tested again after them and
 * releasing captured functions waits until nothing is running.
 */
#include "host/tween/tween.h"

#include <cmath>
#include <exception>
#include <iostream>
#include <limits>

namespace orv::host::tween {
namespace {

// A function-local static is built on first use, so a hook can be set or read even during static
// initialization of other files.
LogHook& Hook() {
  static LogHook hook;
  return hook;
}

const char* EventText(LogEvent event) {
  switch (event) {
    case LogEvent::InvalidTween:
      return "This Tween has been killed and is now invalid";
    case LogEvent::NestedTween:
      return "This Tween was added to a Sequence and can't be controlled directly";
    case LogEvent::NullTween:
      return "Null Tween";
    case LogEvent::NonPathTween:
      return "This Tween is not a path tween";
    case LogEvent::CallbackError:
      return "tween callback failed";
  }
  return "";
}

}  // namespace

// Passing an empty hook brings back the output to standard error.
void SetLogHook(LogHook hook) { Hook() = std::move(hook); }

void Report(LogEvent event, std::string_view detail) {
  if (Hook()) {
    Hook()(event, detail);
    return;
  }
  std::cerr << "[tween] " << EventText(event);
  if (!detail.empty()) std::cerr << ": " << detail;
  std::cerr << '\n';
}

// A negative duration becomes 0, and a zero-length tween shows its end value on its first update.
Tween::Tween(float duration, bool is_sequence) : duration_(duration < 0 ? 0 : duration) {
  SetFlag(kSequence, is_sequence);
}

Tween& Tween::SetAutoKill(bool auto_kill) {
  SetFlag(kAutoKill, auto_kill);
  return *this;
}
Tween& Tween::SetId(TweenId id) {
  Cbs().id = std::move(id);
  return *this;
}
Tween& Tween::SetTarget(ObjectRef target) {
  // The flag mirrors whether a target is set, so TargetGone can skip the callbacks block when
  // there is none. A null target clears it again.
  SetFlag(kHasTarget, !target.IsNull());
  Cbs().target = std::move(target);
  return *this;
}
// Returns a reference, so a tween that never allocated its callbacks block needs a static empty id
// to refer to.
const TweenId& Tween::Id() const {
  static const TweenId kNone;
  return callbacks_ ? callbacks_->id : kNone;
}
const ObjectRef& Tween::Target() const {
  static const ObjectRef kNone;
  return callbacks_ ? callbacks_->target : kNone;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (Flag(kStarted) && full_ > 0) return *this;  // the timeline is under way: its shape stays
  loops_ = loops == -1 ? -1 : (loops < 1 ? 1 : loops);
  loop_type_ = type;
  return *this;
}
Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
  ease_ = ease == Ease::Unset ? kDefaultEase : ease;
  overshoot_ = overshoot;
  period_ = period;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  delay_ = seconds < 0 ? 0 : seconds;
  return *this;
}
Tween& Tween::SetTimeScale(float scale) {
  time_scale_ = scale;
  return *this;
}

// The block is allocated on the first setting that needs it; tweens without id, target or
// callbacks never pay for it.
Tween::Callbacks& Tween::Cbs() {
  if (!callbacks_) callbacks_ = std::make_unique<Callbacks>();
  return *callbacks_;
}

// A tween killed inside its own callback still accepts the store while busy_ is above zero,
// because the pending release empties the block afterwards.
Tween& Tween::SetCallback(Callback Callbacks::*which, Callback cb) {
  // A dead tween keeps nothing: what the callback captured is released at once.
  if (Flag(kActive) || busy_ > 0) Cbs().*which = std::move(cb);
  return *this;
}

Tween& Tween::OnStart(Callback cb) { return SetCallback(&Callbacks::on_start, std::move(cb)); }
Tween& Tween::OnPlay(Callback cb) { return SetCallback(&Callbacks::on_play, std::move(cb)); }
Tween& Tween::OnPause(Callback cb) { return SetCallback(&Callbacks::on_pause, std::move(cb)); }
Tween& Tween::OnRewind(Callback cb) { return SetCallback(&Callbacks::on_rewind, std::move(cb)); }
Tween& Tween::OnStepComplete(Callback cb) {
  return SetCallback(&Callbacks::on_step_complete, std::move(cb));
}
Tween& Tween::OnUpdate(Callback cb) { return SetCallback(&Callbacks::on_update, std::move(cb)); }
Tween& Tween::OnComplete(Callback cb) {
  return SetCallback(&Callbacks::on_complete, std::move(cb));
}
Tween& Tween::OnKill(Callback cb) { return SetCallback(&Callbacks::on_kill, std::move(cb)); }
Tween& Tween::OnWaypointChange(IntCallback cb) {
  if (Flag(kActive) || busy_ > 0) Cbs().on_waypoint_change = std::move(cb);
  return *this;
}

float Tween::Duration(bool include_loops) const {
  if (!include_loops) return duration_;
  if (loops_ == -1) return std::numeric_limits<float>::infinity();
  return duration_ * static_cast<float>(loops_);
}

// A complete tween has completed_loops_ equal to loops_, so the subtraction would give 0: with 3
// loops of 2 s, 6 - 2 * 3. The complete case therefore answers the full loop length.
float Tween::Elapsed(bool include_loops) const {
  if (include_loops) return full_;
  if (Flag(kComplete)) return duration_;
  return duration_ > 0 ? full_ - duration_ * static_cast<float>(completed_loops_) : 0;
}

// Does nothing on a killed tween, which is why KillNow fires the kill callback before clearing the
// active flag. Exceptions stop here and are reported, so a failing callback does not end the
// tween.
void Tween::Fire(const Callback& cb) {
  if (!cb || !Flag(kActive)) return;
  Busy busy(*this);
  try {
    cb();
  } catch (const std::exception& e) {
    Report(LogEvent::CallbackError, e.what());
  } catch (...) {
    Report(LogEvent::CallbackError, "unknown exception");
  }
}

void Tween::Fire(Callback Callbacks::*which) {
  if (callbacks_ && callbacks_.get()->*which) Fire(callbacks_.get()->*which);
}

void Tween::FireWaypoint(int index) {
  if (!callbacks_ || !callbacks_->on_waypoint_change || !Flag(kActive)) return;
  Busy busy(*this);
  try {
    callbacks_->on_waypoint_change(index);
  } catch (const std::exception& e) {
    Report(LogEvent::CallbackError, e.what());
  } catch (...) {
    Report(LogEvent::CallbackError, "unknown exception");
  }
}

bool Tween::CheckControllable() const {
  if (!Flag(kActive)) {
    Report(LogEvent::InvalidTween);
    return false;
  }
  if (Flag(kNested)) {
    Report(LogEvent::NestedTween);
    return false;
  }
  return true;
}

// The whole step stays inside one loop, so ApplyAt gets the loop index unchanged. If it throws,
// StepInLoopWith repeats the move through GotoFull, which reports a second failure and kills the
// tween.
void Tween::StepInLoop(float full) {
  StepInLoopWith(full, [this](float pos, int loop) { ApplyAt(pos, loop, true); });
}

void Tween::FireUpdate() { Fire(&Callbacks::on_update); }

// Time scale applies to the delay as well as to the timeline. Playing backwards ignores the delay,
// and GotoFull clamps a time below zero.
void Tween::AdvanceSlow(float dt) {
  if (!Flag(kActive) || !Flag(kPlaying) || Flag(kNested)) return;
  dt *= time_scale_;
  if (Flag(kBackwards)) {
    GotoFull(full_ - dt, true);
    return;
  }
  if (elapsed_delay_ < delay_) {
    elapsed_delay_ += dt;
    if (elapsed_delay_ < delay_) return;
    // The part of the frame beyond the delay goes to the timeline: with a delay of 1 s, 0.9 s
    // elapsed and a 0.3 s frame, the tween starts 0.2 s in.
    dt = elapsed_delay_ - delay_;
    elapsed_delay_ = delay_;
  }
  const float full = full_ + dt;
  if (Flag(kPlayedOnce) && !Flag(kSequence) && full >= loop_start_ &&
      full < loop_start_ + duration_ && (loops_ == -1 || completed_loops_ < loops_)) {
    // Inside the loop of the last update: nothing to fire but the update callback.
    StepInLoop(full);
    return;
  }
  GotoFull(full, true);
}

// Every jump and every frame that may cross a boundary ends up here. With fire false the value
// still moves, but start, update, step, complete and rewind callbacks stay silent; an auto-kill
// still fires the kill callback.
void Tween::GotoFull(float full, bool fire) {
  if (!Flag(kActive)) return;
  Busy busy(*this);
  if (!Flag(kStarted)) {
    // Set before Startup runs, so a nested call from inside it does not read the start values
    // twice.
    SetFlag(kStarted, true);
    bool ok = false;
    try {
      ok = Startup();
    } catch (const std::exception& e) {
      Report(LogEvent::CallbackError, e.what());
    } catch (...) {
      Report(LogEvent::CallbackError, "unknown exception");
    }
    if (!ok) {
      KillNow(false);
      return;
    }
  }
  // A silent jump can start the tween without marking it as played, so on_start and on_play still
  // come with the first firing update.
  if (fire && !Flag(kPlayedOnce)) {
    SetFlag(kPlayedOnce, true);
    Fire(&Callbacks::on_start);
    Fire(&Callbacks::on_play);
    if (!Flag(kActive)) return;
  }

  // Saved before the state is overwritten; the step count and the test for newly reached
  // completion compare against them.
  const int prev_loops = completed_loops_;
  const bool was_complete = Flag(kComplete);
  if (full < 0) full = 0;
  bool complete = false;
  int loops_done = 0;
  float pos = 0;
  if (duration_ <= 0) {
    // A zero-length tween shows its end at once; endless zero-length loops never complete.
    complete = loops_ != -1;
    loops_done = complete ? loops_ : 0;
    full = 0;
  } else if (full >= loop_start_ && full < loop_start_ + duration_ &&
             (loops_ == -1 || completed_loops_ < loops_)) {
    // Still inside the loop of the last update: no division needed (the common case).
    loops_done = completed_loops_;
    pos = full - loop_start_;
  } else {
    const float total = Duration(true);
    if (loops_ != -1 && full >= total) {
      full = total;
      complete = true;
      loops_done = loops_;
      pos = duration_;
    } else {
      // With loops of 2 s, a time of 5 s gives 2 finished loops and a position of 1 s in the
      // third.
      loops_done = static_cast<int>(std::floor(full / duration_));
      pos = full - duration_ * static_cast<float>(loops_done);
    }
  }
  full_ = full;
  if (loops_done != completed_loops_) loop_start_ = duration_ * static_cast<float>(loops_done);
  completed_loops_ = loops_done;
  SetFlag(kComplete, complete);

  // On completion loops_done is one past the last loop, so the index steps back to it. A yoyo of 2
  // loops thus completes at index 1, mirrored, with local position 0: it ends where it began.
  const int index = complete ? loops_ - 1 : loops_done;
  const bool back = loop_type_ == LoopType::Yoyo && index % 2 == 1;
  const float local = duration_ <= 0 ? 0 : (back ? duration_ - pos : pos);
  try {
    // Position 0 still shows the end of a zero-length tween, since EasedFraction answers 1 when
    // the duration is 0.
    ApplyAt(duration_ <= 0 ? 0 : local, index, fire);
  } catch (const std::exception& e) {
    Report(LogEvent::CallbackError, e.what());
    KillNow(false);
    return;
  } catch (...) {
    Report(LogEvent::CallbackError, "unknown exception");
    KillNow(false);
    return;
  }
  if (!Flag(kActive)) return;

  if (fire) {
    if (callbacks_) Fire(&Callbacks::on_update);
    // The difference is taken in both directions, so loops crossed while playing backwards count
    // as steps too.
    const int steps = loops_done > prev_loops ? loops_done - prev_loops : prev_loops - loops_done;
    // Without a step callback there is nothing to count (and a huge jump costs no loop).
    if (callbacks_ && callbacks_->on_step_complete) {
      for (int i = 0; i < steps && Flag(kActive); ++i) Fire(&Callbacks::on_step_complete);
    }
  }
  if (!Flag(kActive)) return;
  // Testing the change keeps a repeated jump to the end from firing on_complete again. Nested
  // tweens are not auto-killed here.
  if (complete && !was_complete) {
    SetFlag(kPlaying, false);
    if (fire) Fire(&Callbacks::on_complete);
    if (Flag(kActive) && Flag(kAutoKill) && !Flag(kNested)) KillNow(true);
  } else if (Flag(kBackwards) && full <= 0 && Flag(kPlaying) && !Flag(kNested)) {
    // Reaching the start backwards pauses the tween but does not kill it, whatever the auto-kill
    // setting.
    SetFlag(kPlaying, false);
    if (fire) Fire(&Callbacks::on_rewind);
  }
}

bool Tween::Play() {
  if (!CheckControllable()) return false;
  if (Flag(kPlaying)) return false;
  if (Flag(kComplete) && !Flag(kBackwards)) return false;
  if (Flag(kBackwards) && full_ <= 0) return false;
  SetFlag(kPlaying, true);
  // Before the first firing update GotoFull calls on_play itself; firing here as well would call
  // it twice.
  if (Flag(kPlayedOnce)) Fire(&Callbacks::on_play);
  return true;
}

bool Tween::Pause() {
  if (!CheckControllable()) return false;
  if (!Flag(kPlaying)) return false;
  SetFlag(kPlaying, false);
  Fire(&Callbacks::on_pause);
  return true;
}

bool Tween::TogglePause() {
  if (!CheckControllable()) return false;
  return Flag(kPlaying) ? Pause() : Play();
}

bool Tween::PlayForward() {
  if (!CheckControllable()) return false;
  if (!Flag(kBackwards) && Flag(kPlaying)) return false;
  SetFlag(kBackwards, false);
  if (Flag(kComplete)) return false;
  SetFlag(kPlaying, true);
  return true;
}

bool Tween::PlayBackwards() {
  if (!CheckControllable()) return false;
  if (Flag(kBackwards) && Flag(kPlaying)) return false;
  SetFlag(kBackwards, true);
  if (full_ <= 0) return false;
  SetFlag(kPlaying, true);
  return true;
}

bool Tween::Flip() {
  if (!CheckControllable()) return false;
  SetFlag(kBackwards, !Flag(kBackwards));
  return true;
}

bool Tween::Rewind(bool include_delay) {
  if (!CheckControllable()) return false;
  const bool moved = full_ > 0 || Flag(kComplete) || (include_delay && elapsed_delay_ > 0);
  SetFlag(kPlaying, false);
  SetFlag(kBackwards, false);
  if (include_delay)
    elapsed_delay_ = 0;
  else
    elapsed_delay_ = delay_;
  // A tween that never started has read no start values, so there is nothing to show again.
  if (Flag(kStarted)) {
    GotoFull(0, false);
    if (!Flag(kActive)) return true;
  }
  // GotoFull marks a zero-length tween complete even at time 0, so the state is cleared by hand
  // afterwards.
  SetFlag(kComplete, false);
  completed_loops_ = 0;
  loop_start_ = 0;
  full_ = 0;
  if (moved) Fire(&Callbacks::on_rewind);
  return moved;
}

bool Tween::Restart(bool include_delay, float change_delay_to) {
  if (!CheckControllable()) return false;
  // Must come before Rewind, which copies delay_ into elapsed_delay_ when the delay is to be
  // skipped.
  if (change_delay_to >= 0) delay_ = change_delay_to;
  Rewind(include_delay);
  if (!Flag(kActive)) return true;
  SetFlag(kPlaying, true);
  if (Flag(kPlayedOnce)) Fire(&Callbacks::on_play);
  return true;
}

bool Tween::Complete(bool with_callbacks) {
  if (!CheckControllable()) return false;
  if (Flag(kComplete) || loops_ == -1) return false;
  elapsed_delay_ = delay_;
  // With auto-kill on, this also kills the tween and fires on_kill, even when with_callbacks is
  // false.
  GotoFull(Duration(true), with_callbacks);
  return true;
}

bool Tween::Goto(float to, bool and_play) {
  if (!CheckControllable()) return false;
  elapsed_delay_ = delay_;
  GotoFull(to, false);
  if (!Flag(kActive)) return true;
  // A jump to the end of the last loop leaves the tween paused even with and_play.
  SetFlag(kPlaying, and_play && !Flag(kComplete));
  return true;
}

bool Tween::Kill(bool complete) {
  if (!Flag(kActive)) return false;
  if (Flag(kNested)) {
    Report(LogEvent::NestedTween);
    return false;
  }
  if (complete && !Flag(kComplete) && loops_ != -1) {
    elapsed_delay_ = delay_;
    GotoFull(Duration(true), true);
    if (!Flag(kActive)) return true;  // completion already auto-killed it
  }
  KillNow(true);
  return true;
}

void Tween::KillQuietly() {
  if (Flag(kActive)) KillNow(false);
}

// Clears the flags before releasing, so code run by the destruction of captured objects already
// sees a dead tween.
void Tween::KillNow(bool fire) {
  if (fire) Fire(&Callbacks::on_kill);
  SetFlag(kActive, false);
  SetFlag(kPlaying, false);
  ReleaseAll();
}

void Tween::ReleaseAll() {
  // A function stored here may be running, so the last Busy guard to finish calls this again.
  if (busy_ > 0) {
    SetFlag(kReleasePending, true);
    return;
  }
  SetFlag(kReleasePending, false);
  if (callbacks_) {
    // Id and target outlive the kill so that Id() and Target() still answer; replacing the block
    // drops just the callbacks.
    TweenId id = std::move(callbacks_->id);
    ObjectRef target = std::move(callbacks_->target);
    callbacks_ = std::make_unique<Callbacks>();
    callbacks_->id = std::move(id);
    callbacks_->target = std::move(target);
  }
  ReleaseResources();
}

void Tween::Reset() {
  // Cleared first because TargetGone reads the callbacks block whenever this flag is set, and the
  // block may be freed below.
  SetFlag(kHasTarget, false);
  loops_ = 1;
  loop_type_ = LoopType::Restart;
  ease_ = kDefaultEase;
  overshoot_ = kDefaultOvershoot;
  period_ = 0;
  delay_ = 0;
  elapsed_delay_ = 0;
  time_scale_ = 1;
  SetFlag(kAutoKill, true);
  // A running callback lives in the block, so while busy the block stays and just its id and
  // target are emptied.
  if (busy_ == 0) {
    callbacks_.reset();
  } else if (callbacks_) {
    callbacks_->id = TweenId();
    callbacks_->target = ObjectRef();
  }
}

}  // namespace orv::host::tween
