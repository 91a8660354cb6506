/*
 * Gives scripts a flat set of calls over the host tween library, with tweens started on the
 * default manager. The starting calls fill in omitted options and return a handle; the setting and
 * callback calls take that handle and return it, so they can be chained; the control calls pick
 * running tweens by id, by target or all at once. Null handles and dead transforms are reported
 * through the log hook that ConnectLibrary installs, so that has to run before the first report.
 * The shared state is the list of path orientation callbacks, fed by one process-wide
 * subscription.
 */
#include "engine/foundation/tween_supervise.h"

#include <string>
#include <utility>

#include <lua.hpp>

#include "engine/foundation/tween_alpha.h"
#include "engine/foundation/tween_position.h"
#include "engine/log/debugger.h"
#include "host/math/math_lua.h"
#include "host/tween/transform_tweens.h"
#include "host/tween/tween_manager.h"
#include "host/ui/maskable_graphic.h"

namespace orv {

namespace tw = host::tween;
using host::Color;
using host::Vector2;
using host::Vector3;
using host::Vector4;

namespace {

// TweenFloatEffect and TweenPosition start their tweens on this same default manager, so the
// selectors used further down can reach those tweens too.
tw::TweenManager& Manager() { return tw::TweenManager::Default(); }

// A value tween whose start is always `start` (also after a restart) and whose steps go to Lua.
template <typename T>
std::shared_ptr<tw::ValueTweener<T>> ToLua(T start, TweenSupervise::LuaFunction callback, T end,
                                           float duration) {
  // Both lambdas own copies of what they use, so the caller's start value and function holder may
  // go away while the tween runs.
  return Manager().To<T>([start] { return start; }, [callback](const T& v) { callback.Call(v); },
                         std::move(end), duration);
}

// Same Lua function (not only the same reference holder).
bool SameFunction(const host::lua::FunctionRef& a, const host::lua::FunctionRef& b) {
  // An empty reference matches nothing, not even another empty one, so removing an empty callback
  // leaves the list as it is.
  if (!a || !b) return false;
  if (a == b) return true;
  lua_State* L = a.state();
  // Values can only be compared on one Lua stack, so references from different states count as
  // different functions.
  if (L != b.state()) return false;
  // Two holders may refer to one function, so the functions themselves are pushed and compared.
  // The raw comparison runs no metamethods, and the pop of two matches the two pushes, leaving the
  // stack as it was.
  a.Push(L);
  b.Push(L);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

// The address that target selectors compare. A transform passed in is first converted to
// ObjectPtr, so the key is taken from the same pointer type whichever kind of object the caller
// holds. Callers rule out null beforehand.
const void* KeyOf(const TweenSupervise::ObjectPtr& o) { return o.get(); }

// Turns the optional number from a script into a rotate mode. A missing value counts as 0, the
// values 0 to 3 are cast as they are, and anything else, such as -1 or 4, becomes Fast, so no
// value outside that range reaches the library.
tw::RotateMode ModeOf(std::optional<int> mode) {
  const int m = mode.value_or(0);
  return m >= 0 && m <= 3 ? static_cast<tw::RotateMode>(m) : tw::RotateMode::Fast;
}

// The transform and, below it, every descendant whose own object is active (an inactive object
// hides its whole subtree).
void CollectActive(const TweenSupervise::TransformPtr& t,
                   std::vector<TweenSupervise::TransformPtr>& out) {
  // The starting transform is added without a test, so callers check that it is alive first, and
  // its own active flag is not consulted. Parents come before their children. For a root with an
  // active child A and an inactive child B that has an active child of its own, the result is the
  // root and A.
  out.push_back(t);
  for (const auto& child : t->children()) {
    if (host::Alive(child) && child->activeSelf()) CollectActive(child->transform(), out);
  }
}

// The alpha of the object's maskable graphic; nothing without one (or without the object).
void SetGraphicAlpha(const std::shared_ptr<host::SceneObject>& go, float a) {
  if (!host::Alive(go)) return;
  auto graphic = go->GetComponent<host::MaskableGraphic>();
  if (!host::Alive(graphic)) return;
  host::Color c = graphic->color();
  // The comparison is exact and saves a SetColor call on each graphic that already has this alpha.
  // Red, green and blue are kept because only the alpha of the color just read is replaced.
  if (c.a == a) return;
  c.a = a;
  graphic->SetColor(c);
}

// Gate for handles coming from scripts: a null one is reported and refused. Only the pointer is
// tested, so a handle passes whatever state its tween is in.
bool Usable(const TweenSupervise::TweenPtr& t) {
  if (t) return true;
  tw::Report(tw::LogEvent::NullTween);
  return false;
}

}  // namespace

// Installs the hook that routes library events to the Debugger. The static initializer runs once,
// however many callers there are; both the constructor below and TweenFloatEffect::StartAction
// call this, so reports are connected whichever of them comes first.
void TweenSupervise::ConnectLibrary() {
  static const bool connected = [] {
    tw::SetLogHook([](tw::LogEvent event, std::string_view detail) {
      switch (event) {
        case tw::LogEvent::InvalidTween:
          Debugger::LogInvalidTween();
          break;
        case tw::LogEvent::NestedTween:
          Debugger::LogNestedTween();
          break;
        // The detail text is dropped for this event, so a missing transform and a null handle
        // produce the same log call.
        case tw::LogEvent::NullTween:
          Debugger::LogNullTween();
          break;
        case tw::LogEvent::NonPathTween:
          Debugger::LogNonPathTween();
          break;
        // The one event whose detail is kept. It arrives as a view, so it is copied into a string
        // before the message is joined.
        case tw::LogEvent::CallbackError:
          Debugger::LogError("tween callback failed: " + std::string(detail));
          break;
      }
    });
    return true;
  }();
  (void)connected;
}

// The reservation makes room for ten callbacks up front and is not a limit. The log hook is
// connected before the subscription is made, so reports have somewhere to go by the time events
// can arrive.
TweenSupervise::TweenSupervise() {
  m_OnPathTweenSetOrientationCallBacks.reserve(10);
  ConnectLibrary();
  // One subscription for the process: it reaches whichever instance is current, so an instance
  // that was destroyed and made again is never called through a stale pointer.
  static const int subscription = tw::AddPathOrientationHandler(
      [](const tw::PathOptions& options, tw::PathTweener& tween, const host::Quaternion& rotation,
         const tw::ObjectRef& target) {
        // The instance is looked up for each event; when the lookup gives null, the event is
        // dropped.
        if (TweenSupervise* self = GetInstance(0)) {
          self->NotifyPathOrientation(options, tween, rotation, target);
        }
      });
  (void)subscription;
}

// Passes one path orientation event to each registered Lua function. The options are copied into a
// shared object, so a script may keep them after the event and changes to them do not touch the
// caller's options. The tween is handed over as an owning handle.
void TweenSupervise::NotifyPathOrientation(const tw::PathOptions& options, tw::PathTweener& tween,
                                           const host::Quaternion& rotation,
                                           const tw::ObjectRef& target) {
  auto opts = std::make_shared<tw::PathOptions>(options);
  TweenPtr handle = tween.shared_from_this();
  // The cast gives null when the target is gone or is not a transform; the handlers are still
  // called, with a null transform.
  auto transform = std::dynamic_pointer_cast<host::Transform>(tw::ObjectOf(target));
  // By index, on a copy of each entry: a handler may register or remove handlers.
  for (size_t i = 0; i < m_OnPathTweenSetOrientationCallBacks.size(); ++i) {
    // The local copy stays in hand even if the handler makes the vector reallocate during the
    // call. The size is read again on each turn, so a handler added by an earlier one is called
    // for this same event.
    LuaFunction f = m_OnPathTweenSetOrientationCallBacks[i];
    if (f) f.Call(opts, handle, rotation, transform);
  }
}

// ---- 1. value tweens ----------------------------------------------------------------------------

std::shared_ptr<tw::OffsetTweener> TweenSupervise::ShiftyIntervalShake(Vector3 start,
                                                                       LuaFunction callback,
                                                                       float duration) {
  // Scripts choose only the start, the callback and the duration. The form of the shake is fixed
  // here, so a change to one of these values affects every caller.
  tw::ShakeOptions options;
  options.strength = {3, 3, 3};
  options.vibrato = 10;
  options.randomness = 90;
  options.ignore_z = true;
  options.fade_out = true;
  return Manager().Shake([start] { return start; },
                         [callback](const Vector3& v) { callback.Call(v); }, duration, options);
}

TweenSupervise::Tweener<std::string> TweenSupervise::ShiftyIntervalByString(std::string start,
                                                                            LuaFunction callback,
                                                                            std::string end,
                                                                            float duration) {
  return ToLua<std::string>(std::move(start), std::move(callback), std::move(end), duration);
}

TweenSupervise::Tweener<Vector2> TweenSupervise::ShiftyIntervalByDOVector2(Vector2 start,
                                                                           LuaFunction callback,
                                                                           Vector2 end,
                                                                           float duration) {
  return ToLua<Vector2>(start, std::move(callback), end, duration);
}

TweenSupervise::Tweener<Vector3> TweenSupervise::ShiftyIntervalByDOVector3(Vector3 start,
                                                                           LuaFunction callback,
                                                                           Vector3 end,
                                                                           float duration) {
  return ToLua<Vector3>(start, std::move(callback), end, duration);
}

// The odd one out among the value tweens: it takes a ready-made step function in place of a Lua
// reference, so it goes straight to the manager and not through ToLua. The start is still fixed in
// the same way.
TweenSupervise::Tweener<Vector4> TweenSupervise::ShiftyIntervalByDOVector4(
    Vector4 start, std::function<void(const Vector4&)> step, Vector4 end, float duration) {
  return Manager().To<Vector4>([start] { return start; }, std::move(step), end, duration);
}

TweenSupervise::Tweener<Color> TweenSupervise::ShiftyIntervalByColor(Color start,
                                                                     LuaFunction callback,
                                                                     Color end, float duration) {
  return ToLua<Color>(start, std::move(callback), end, duration);
}

// Tweens one axis of a vector, X when none is given. Putting endValue in each component makes the
// end right for whichever axis is then selected: with start (1, 2, 3), endValue 5 and axis Y, the
// end is (5, 5, 5) and y goes from 2 to 5.
TweenSupervise::Tweener<Vector3> TweenSupervise::ShiftyIntervalByDOVector3ToAxis(
    Vector3 start, LuaFunction callback, float endValue, float duration, std::optional<int> axis) {
  auto t = ToLua<Vector3>(start, std::move(callback), {endValue, endValue, endValue}, duration);
  t->SetAxis(axis.value_or(tw::kAxisX));
  return t;
}

// The end color repeats the red, green and blue of the start, so the two differ in alpha alone.
// With start (1, 0.5, 0, 1) and endAlpha 0, the end is (1, 0.5, 0, 0).
TweenSupervise::Tweener<Color> TweenSupervise::ShiftyIntervalByDOVector3ToAlpha(
    Color start, LuaFunction callback, float endAlpha, float duration) {
  auto t =
      ToLua<Color>(start, std::move(callback), {start.r, start.g, start.b, endAlpha}, duration);
  t->SetAlphaOnly();
  return t;
}

// The duration is a whole number here, unlike in the float version below, so a fractional duration
// cannot be expressed. An omitted delay means 0.
TweenSupervise::Tweener<int> TweenSupervise::ShiftyIntervalByInt(int start, LuaFunction callback,
                                                                 int end, int duration,
                                                                 std::optional<float> delay) {
  auto t = ToLua<int>(start, std::move(callback), end, static_cast<float>(duration));
  t->SetDelay(delay.value_or(0));
  return t;
}

TweenSupervise::Tweener<float> TweenSupervise::ShiftyIntervalByFloat(float start,
                                                                     LuaFunction callback,
                                                                     float end, float duration,
                                                                     std::optional<float> delay) {
  auto t = ToLua<float>(start, std::move(callback), end, duration);
  t->SetDelay(delay.value_or(0));
  return t;
}

// Fades a whole subtree. Unlike in the value tweens above, the Lua callback is not called for each
// step but on completion, without arguments. No live transform is demanded: if it is missing or
// dies, the steps do nothing while the tween and its completion callback carry on.
TweenSupervise::TweenPtr TweenSupervise::ShiftyIntervalToAlphaByParent(
    const TransformPtr& transform, LuaFunction callback, float startAlpha, float endAlpha,
    float duration) {
  std::weak_ptr<host::Transform> weak = transform;
  auto t = Manager().To<float>([startAlpha] { return startAlpha; },
                               [weak](const float& a) {
                                 auto root = weak.lock();
                                 if (!host::Alive(root)) return;
                                 // The subtree is collected anew on every step, so children added
                                 // or activated during the fade take the current alpha from the
                                 // next step on. The price is a full walk each time, which matters
                                 // for large hierarchies.
                                 std::vector<TransformPtr> all;
                                 CollectActive(root, all);
                                 for (const auto& each : all) {
                                   SetGraphicAlpha(each->gameObject(), a);
                                 }
                               },
                               endAlpha, duration);
  t->OnComplete([callback] { callback.Call(); });
  return t;
}

// ---- 2. time scale ------------------------------------------------------------------------------

TweenSupervise::Tweener<float> TweenSupervise::DOTimeScale(const TweenPtr& tweener, float endValue,
                                                           float duration) {
  // Animates the time scale of another tween. The getter reads the scale when the library asks for
  // it, so the change begins from the current value and not from a fixed one. The other tween is
  // held weakly by both lambdas: once it is gone, the getter answers 1 and the setter does
  // nothing.
  if (!Usable(tweener)) return nullptr;
  std::weak_ptr<tw::Tween> weak = tweener;
  auto t = Manager().To<float>(
      [weak] {
        auto s = weak.lock();
        return s ? s->TimeScale() : 1.0f;
      },
      [weak](const float& v) {
        if (auto s = weak.lock()) s->SetTimeScale(v);
      },
      endValue, duration);
  // Recording the driven tween as the target lets a selection by target find this helper tween.
  t->SetTarget(tw::ObjectRef(tweener));
  return t;
}

// ---- 3. transform shortcuts ---------------------------------------------------------------------

#define ORV_NEED_TRANSFORM(t)                            \
  if (!host::Alive(t)) {                                 \
    tw::Report(tw::LogEvent::NullTween, "no transform"); \
    return nullptr;                                      \
  }

TweenSupervise::TweenPtr TweenSupervise::DOBlendableMoveBy(const TransformPtr& t, Vector3 by,
                                                           float duration,
                                                           std::optional<bool> snapping) {
  // The macro returns from the enclosing function, so the line after it runs only with a live
  // transform. A script that chains a setter onto the resulting null gets it reported again by
  // Usable, and null is passed along.
  ORV_NEED_TRANSFORM(t);
  return tw::DoBlendableMoveBy(Manager(), t, by, duration, snapping.value_or(false), false);
}
TweenSupervise::TweenPtr TweenSupervise::DOBlendableLocalMoveBy(const TransformPtr& t, Vector3 by,
                                                                float duration,
                                                                std::optional<bool> snapping) {
  ORV_NEED_TRANSFORM(t);
  // The final flag is the only difference from DOBlendableMoveBy: true selects local space, false
  // world space. The rotation, axis and path shortcuts tell their two forms apart in the same way.
  return tw::DoBlendableMoveBy(Manager(), t, by, duration, snapping.value_or(false), true);
}
TweenSupervise::TweenPtr TweenSupervise::DOBlendableRotateBy(const TransformPtr& t, Vector3 by,
                                                             float duration,
                                                             std::optional<int> mode) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoBlendableRotateBy(Manager(), t, by, duration, ModeOf(mode), false);
}
TweenSupervise::TweenPtr TweenSupervise::DOBlendableLocalRotateBy(const TransformPtr& t, Vector3 by,
                                                                  float duration,
                                                                  std::optional<int> mode) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoBlendableRotateBy(Manager(), t, by, duration, ModeOf(mode), true);
}
TweenSupervise::TweenPtr TweenSupervise::DOBlendablePunchRotation(const TransformPtr& t,
                                                                  Vector3 punch, float duration,
                                                                  std::optional<int> vibrato,
                                                                  std::optional<float> elasticity) {
  ORV_NEED_TRANSFORM(t);
  // The defaults of 10 and 1 are repeated in DoPunchPosition, DoPunchScale and DoPunchRotation, so
  // changing them here leaves those three as they are.
  return tw::DoBlendablePunchRotation(Manager(), t, punch, duration, vibrato.value_or(10),
                                      elasticity.value_or(1));
}
TweenSupervise::TweenPtr TweenSupervise::DOBlendableScaleBy(const TransformPtr& t, Vector3 by,
                                                            float duration) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoBlendableScaleBy(Manager(), t, by, duration);
}
TweenSupervise::TweenPtr TweenSupervise::DoMove(const TransformPtr& t, Vector3 end, float duration,
                                                std::optional<bool> snapping) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoMove(Manager(), t, end, duration, snapping.value_or(false));
}
TweenSupervise::TweenPtr TweenSupervise::DoLocalMove(const TransformPtr& t, Vector3 end,
                                                     float duration, std::optional<bool> snapping) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoLocalMove(Manager(), t, end, duration, snapping.value_or(false));
}

// Writes the single-axis moves, which differ only in name, axis and space. ORV_NEED_TRANSFORM is
// expanded where this macro is used, not where it is defined, so it has to stay defined until the
// last use below.
#define ORV_MOVE_AXIS(Name, axis, local)                                                          \
  TweenSupervise::TweenPtr TweenSupervise::Name(const TransformPtr& t, float end, float duration, \
                                                std::optional<bool> snapping) {                   \
    ORV_NEED_TRANSFORM(t);                                                                        \
    return tw::DoMoveAxis(Manager(), t, axis, end, duration, snapping.value_or(false), local);    \
  }
ORV_MOVE_AXIS(DoMoveX, tw::kAxisX, false)
ORV_MOVE_AXIS(DoMoveY, tw::kAxisY, false)
ORV_MOVE_AXIS(DoMoveZ, tw::kAxisZ, false)
ORV_MOVE_AXIS(DoLocalMoveX, tw::kAxisX, true)
ORV_MOVE_AXIS(DoLocalMoveY, tw::kAxisY, true)
ORV_MOVE_AXIS(DoLocalMoveZ, tw::kAxisZ, true)
#undef ORV_MOVE_AXIS

TweenSupervise::TweenPtr TweenSupervise::DoRotate(const TransformPtr& t, Vector3 end,
                                                  float duration, std::optional<int> mode) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoRotate(Manager(), t, end, duration, ModeOf(mode), false);
}
TweenSupervise::TweenPtr TweenSupervise::DoLocalRotate(const TransformPtr& t, Vector3 end,
                                                       float duration, std::optional<int> mode) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoRotate(Manager(), t, end, duration, ModeOf(mode), true);
}
TweenSupervise::TweenPtr TweenSupervise::DoRotateQuaternion(const TransformPtr& t,
                                                            host::Quaternion end, float duration) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoRotateQuaternion(Manager(), t, end, duration, false);
}
TweenSupervise::TweenPtr TweenSupervise::DoLocalRotateQuaternion(const TransformPtr& t,
                                                                 host::Quaternion end,
                                                                 float duration) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoRotateQuaternion(Manager(), t, end, duration, true);
}
TweenSupervise::TweenPtr TweenSupervise::DoScale(const TransformPtr& t, Vector3 end,
                                                 float duration) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoScale(Manager(), t, end, duration);
}
TweenSupervise::TweenPtr TweenSupervise::DoScaleUniform(const TransformPtr& t, float end,
                                                        float duration) {
  ORV_NEED_TRANSFORM(t);
  // A uniform scale is the vector scale with one number repeated: an end of 2 becomes (2, 2, 2).
  return tw::DoScale(Manager(), t, {end, end, end}, duration);
}
TweenSupervise::TweenPtr TweenSupervise::DoScaleX(const TransformPtr& t, float end,
                                                  float duration) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoScaleAxis(Manager(), t, tw::kAxisX, end, duration);
}
TweenSupervise::TweenPtr TweenSupervise::DoScaleY(const TransformPtr& t, float end,
                                                  float duration) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoScaleAxis(Manager(), t, tw::kAxisY, end, duration);
}
TweenSupervise::TweenPtr TweenSupervise::DoScaleZ(const TransformPtr& t, float end,
                                                  float duration) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoScaleAxis(Manager(), t, tw::kAxisZ, end, duration);
}
TweenSupervise::TweenPtr TweenSupervise::DoLookAt(const TransformPtr& t, Vector3 towards,
                                                  float duration, std::optional<int> axis,
                                                  std::optional<Vector3> up) {
  ORV_NEED_TRANSFORM(t);
  // A missing axis becomes kAxisNone, while a missing up vector is passed on still empty, which
  // leaves that choice to the library.
  return tw::DoLookAt(Manager(), t, towards, duration, axis.value_or(tw::kAxisNone), up);
}
TweenSupervise::TweenPtr TweenSupervise::DoPunchPosition(const TransformPtr& t, Vector3 punch,
                                                         float duration, std::optional<int> vibrato,
                                                         std::optional<float> elasticity,
                                                         std::optional<bool> snapping) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoPunchPosition(Manager(), t, punch, duration, vibrato.value_or(10),
                             elasticity.value_or(1), snapping.value_or(false));
}
TweenSupervise::TweenPtr TweenSupervise::DoPunchScale(const TransformPtr& t, Vector3 punch,
                                                      float duration, std::optional<int> vibrato,
                                                      std::optional<float> elasticity) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoPunchScale(Manager(), t, punch, duration, vibrato.value_or(10),
                          elasticity.value_or(1));
}
TweenSupervise::TweenPtr TweenSupervise::DoPunchRotation(const TransformPtr& t, Vector3 punch,
                                                         float duration, std::optional<int> vibrato,
                                                         std::optional<float> elasticity) {
  ORV_NEED_TRANSFORM(t);
  return tw::DoPunchRotation(Manager(), t, punch, duration, vibrato.value_or(10),
                             elasticity.value_or(1));
}
TweenSupervise::TweenPtr TweenSupervise::DoShakePosition(const TransformPtr& t, float duration,
                                                         std::optional<float> strength,
                                                         std::optional<int> vibrato,
                                                         std::optional<float> randomness,
                                                         std::optional<bool> snapping,
                                                         std::optional<bool> fadeOut) {
  ORV_NEED_TRANSFORM(t);
  // Fading out is on unless the script passes false, whereas snapping is off unless it passes
  // true, so leaving out the last two arguments is not the same as passing false for both.
  return tw::DoShakePosition(Manager(), t, duration, strength.value_or(1), vibrato.value_or(10),
                             randomness.value_or(90), snapping.value_or(false),
                             fadeOut.value_or(true));
}

// ---- 4. paths -----------------------------------------------------------------------------------

namespace {
// Shared by the world and local path calls, which check the transform before coming here. Only
// pathType 1 gives CatmullRom; any other number is Linear. An omitted pathMode counts as 1, and
// one outside 0 to 3 falls back to Full3D. So pathType 2 with pathMode 7 gives a linear Full3D
// path.
std::shared_ptr<tw::PathTweener> MakePath(const TweenSupervise::TransformPtr& t,
                                          std::vector<Vector3> waypoints, float duration,
                                          std::optional<int> pathType, std::optional<int> pathMode,
                                          std::optional<int> resolution, bool local) {
  const int type = pathType.value_or(0);
  const int mode = pathMode.value_or(1);
  return tw::DoPath(Manager(), t, std::move(waypoints), duration,
                    type == 1 ? tw::PathType::CatmullRom : tw::PathType::Linear,
                    mode >= 0 && mode <= 3 ? static_cast<tw::PathMode>(mode) : tw::PathMode::Full3D,
                    resolution.value_or(10), local);
}
}  // namespace

// The last argument is accepted so that scripts may pass a gizmo color, but it has no effect on
// the tween.
TweenSupervise::TweenPtr TweenSupervise::DoPath(const TransformPtr& t,
                                                std::vector<Vector3> waypoints, float duration,
                                                std::optional<int> pathType,
                                                std::optional<int> pathMode,
                                                std::optional<int> resolution,
                                                std::optional<Color> /*gizmoColor*/) {
  ORV_NEED_TRANSFORM(t);
  return MakePath(t, std::move(waypoints), duration, pathType, pathMode, resolution, false);
}

TweenSupervise::TweenPtr TweenSupervise::DoLocalPath(const TransformPtr& t,
                                                     std::vector<Vector3> waypoints, float duration,
                                                     std::optional<int> pathType,
                                                     std::optional<int> pathMode,
                                                     std::optional<int> resolution,
                                                     std::optional<Color> /*gizmoColor*/) {
  ORV_NEED_TRANSFORM(t);
  auto p = MakePath(t, std::move(waypoints), duration, pathType, pathMode, resolution, true);
  // Local paths get these options on top of what DoPath sets up. The axis constants are bit flags
  // joined into one mask, and this one leaves out Z.
  p->SetOptions(true, tw::kAxisNone, tw::kAxisX | tw::kAxisY | tw::kAxisW);
  return p;
}
#undef ORV_NEED_TRANSFORM

// ---- 5. path callbacks --------------------------------------------------------------------------

TweenSupervise::TweenPtr TweenSupervise::SetOnWaypointChange(const TweenPtr& tweener,
                                                             LuaFunction callback) {
  // Only null is tested here; a handle to a tween that is not a path goes on to the library
  // unchanged.
  if (!Usable(tweener)) return nullptr;
  tweener->OnWaypointChange([callback](int index) { callback.Call(index); });
  return tweener;
}

// Adds a handler for path orientation events. An empty function is ignored, and one that is
// already listed is not added again, so it runs once per event and a single removal is enough to
// stop it.
void TweenSupervise::RegisterOnPathEvent(LuaFunction callback) {
  if (!callback) return;
  for (const auto& f : m_OnPathTweenSetOrientationCallBacks) {
    if (SameFunction(f, callback)) return;
  }
  m_OnPathTweenSetOrientationCallBacks.push_back(std::move(callback));
}

// Removes the handler that is the same Lua function, even when the script passes a different
// holder for it. The search ends at the first match, which suffices because registration admits no
// duplicates; an unknown function changes nothing.
void TweenSupervise::RemoveRegisterOnPathEvent(LuaFunction callback) {
  auto& list = m_OnPathTweenSetOrientationCallBacks;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (SameFunction(*it, callback)) {
      // The entry is moved out first so that its reference outlives the erase and is released when
      // the list no longer contains it. Returning right away matters as well, since the erase
      // invalidates the iterator.
      LuaFunction held = std::move(*it);
      list.erase(it);
      held.Release();
      callback.Release();
      return;
    }
  }
}

// ---- 6. settings --------------------------------------------------------------------------------

TweenSupervise::TweenPtr TweenSupervise::SetAutoKill(const TweenPtr& t, bool autoKill) {
  // Pattern of the settings below: a null handle is reported and left alone, and the handle is
  // returned either way, so a chain of calls in a script goes on.
  if (Usable(t)) t->SetAutoKill(autoKill);
  return t;
}
TweenSupervise::TweenPtr TweenSupervise::SetId(const TweenPtr& t, int id) {
  if (Usable(t)) t->SetId(id);
  return t;
}
TweenSupervise::TweenPtr TweenSupervise::SetId(const TweenPtr& t, std::string id) {
  if (Usable(t)) t->SetId(std::move(id));
  return t;
}
TweenSupervise::TweenPtr TweenSupervise::SetId(const TweenPtr& t, const ObjectPtr& id) {
  // TweenerPause builds its object selector with the same RefOf, so an object used as an id here
  // can be used to pause the tween later.
  if (Usable(t)) t->SetId(tw::RefOf(id));
  return t;
}
// The target set here is what DOKill, DOPause and the other calls that select by target look for.
TweenSupervise::TweenPtr TweenSupervise::SetTarget(const TweenPtr& t, const ObjectPtr& target) {
  if (Usable(t)) t->SetTarget(tw::RefOf(target));
  return t;
}
TweenSupervise::TweenPtr TweenSupervise::SetLoops(const TweenPtr& t, int loops,
                                                  std::optional<int> loopType) {
  if (!Usable(t)) return t;
  // An omitted loop type counts as 0. The values 0 to 2 are cast as they are and anything else
  // becomes Restart, so 3 or -1 cannot put an undefined loop type into the tween.
  const int type = loopType.value_or(0);
  t->SetLoops(loops,
              type >= 0 && type <= 2 ? static_cast<tw::LoopType>(type) : tw::LoopType::Restart);
  return t;
}
TweenSupervise::TweenPtr TweenSupervise::SetEase(const TweenPtr& t, int ease,
                                                 std::optional<float> overshoot) {
  if (!Usable(t)) return t;
  // Without an overshoot the shorter call is used, so the library applies its own default and no
  // number has to be made up here.
  if (overshoot) {
    t->SetEase(tw::EaseFromCode(ease), *overshoot);
  } else {
    t->SetEase(tw::EaseFromCode(ease));
  }
  return t;
}
// The third argument may be passed but is ignored; only the delay reaches the tween.
TweenSupervise::TweenPtr TweenSupervise::SetDelay(const TweenPtr& t, float delay,
                                                  std::optional<bool> /*delayCom*/) {
  if (Usable(t)) t->SetDelay(delay);
  return t;
}

// ---- 7. callbacks -------------------------------------------------------------------------------

#define ORV_ON(Name)                                                                       \
  TweenSupervise::TweenPtr TweenSupervise::Name(const TweenPtr& t, LuaFunction callback) { \
    if (Usable(t)) t->Name([callback] { callback.Call(); });                               \
    return t;                                                                              \
  }
// Each line defines a method that attaches a Lua function to the tween hook of the same name. The
// lambda keeps its own copy of the function and calls it without arguments. As with the settings,
// a null handle is reported and returned.
ORV_ON(OnStart)
ORV_ON(OnPlay)
ORV_ON(OnPause)
ORV_ON(OnUpdate)
ORV_ON(OnComplete)
ORV_ON(OnKill)
#undef ORV_ON

// ---- 8. control ---------------------------------------------------------------------------------

void TweenSupervise::Kill(const TweenPtr& t) {
  if (Usable(t)) t->Kill(false);
}
int TweenSupervise::TweenerPause(int id) { return Manager().Pause(tw::Selector::ById(id)); }
int TweenSupervise::TweenerPause(std::string id) {
  return Manager().Pause(tw::Selector::ById(std::move(id)));
}
int TweenSupervise::TweenerPause(const ObjectPtr& id) {
  // A null id gives 0 without asking the manager, so no selector is ever built from an empty
  // object here.
  if (!id) return 0;
  return Manager().Pause(tw::Selector::ById(tw::RefOf(id)));
}
int TweenSupervise::TweenerKill(int id) { return Manager().Kill(tw::Selector::ById(id), false); }
// This and TweenerkillAll cover the whole default manager, including tweens that other components
// started there, not just those created through this class.
int TweenSupervise::TweenerPauseAll() { return Manager().Pause(tw::Selector::All()); }
int TweenSupervise::TweenerkillAll() { return Manager().Kill(tw::Selector::All(), false); }

// Completes the tweens aimed at one object. Callbacks are left out unless the script asks for
// them, and a null target gives 0 without a report.
int TweenSupervise::DOComplete(const ObjectPtr& target, std::optional<bool> withCallbacks) {
  if (!target) return 0;
  return Manager().Complete(tw::Selector::ByTarget(KeyOf(target)), withCallbacks.value_or(false));
}

// Kills the tweens aimed at the transform or at any descendant reached through active children.
// For a panel with an active icon and an inactive badge, the tweens of the panel and the icon are
// killed and those of the badge go on. A dead transform is ignored without a report.
void TweenSupervise::DOKill(const TransformPtr& transform, std::optional<bool> withCallbacks) {
  if (!host::Alive(transform)) return;
  std::vector<TransformPtr> all;
  // The list is complete before the first kill, so a callback that changes the hierarchy does not
  // disturb the loop, and its shared pointers keep each transform in memory until the end.
  CollectActive(transform, all);
  for (const auto& t : all) {
    Manager().Kill(tw::Selector::ByTarget(KeyOf(t)), withCallbacks.value_or(false));
  }
}

// From here to DOPlay only tweens aimed at the given object itself are selected; unlike DOKill,
// these calls do not go down to its children.
int TweenSupervise::DOFlip(const ObjectPtr& target) {
  if (!target) return 0;
  return Manager().Flip(tw::Selector::ByTarget(KeyOf(target)));
}
int TweenSupervise::DOGoto(const ObjectPtr& target, float to, std::optional<bool> andPlay) {
  if (!target) return 0;
  // The tweens are not asked to play on from the new position unless andPlay is passed as true.
  return Manager().Goto(tw::Selector::ByTarget(KeyOf(target)), to, andPlay.value_or(false));
}
int TweenSupervise::DOPause(const ObjectPtr& target) {
  if (!target) return 0;
  return Manager().Pause(tw::Selector::ByTarget(KeyOf(target)));
}
int TweenSupervise::DOPlay(const ObjectPtr& target) {
  if (!target) return 0;
  return Manager().Play(tw::Selector::ByTarget(KeyOf(target)));
}

// ---- 9. factories -------------------------------------------------------------------------------

std::shared_ptr<tw::Sequence> TweenSupervise::GetTweenSequence() { return Manager().NewSequence(); }

// Can be called repeatedly on one object: an existing component is returned with its current
// settings, and a new one is added only when there is none. A dead object gives null.
std::shared_ptr<TweenPosition> TweenSupervise::AddTweenPosition(
    const std::shared_ptr<host::SceneObject>& go) {
  if (!host::Alive(go)) return nullptr;
  if (auto existing = go->GetComponent<TweenPosition>()) return existing;
  return go->AddComponent<TweenPosition>();
}

std::shared_ptr<TweenAlpha> TweenSupervise::AddTweenAlpha(
    const std::shared_ptr<host::SceneObject>& go) {
  if (!host::Alive(go)) return nullptr;
  // Looking for an existing component first keeps repeated calls from stacking several alpha
  // tweens on one object.
  if (auto existing = go->GetComponent<TweenAlpha>()) return existing;
  return go->AddComponent<TweenAlpha>();
}

}  // namespace orv
