/*
 * Carries the part of a tween component that does not depend on what is animated. A derived
 * Refresh creates the tween, stores it in `tween` and calls InitlizeRegister, which applies the
 * descriptive fields and callbacks to it; the control methods then reach that stored tween through
 * WithTween. Clear ends the cycle, and since both OnDestroy and the destructor run it, it has to
 * tolerate a second call.
 */
#include "engine/foundation/tween_base.h"

#include "engine/foundation/tween_supervise.h"
#include "engine/log/q_log.h"
#include "host/lua/stack.h"
#include "host/tween/transform_tweens.h"

namespace orv {

namespace tw = host::tween;

// `tween` and the eight callbacks are left out, so the copy has no tween until its own Refresh and
// destroying it cannot kill the original's.
template <typename T>
TweenBase<T>::TweenBase(const TweenBase& other)
    : host::Component(other),
      target(other.target),
      from(other.from),
      to(other.to),
      autoPlay(other.autoPlay),
      snapping(other.snapping),
      delay(other.delay),
      duration(other.duration),
      loops(other.loops),
      ease(other.ease),
      intID(other.intID),
      strID(other.strID),
      objID(other.objID) {}

template <typename T>
TweenBase<T>::~TweenBase() {
  // A component that never woke gets no OnDestroy; its tween must not outlive it unnoticed.
  Clear();
}

template <typename T>
void TweenBase<T>::Kill(bool complete) {
  WithTween([&](tw::Tween& t) { t.Kill(complete); });
}
// Goes through the virtual Kill(bool), so an override of that one covers this call too.
template <typename T>
void TweenBase<T>::Kill() {
  Kill(false);
}
template <typename T>
void TweenBase<T>::Pause() {
  WithTween([](tw::Tween& t) { t.Pause(); });
}
template <typename T>
void TweenBase<T>::Rewind() {
  WithTween([](tw::Tween& t) { t.Rewind(true); });
}
template <typename T>
void TweenBase<T>::Play() {
  WithTween([](tw::Tween& t) { t.Play(); });
}
template <typename T>
void TweenBase<T>::PlayBackwards() {
  WithTween([](tw::Tween& t) { t.PlayBackwards(); });
}
template <typename T>
void TweenBase<T>::PlayForward() {
  WithTween([](tw::Tween& t) { t.PlayForward(); });
}
template <typename T>
void TweenBase<T>::Restart() {
  Restart(true, -1);
}
template <typename T>
void TweenBase<T>::Restart(bool includeDelay) {
  Restart(includeDelay, -1);
}
template <typename T>
void TweenBase<T>::Restart(bool includeDelay, float changeDelayTo) {
  WithTween([&](tw::Tween& t) { t.Restart(includeDelay, changeDelayTo); });
}

template <typename T>
tw::TweenPtr TweenBase<T>::InitlizeRegister() {
  if (!tween) {
    QLog::LogWarning("tween is nill, please check param!");
    return nullptr;
  }
  TweenSupervise::ConnectLibrary();
  tween->SetDelay(delay);
  tween->SetLoops(loops);
  tween->SetEase(tw::EaseFromCode(ease));
  // At most one id is set: intID wins unless it is -1, then a non-empty strID, then a live objID.
  // With intID 7 and strID "a" the id is 7.
  if (intID != -1) {
    tween->SetId(intID);
  } else if (!strID.empty()) {
    tween->SetId(strID);
  } else if (host::Alive(objID)) {
    tween->SetId(tw::RefOf(objID));
  }
  // Each closure holds a copy of the reference: releasing the field (Clear) makes every copy
  // absent, so a callback of an earlier tween is then skipped.
  auto attach = [&](const host::lua::FunctionRef& ref, tw::Tween& (tw::Tween::*on)(tw::Callback)) {
    if (ref) (tween.get()->*on)([ref] { ref.Call(); });
  };
  attach(OnStarted, &tw::Tween::OnStart);
  attach(OnPlayed, &tw::Tween::OnPlay);
  attach(OnKilled, &tw::Tween::OnKill);
  attach(OnPauseed, &tw::Tween::OnPause);
  attach(OnRewinded, &tw::Tween::OnRewind);
  attach(OnStepCompleted, &tw::Tween::OnStepComplete);
  attach(OnUpdated, &tw::Tween::OnUpdate);
  attach(OnFinished, &tw::Tween::OnComplete);
  if (autoPlay) {
    tween->Play();
  } else {
    tween->Pause();
  }
  return tween;
}

template <typename T>
void TweenBase<T>::Clear() {
  for (host::lua::FunctionRef* ref : {&OnStarted, &OnPlayed, &OnKilled, &OnPauseed, &OnRewinded,
                                      &OnStepCompleted, &OnUpdated, &OnFinished}) {
    if (*ref) ref->Release();
  }
  if (tween) {
    // The field is emptied before the kill, so code run by the kill finds no tween here, and a
    // second Clear has nothing left to kill.
    tw::TweenPtr t = std::move(tween);
    tween = nullptr;
    if (t->IsActive()) t->Kill(false);
  }
}

template <typename T>
void TweenBase<T>::OnDestroy() {
  Clear();
}

// The member bodies live in this source file, so another value type needs its own instantiation
// here to link.
template class TweenBase<float>;
template class TweenBase<host::Vector3>;

}  // namespace orv
