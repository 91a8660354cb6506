// Lua view of the tweening library's own handles: tweens, sequences, the value, offset and path
// tweeners and the path options. Scripts call the library on the handles the facade returns.
// Callbacks given from Lua are held by the tween and released when it is killed.

#include <memory>
#include <string>

#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/scene/object.h"
#include "host/tween/offset_tweener.h"
#include "host/tween/path_tweener.h"
#include "host/tween/sequence.h"
#include "host/tween/transform_tweens.h"
#include "host/tween/value_tweener.h"

namespace orv::host {

namespace tw = tween;
using lua::FunctionRef;
using tw::Tween;

namespace {

// An empty function becomes a null callback. Otherwise the lambda keeps its own copy of the
// FunctionRef, so the reference lasts as long as the callback does.
tw::Callback Wrap(FunctionRef f) {
  if (!f) return nullptr;
  return [f] { f.Call(); };
}

// Stores the start value that Startup prefers over the getter. After Startup has run, it has no
// effect until Startup runs again, as it does through ChangeEndValue.
template <typename T>
tw::ValueTweener<T>& LuaSetFrom(tw::ValueTweener<T>& t, T from) {
  return t.SetFrom(std::move(from));
}

// Returns nothing, so it ends a chain of calls. On a tween already started it reruns Startup,
// which takes the start from SetFrom's value if there is one and from the getter otherwise.
template <typename T>
auto LuaChangeEndValue(tw::ValueTweener<T>& t, T end) {
  t.ChangeEndValue(std::move(end));
}

// Startup reads this flag when it works out the target: from 10 with an end of 5, the tween runs
// to 15 when relative and to 5 when not.
template <typename T>
tw::ValueTweener<T>& LuaSetRelative(tw::ValueTweener<T>& t, bool on) {
  return t.SetRelative(on);
}

// Shows only on floats and vectors: Snap returns integers and colours unchanged, and the text
// branch of ApplyAt does not look at the flag.
template <typename T>
tw::ValueTweener<T>& LuaSetSnapping1(tw::ValueTweener<T>& t, bool on) {
  return t.SetSnapping(on);
}

// The axis is a set of bits, where 0 leaves all components free. Startup applies it to vectors and
// ignores it for other types, so set it before the tween starts.
template <typename T>
tw::ValueTweener<T>& LuaSetAxis(tw::ValueTweener<T>& t, int axis) {
  return t.SetAxis(axis);
}

// Only the Color version of Startup reads this flag. It copies the start's r, g and b into the
// target, so only the alpha is left to change.
template <typename T>
tw::ValueTweener<T>& LuaSetAlphaOnly(tw::ValueTweener<T>& t, bool on) {
  return t.SetAlphaOnly(on);
}

Tween& LuaSetId1(Tween& t, int id) { return t.SetId(id); }

Tween& LuaSetId2(Tween& t, std::string id) { return t.SetId(std::move(id)); }

Tween& LuaSetId3(Tween& t, const std::shared_ptr<Object>& id) { return t.SetId(tw::RefOf(id)); }

// TweenManager::Update quietly kills a tween once TargetGone() holds, so a target also bounds the
// tween's life. Selector::ByTarget compares against the key of the tween's target.
Tween& LuaSetTarget(Tween& t, const std::shared_ptr<Object>& target) {
  return t.SetTarget(tw::RefOf(target));
}

Tween& LuaSetLoops1(Tween& t, int loops) { return t.SetLoops(loops); }

Tween& LuaSetLoops2(Tween& t, int loops, int type) {
  // The number comes from a script, so it is checked before the cast: 0 to 2 pick a LoopType,
  // while 3 or -1 falls back to Restart.
  return t.SetLoops(
      loops, type >= 0 && type <= 2 ? static_cast<tw::LoopType>(type) : tw::LoopType::Restart);
}

Tween& LuaSetEase1(Tween& t, int ease) { return t.SetEase(tw::EaseFromCode(ease)); }

Tween& LuaSetEase2(Tween& t, int ease, float overshoot) {
  return t.SetEase(tw::EaseFromCode(ease), overshoot);
}

Tween& LuaSetEase3(Tween& t, int ease, float amplitude, float period) {
  return t.SetEase(tw::EaseFromCode(ease), amplitude, period);
}

Tween& LuaOnStart(Tween& t, FunctionRef f) { return t.OnStart(Wrap(f)); }

Tween& LuaOnPlay(Tween& t, FunctionRef f) { return t.OnPlay(Wrap(f)); }

Tween& LuaOnPause(Tween& t, FunctionRef f) { return t.OnPause(Wrap(f)); }

Tween& LuaOnRewind(Tween& t, FunctionRef f) { return t.OnRewind(Wrap(f)); }

Tween& LuaOnStepComplete(Tween& t, FunctionRef f) { return t.OnStepComplete(Wrap(f)); }

Tween& LuaOnUpdate(Tween& t, FunctionRef f) { return t.OnUpdate(Wrap(f)); }

Tween& LuaOnComplete(Tween& t, FunctionRef f) { return t.OnComplete(Wrap(f)); }

Tween& LuaOnKill(Tween& t, FunctionRef f) { return t.OnKill(Wrap(f)); }

Tween& LuaOnWaypointChange(Tween& t, FunctionRef f) {
  // Wrap cannot serve here because this callback passes an integer on to Lua, so the check for an
  // empty function is repeated.
  if (!f) return t.OnWaypointChange(nullptr);
  return t.OnWaypointChange([f](int i) { f.Call(i); });
}

// Default arguments are not part of a member function's type, so &Tween::Rewind alone cannot
// supply one. This wrapper and the similar ones below make the call in C++, where the defaults are
// filled in.
auto LuaRewind(Tween& t) { return t.Rewind(); }

auto LuaRestart1(Tween& t) { return t.Restart(); }

auto LuaRestart2(Tween& t, bool include_delay) { return t.Restart(include_delay); }

auto LuaComplete(Tween& t) { return t.Complete(); }

auto LuaGoto(Tween& t, float to) { return t.Goto(to); }

auto LuaKill(Tween& t) { return t.Kill(); }

auto LuaDuration(const Tween& t) { return t.Duration(); }

auto LuaElapsed(const Tween& t) { return t.Elapsed(); }

auto Luaease(const Tween& t) { return static_cast<int>(t.GetEase()); }

// The tween comes as a shared pointer, not as a reference like the sequence. Once it counts as
// nested, the manager stops advancing it and drops it at the next Compact.
tw::Sequence& LuaAppend(tw::Sequence& s, const tw::TweenPtr& t) { return s.Append(t); }

tw::Sequence& LuaJoin(tw::Sequence& s, const tw::TweenPtr& t) { return s.Join(t); }

tw::Sequence& LuaInsert(tw::Sequence& s, float at, const tw::TweenPtr& t) {
  return s.Insert(at, t);
}

tw::Sequence& LuaAppendCallback(tw::Sequence& s, FunctionRef f) {
  return s.AppendCallback(Wrap(f));
}

tw::Sequence& LuaInsertCallback(tw::Sequence& s, float at, FunctionRef f) {
  return s.InsertCallback(at, Wrap(f));
}

tw::OffsetTweener& LuaSetSnapping2(tw::OffsetTweener& t, bool on) { return t.SetSnapping(on); }

tw::PathTweener& LuaSetOptions(tw::PathTweener& t, bool closed, int lock_position,
                               int lock_rotation) {
  return t.SetOptions(closed, lock_position, lock_rotation);
}

auto Luaoptions(tw::PathTweener& t) { return std::make_shared<tw::PathOptions>(t.Options()); }

// Registers one ValueTweener type as a Lua class based on Tween, so the common controls are bound
// once, on the base.
template <typename T>
void BindTweener(lua::Binder& b, const char* name) {
  using V = tw::ValueTweener<T>;
  auto c = b.Class<V>(name).template Base<Tween>();
  // Both methods take a T from Lua, so they are bound only for types that pass this test: float
  // and int are not classes, std::string is named, and other classes must satisfy
  // lua::IsValueType. For a type that fails, the two wrappers are not even instantiated.
  if constexpr (lua::IsValueType<T> || !std::is_class_v<T> || std::is_same_v<T, std::string>) {
    c.template Method<&LuaSetFrom<T>>("SetFrom").template Method<&LuaChangeEndValue<T>>(
        "ChangeEndValue");
  }
  c.template Method<&LuaSetRelative<T>>("SetRelative")
      .template Method<&LuaSetSnapping1<T>>("SetSnapping")
      .template Method<&LuaSetAxis<T>>("SetAxis")
      .template Method<&LuaSetAlphaOnly<T>>("SetAlphaOnly");
}

}  // namespace

// Describes the Tween base first, then the classes that name it through Base<Tween>. A name bound
// more than once, such as SetId or Restart, gets one C++ function per parameter list.
void BindTweenHandles(lua::Binder& b) {
  b.Class<Tween>("Tween")
      .Method<&Tween::SetAutoKill>("SetAutoKill")
      .Method<&LuaSetId1>("SetId")
      .Method<&LuaSetId2>("SetId")
      .Method<&LuaSetId3>("SetId")
      .Method<&LuaSetTarget>("SetTarget")
      .Method<&LuaSetLoops1>("SetLoops")
      .Method<&LuaSetLoops2>("SetLoops")
      .Method<&LuaSetEase1>("SetEase")
      .Method<&LuaSetEase2>("SetEase")
      .Method<&LuaSetEase3>("SetEase")
      .Method<&Tween::SetDelay>("SetDelay")
      .Method<&Tween::SetTimeScale>("SetTimeScale")
      .Method<&LuaOnStart>("OnStart")
      .Method<&LuaOnPlay>("OnPlay")
      .Method<&LuaOnPause>("OnPause")
      .Method<&LuaOnRewind>("OnRewind")
      .Method<&LuaOnStepComplete>("OnStepComplete")
      .Method<&LuaOnUpdate>("OnUpdate")
      .Method<&LuaOnComplete>("OnComplete")
      .Method<&LuaOnKill>("OnKill")
      .Method<&LuaOnWaypointChange>("OnWaypointChange")
      .Method<&Tween::Play>("Play")
      .Method<&Tween::Pause>("Pause")
      .Method<&Tween::TogglePause>("TogglePause")
      .Method<&Tween::PlayForward>("PlayForward")
      .Method<&Tween::PlayBackwards>("PlayBackwards")
      .Method<&Tween::Flip>("Flip")
      .Method<&LuaRewind>("Rewind")
      .Method<&Tween::Rewind>("Rewind")
      .Method<&LuaRestart1>("Restart")
      .Method<&LuaRestart2>("Restart")
      .Method<&Tween::Restart>("Restart")
      .Method<&LuaComplete>("Complete")
      .Method<&Tween::Complete>("Complete")
      .Method<&LuaGoto>("Goto")
      .Method<&Tween::Goto>("Goto")
      .Method<&LuaKill>("Kill")
      .Method<&Tween::Kill>("Kill")
      .Method<&Tween::IsActive>("IsActive")
      .Method<&Tween::IsPlaying>("IsPlaying")
      .Method<&Tween::IsComplete>("IsComplete")
      .Method<&Tween::IsBackwards>("IsBackwards")
      .Method<&Tween::CompletedLoops>("CompletedLoops")
      .Method<&LuaDuration>("Duration")
      .Method<&Tween::Duration>("Duration")
      .Method<&LuaElapsed>("Elapsed")
      .Method<&Tween::Elapsed>("Elapsed")
      .Property<&Tween::Loops>("loops")
      .Property<&Tween::Delay>("delay")
      .Property<&Tween::TimeScale, &Tween::SetTimeScale>("timeScale")
      .Property<&Luaease>("ease");

  b.Class<tw::Sequence>("Sequence")
      .Base<Tween>()
      .Method<&LuaAppend>("Append")
      .Method<&LuaJoin>("Join")
      .Method<&LuaInsert>("Insert")
      .Method<&tw::Sequence::AppendInterval>("AppendInterval")
      .Method<&tw::Sequence::PrependInterval>("PrependInterval")
      .Method<&LuaAppendCallback>("AppendCallback")
      .Method<&LuaInsertCallback>("InsertCallback");

  BindTweener<float>(b, "FloatTweener");
  BindTweener<int>(b, "IntTweener");
  BindTweener<std::string>(b, "TextTweener");
  BindTweener<Vector2>(b, "Vector2Tweener");
  BindTweener<Vector3>(b, "Vector3Tweener");
  BindTweener<Vector4>(b, "Vector4Tweener");
  BindTweener<Color>(b, "ColorTweener");

  b.Class<tw::OffsetTweener>("OffsetTweener").Base<Tween>().Method<&LuaSetSnapping2>("SetSnapping");

  b.Class<tw::PathOptions>("PathOptions")
      .Property<&tw::PathOptions::mode>("mode")
      .Property<&tw::PathOptions::is_closed>("isClosed")
      .Property<&tw::PathOptions::lock_position_axis>("lockPositionAxis")
      .Property<&tw::PathOptions::lock_rotation_axis>("lockRotationAxis")
      .Property<&tw::PathOptions::look_ahead>("lookAhead")
      .Property<&tw::PathOptions::up>("up");

  b.Class<tw::PathTweener>("PathTweener")
      .Base<Tween>()
      .Method<&LuaSetOptions>("SetOptions")
      .Property<&Luaoptions>("options")
      .Property<&tw::PathTweener::Length>("length");
}

}  // namespace orv::host
