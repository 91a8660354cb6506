#pragma once
// The Lua tween facade: a single instance that Lua reaches through the bindings. It creates value
// tweens whose steps go to Lua, starts transform and path tweens, sets ids, targets, loops,
// easing, delays and Lua callbacks on a tween, controls tweens by handle, id and target, makes
// sequences and puts the tween components onto scene objects. Every tween it makes belongs to
// the process's tween manager (TweenManager::Default), which the host frame loop advances.
//
// Lua references: those captured by a tween's steps and callbacks live exactly as long as that
// tween (killing it releases them); the path-event list holds its own until
// RemoveRegisterOnPathEvent. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "host/lua/ref.h"
#include "host/math/color.h"
#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/math/vector4.h"
#include "host/scene/scene_object.h"
#include "host/tween/offset_tweener.h"
#include "host/tween/path_tweener.h"
#include "host/tween/sequence.h"
#include "host/tween/value_tweener.h"

namespace orv {

class TweenAlpha;
class TweenPosition;

class TweenSupervise : public Singleton<TweenSupervise> {
 public:
  using TweenPtr = host::tween::TweenPtr;
  using TransformPtr = std::shared_ptr<host::Transform>;
  using ObjectPtr = std::shared_ptr<host::Object>;
  using LuaFunction = host::lua::FunctionRef;
  template <typename T>
  using Tweener = std::shared_ptr<host::tween::ValueTweener<T>>;

  // Subscribes the path-orientation handler (once per process) and connects the library's log.
  TweenSupervise();

  // Routes the tweening library's reports to the Debugger facade (idempotent).
  static void ConnectLibrary();

  // 1. Value tweens whose steps go to Lua. The start value is always the one given.
  std::shared_ptr<host::tween::OffsetTweener> ShiftyIntervalShake(host::Vector3 start,
                                                                  LuaFunction callback,
                                                                  float duration);
  Tweener<std::string> ShiftyIntervalByString(std::string start, LuaFunction callback,
                                              std::string end, float duration);
  Tweener<host::Vector2> ShiftyIntervalByDOVector2(host::Vector2 start, LuaFunction callback,
                                                   host::Vector2 end, float duration);
  Tweener<host::Vector3> ShiftyIntervalByDOVector3(host::Vector3 start, LuaFunction callback,
                                                   host::Vector3 end, float duration);
  // The 4-vector has no Lua value type of its own: the binding hands the steps over itself.
  Tweener<host::Vector4> ShiftyIntervalByDOVector4(host::Vector4 start,
                                                   std::function<void(const host::Vector4&)> step,
                                                   host::Vector4 end, float duration);
  Tweener<host::Color> ShiftyIntervalByColor(host::Color start, LuaFunction callback,
                                             host::Color end, float duration);
  Tweener<host::Vector3> ShiftyIntervalByDOVector3ToAxis(host::Vector3 start, LuaFunction callback,
                                                         float endValue, float duration,
                                                         std::optional<int> axis);
  Tweener<host::Color> ShiftyIntervalByDOVector3ToAlpha(host::Color start, LuaFunction callback,
                                                        float endAlpha, float duration);
  // The duration is whole seconds (a fraction from Lua is cut off by the binding's int).
  Tweener<int> ShiftyIntervalByInt(int start, LuaFunction callback, int end, int duration,
                                   std::optional<float> delay);
  Tweener<float> ShiftyIntervalByFloat(float start, LuaFunction callback, float end, float duration,
                                       std::optional<float> delay);
  // Sets the alpha of every maskable graphic on the transform and its active descendants each
  // step; calls `callback` once, without arguments, on completion. Returns the tween.
  TweenPtr ShiftyIntervalToAlphaByParent(const TransformPtr& transform, LuaFunction callback,
                                         float startAlpha, float endAlpha, float duration);

  // 2. The time scale of `tweener` from its current value to endValue; targeted at `tweener`.
  Tweener<float> DOTimeScale(const TweenPtr& tweener, float endValue, float duration);

  // 3. Transform shortcuts (null transform: null).
  TweenPtr DOBlendableMoveBy(const TransformPtr& t, host::Vector3 by, float duration,
                             std::optional<bool> snapping);
  TweenPtr DOBlendableLocalMoveBy(const TransformPtr& t, host::Vector3 by, float duration,
                                  std::optional<bool> snapping);
  TweenPtr DOBlendableRotateBy(const TransformPtr& t, host::Vector3 by, float duration,
                               std::optional<int> mode);
  TweenPtr DOBlendableLocalRotateBy(const TransformPtr& t, host::Vector3 by, float duration,
                                    std::optional<int> mode);
  TweenPtr DOBlendablePunchRotation(const TransformPtr& t, host::Vector3 punch, float duration,
                                    std::optional<int> vibrato, std::optional<float> elasticity);
  TweenPtr DOBlendableScaleBy(const TransformPtr& t, host::Vector3 by, float duration);
  TweenPtr DoMove(const TransformPtr& t, host::Vector3 end, float duration,
                  std::optional<bool> snapping);
  TweenPtr DoLocalMove(const TransformPtr& t, host::Vector3 end, float duration,
                       std::optional<bool> snapping);
  TweenPtr DoMoveX(const TransformPtr& t, float end, float duration, std::optional<bool> snapping);
  TweenPtr DoMoveY(const TransformPtr& t, float end, float duration, std::optional<bool> snapping);
  TweenPtr DoMoveZ(const TransformPtr& t, float end, float duration, std::optional<bool> snapping);
  TweenPtr DoLocalMoveX(const TransformPtr& t, float end, float duration,
                        std::optional<bool> snapping);
  TweenPtr DoLocalMoveY(const TransformPtr& t, float end, float duration,
                        std::optional<bool> snapping);
  TweenPtr DoLocalMoveZ(const TransformPtr& t, float end, float duration,
                        std::optional<bool> snapping);
  // mode: 0 fast (the short way), 1 beyond 360 degrees, 2 add on world axes, 3 add on local axes.
  TweenPtr DoRotate(const TransformPtr& t, host::Vector3 end, float duration,
                    std::optional<int> mode);
  TweenPtr DoLocalRotate(const TransformPtr& t, host::Vector3 end, float duration,
                         std::optional<int> mode);
  TweenPtr DoRotateQuaternion(const TransformPtr& t, host::Quaternion end, float duration);
  TweenPtr DoLocalRotateQuaternion(const TransformPtr& t, host::Quaternion end, float duration);
  TweenPtr DoScale(const TransformPtr& t, host::Vector3 end, float duration);
  TweenPtr DoScaleUniform(const TransformPtr& t, float end, float duration);
  TweenPtr DoScaleX(const TransformPtr& t, float end, float duration);
  TweenPtr DoScaleY(const TransformPtr& t, float end, float duration);
  TweenPtr DoScaleZ(const TransformPtr& t, float end, float duration);
  TweenPtr DoLookAt(const TransformPtr& t, host::Vector3 towards, float duration,
                    std::optional<int> axis, std::optional<host::Vector3> up);
  TweenPtr DoPunchPosition(const TransformPtr& t, host::Vector3 punch, float duration,
                           std::optional<int> vibrato, std::optional<float> elasticity,
                           std::optional<bool> snapping);
  TweenPtr DoPunchScale(const TransformPtr& t, host::Vector3 punch, float duration,
                        std::optional<int> vibrato, std::optional<float> elasticity);
  TweenPtr DoPunchRotation(const TransformPtr& t, host::Vector3 punch, float duration,
                           std::optional<int> vibrato, std::optional<float> elasticity);
  TweenPtr DoShakePosition(const TransformPtr& t, float duration, std::optional<float> strength,
                           std::optional<int> vibrato, std::optional<float> randomness,
                           std::optional<bool> snapping, std::optional<bool> fadeOut);

  // 4. Paths. DoPath keeps the library's default path options; DoLocalPath closes the path and
  // locks the orientation's rotation on X, Y and W (axis flags 22).
  TweenPtr DoPath(const TransformPtr& t, std::vector<host::Vector3> waypoints, float duration,
                  std::optional<int> pathType, std::optional<int> pathMode,
                  std::optional<int> resolution, std::optional<host::Color> gizmoColor);
  TweenPtr DoLocalPath(const TransformPtr& t, std::vector<host::Vector3> waypoints, float duration,
                       std::optional<int> pathType, std::optional<int> pathMode,
                       std::optional<int> resolution, std::optional<host::Color> gizmoColor);

  // 5. Path callbacks.
  TweenPtr SetOnWaypointChange(const TweenPtr& tweener, LuaFunction callback);
  void RegisterOnPathEvent(LuaFunction callback);
  void RemoveRegisterOnPathEvent(LuaFunction callback);
  static int GetLockAxis(int x, int y, int z, int w) { return x | y | z | w; }

  // 6. Settings, each returning the tweener.
  TweenPtr SetAutoKill(const TweenPtr& tweener, bool autoKill);
  TweenPtr SetId(const TweenPtr& tweener, int id);
  TweenPtr SetId(const TweenPtr& tweener, std::string id);
  TweenPtr SetId(const TweenPtr& tweener, const ObjectPtr& id);
  TweenPtr SetTarget(const TweenPtr& tweener, const ObjectPtr& target);
  TweenPtr SetLoops(const TweenPtr& tweener, int loops, std::optional<int> loopType);
  TweenPtr SetEase(const TweenPtr& tweener, int ease, std::optional<float> overshoot);
  // delayCom is accepted and has no effect.
  TweenPtr SetDelay(const TweenPtr& tweener, float delay, std::optional<bool> delayCom);

  // 7. Callbacks without arguments, each replacing the earlier one of its kind.
  TweenPtr OnStart(const TweenPtr& tweener, LuaFunction callback);
  TweenPtr OnPlay(const TweenPtr& tweener, LuaFunction callback);
  TweenPtr OnPause(const TweenPtr& tweener, LuaFunction callback);
  TweenPtr OnUpdate(const TweenPtr& tweener, LuaFunction callback);
  TweenPtr OnComplete(const TweenPtr& tweener, LuaFunction callback);
  TweenPtr OnKill(const TweenPtr& tweener, LuaFunction callback);

  // 8. Control; counts are the tweens touched (0 when nothing matched).
  void Kill(const TweenPtr& tweenOrSequence);
  int TweenerPause(int id);
  int TweenerPause(std::string id);
  int TweenerPause(const ObjectPtr& id);
  int TweenerKill(int id);
  int TweenerPauseAll();
  int TweenerkillAll();
  int DOComplete(const ObjectPtr& target, std::optional<bool> withCallbacks);
  // The tweens of the transform and of its active descendants.
  void DOKill(const TransformPtr& transform, std::optional<bool> withCallbacks);
  int DOFlip(const ObjectPtr& target);
  int DOGoto(const ObjectPtr& target, float to, std::optional<bool> andPlay);
  int DOPause(const ObjectPtr& target);
  int DOPlay(const ObjectPtr& target);

  // 9. Factories.
  std::shared_ptr<host::tween::Sequence> GetTweenSequence();
  std::shared_ptr<TweenPosition> AddTweenPosition(const std::shared_ptr<host::SceneObject>& go);
  std::shared_ptr<TweenAlpha> AddTweenAlpha(const std::shared_ptr<host::SceneObject>& go);

  std::vector<LuaFunction> m_OnPathTweenSetOrientationCallBacks;

 private:
  // Calls the path-event list with one orientation notification.
  void NotifyPathOrientation(const host::tween::PathOptions& options,
                             host::tween::PathTweener& tween, const host::Quaternion& rotation,
                             const host::tween::ObjectRef& target);
};

}  // namespace orv
