#pragma once
// Base of the tween components (TweenAlpha, TweenPosition): the description of one tween of a
// value of type T, filled by Lua, built by Refresh and controlled afterwards. Lua sees the two
// closed forms T = float and T = Vector3 with every field readable and writable.
//
// Ownership: the component holds `tween` (the tweening library holds it too while it plays) and
// the eight Lua callback references; Clear, run when the component is destroyed, releases the
// references first and then kills the tween, so the kill reaches no Lua function. A second
// Refresh builds a second tween; the first keeps running with the callbacks it was given.
// Main thread only.

#include <memory>
#include <string>

#include "host/lua/ref.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/transform.h"
#include "host/tween/tween.h"

namespace orv {

template <typename T>
class TweenBase : public host::Component {
 public:
  ~TweenBase() override;

  std::shared_ptr<host::Transform> target;
  T from{};
  T to{};
  bool autoPlay = false;
  bool snapping = false;
  float delay = 0;
  float duration = 0;
  int loops = 1;
  host::tween::TweenPtr tween;
  int ease = 1;  // easing code, 1 linear
  int intID = -1;
  std::string strID;
  std::shared_ptr<host::Object> objID;
  host::lua::FunctionRef OnFinished;
  host::lua::FunctionRef OnStarted;
  host::lua::FunctionRef OnPlayed;
  host::lua::FunctionRef OnKilled;
  host::lua::FunctionRef OnPauseed;
  host::lua::FunctionRef OnRewinded;
  host::lua::FunctionRef OnStepCompleted;
  host::lua::FunctionRef OnUpdated;

  // Builds the tween from the fields, stores it in `tween`, runs InitlizeRegister; returns it.
  virtual host::tween::TweenPtr Refresh() = 0;
  // The controls do nothing while `tween` is null (or already killed).
  virtual void Kill(bool complete);
  virtual void Kill();
  virtual void Pause();
  virtual void Rewind();
  virtual void Play();

  bool Check() const { return tween != nullptr; }
  void PlayBackwards();
  void PlayForward();
  void Restart();
  void Restart(bool includeDelay);
  // changeDelayTo < 0 keeps the delay.
  void Restart(bool includeDelay, float changeDelayTo);

  // Applies delay, loops, easing, the id and the present callbacks to `tween`, then plays or
  // pauses it; null with the warning "tween is nill, please check param!" without a tween.
  host::tween::TweenPtr InitlizeRegister();
  // Releases the callbacks (in field order from OnStarted, OnFinished last), then kills the tween
  // without completing it and forgets it.
  void Clear();

  void OnDestroy() override;

 protected:
  TweenBase() = default;
  // A copy keeps the description, not the built tween nor the Lua callbacks.
  TweenBase(const TweenBase& other);
  // Runs `action` on the tween when there is a live one.
  template <typename F>
  void WithTween(F&& action) {
    if (tween && tween->IsActive()) action(*tween);
  }
};

extern template class TweenBase<float>;
extern template class TweenBase<host::Vector3>;

}  // namespace orv
