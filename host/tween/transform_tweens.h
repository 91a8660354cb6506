#pragma once
// Transform shortcuts of the tweening library: each builds a tween of a host transform, targeted
// at that transform (held weakly: a destroyed transform ends the tween quietly) and registered
// with the given manager. Rotate modes: Fast turns the short way to the end rotation;
// FastBeyond360 moves the Euler angles themselves (so -360 about z is one full turn); WorldAxisAdd
// and LocalAxisAdd turn by the Euler offset about the world or the local axes. The blendable
// forms add their change to the transform each update instead of setting it, so several of them
// on one transform combine.

#include <memory>
#include <optional>

#include "host/scene/transform.h"
#include "host/tween/offset_tweener.h"
#include "host/tween/path_tweener.h"
#include "host/tween/tween_manager.h"
#include "host/tween/value_tweener.h"

namespace orv::host::tween {

using TransformPtr = std::shared_ptr<Transform>;

// The weak identity of a host object, which also tells a destroyed one.
ObjectRef RefOf(const std::shared_ptr<Object>& object);
// The host object behind an identity made by RefOf, while it is alive; null otherwise.
std::shared_ptr<Object> ObjectOf(const ObjectRef& ref);

std::shared_ptr<Vector3Tweener> DoMove(TweenManager& m, const TransformPtr& t, Vector3 end,
                                       float duration, bool snapping = false);
std::shared_ptr<Vector3Tweener> DoLocalMove(TweenManager& m, const TransformPtr& t, Vector3 end,
                                            float duration, bool snapping = false);
// axis: kAxisX, kAxisY or kAxisZ.
std::shared_ptr<Vector3Tweener> DoMoveAxis(TweenManager& m, const TransformPtr& t, int axis,
                                           float end, float duration, bool snapping, bool local);
TweenPtr DoRotate(TweenManager& m, const TransformPtr& t, Vector3 end_euler, float duration,
                  RotateMode mode = RotateMode::Fast, bool local = false);
TweenPtr DoRotateQuaternion(TweenManager& m, const TransformPtr& t, Quaternion end, float duration,
                            bool local = false);
std::shared_ptr<Vector3Tweener> DoScale(TweenManager& m, const TransformPtr& t, Vector3 end,
                                        float duration);
std::shared_ptr<Vector3Tweener> DoScaleAxis(TweenManager& m, const TransformPtr& t, int axis,
                                            float end, float duration);
// Turns to look at `towards`; axis_constraint keeps those Euler axes; up defaults to world up.
TweenPtr DoLookAt(TweenManager& m, const TransformPtr& t, Vector3 towards, float duration,
                  int axis_constraint = kAxisNone, std::optional<Vector3> up = std::nullopt);
std::shared_ptr<OffsetTweener> DoPunchPosition(TweenManager& m, const TransformPtr& t,
                                               Vector3 punch, float duration, int vibrato = 10,
                                               float elasticity = 1, bool snapping = false);
std::shared_ptr<OffsetTweener> DoPunchScale(TweenManager& m, const TransformPtr& t, Vector3 punch,
                                            float duration, int vibrato = 10, float elasticity = 1);
std::shared_ptr<OffsetTweener> DoPunchRotation(TweenManager& m, const TransformPtr& t,
                                               Vector3 punch, float duration, int vibrato = 10,
                                               float elasticity = 1);
std::shared_ptr<OffsetTweener> DoShakePosition(TweenManager& m, const TransformPtr& t,
                                               float duration, float strength = 1, int vibrato = 10,
                                               float randomness = 90, bool snapping = false,
                                               bool fade_out = true);
std::shared_ptr<PathTweener> DoPath(TweenManager& m, const TransformPtr& t,
                                    std::vector<Vector3> waypoints, float duration,
                                    PathType type = PathType::Linear,
                                    PathMode mode = PathMode::Full3D, int resolution = 10,
                                    bool local = false);

// Blendable: the change since the last update is added, not the value set.
TweenPtr DoBlendableMoveBy(TweenManager& m, const TransformPtr& t, Vector3 by, float duration,
                           bool snapping = false, bool local = false);
TweenPtr DoBlendableRotateBy(TweenManager& m, const TransformPtr& t, Vector3 by_euler,
                             float duration, RotateMode mode = RotateMode::Fast,
                             bool local = false);
TweenPtr DoBlendableScaleBy(TweenManager& m, const TransformPtr& t, Vector3 by, float duration);
TweenPtr DoBlendablePunchRotation(TweenManager& m, const TransformPtr& t, Vector3 punch,
                                  float duration, int vibrato = 10, float elasticity = 1);

}  // namespace orv::host::tween
