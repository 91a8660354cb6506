/*
 * Builds tweens that read and write a Transform's position, rotation and scale. Make wraps a
 * getter and setter pair for plain vector values, while Progress runs a fraction from 0 to 1 and
 * lets a closure compute the result, which suits rotations and additive moves. Punches, shakes and
 * paths go to their own tweener types. The blendable functions add only the change since their
 * last update, so they can overlap with others; the rest write absolute values, and the last
 * writer wins. Each tween gets the transform as its target through RefOf, and ObjectOf turns such
 * a reference back into an object.
 */
#include "host/tween/transform_tweens.h"

#include <cmath>

namespace orv::host::tween {
namespace {

// The address of this function also serves as a mark: ObjectOf accepts only references that carry
// it, which makes the cast from the untyped key valid.
bool IsDestroyedObject(const void* key) { return static_cast<const Object*>(key)->destroyed(); }

// Getter and setter capture the transform weakly: a tween never keeps its transform alive.
template <typename T, typename Get, typename Set>
std::shared_ptr<ValueTweener<T>> Make(TweenManager& m, const TransformPtr& t, T end, float duration,
                                      Get get, Set set) {
  std::weak_ptr<Transform> weak = t;
  auto tw = m.To<T>(
      [weak, get] {
        // Once the transform is gone the getter yields a default value and the setter does
        // nothing, so a late update is harmless to the tween.
        auto s = weak.lock();
        return s ? get(*s) : T{};
      },
      [weak, set](const T& v) {
        if (auto s = weak.lock()) set(*s, v);
      },
      end, duration);
  tw->SetTarget(RefOf(t));
  return tw;
}

// `axis` is a bit mask, so several components can take the same value. With kAxisY and 5, a zero
// vector becomes (0, 5, 0).
Vector3 Component(Vector3 v, int axis, float value) {
  if (axis & kAxisX) v.x = value;
  if (axis & kAxisY) v.y = value;
  if (axis & kAxisZ) v.z = value;
  return v;
}

Quaternion GetRotation(const Transform& t, bool local) {
  return local ? t.localRotation() : t.rotation();
}
void SetRotation(Transform& t, bool local, const Quaternion& q) {
  if (local) {
    t.SetLocalRotation(q);
  } else {
    t.SetRotation(q);
  }
}

// A float 0 -> 1 tween whose setter turns the fraction into the transform's value.
TweenPtr Progress(TweenManager& m, const TransformPtr& t, float duration,
                  std::function<void(Transform&, float)> apply,
                  std::function<void(Transform&)> begin = nullptr) {
  // The flag is held by pointer because the setter is a std::function, whose copies must agree on
  // whether `begin` has run.
  std::weak_ptr<Transform> weak = t;
  auto began = std::make_shared<bool>(false);
  auto tw = m.To<float>([] { return 0.0f; },
                        [weak, apply, begin, began](const float& f) {
                          auto s = weak.lock();
                          if (!s) return;
                          // `begin` runs on the first write, not at creation, so a delayed or
                          // sequenced tween picks up the pose the transform has by then. It runs
                          // once; later loops reuse the same start.
                          if (!*began) {
                            *began = true;
                            if (begin) begin(*s);
                          }
                          apply(*s, f);
                        },
                        1.0f, duration);
  tw->SetTarget(RefOf(t));
  return tw;
}

}  // namespace

// A null pointer gives an empty reference. The argument converts to Object before the key is
// taken, so the key matches what IsDestroyedObject and ObjectOf cast to.
ObjectRef RefOf(const std::shared_ptr<Object>& object) {
  return object ? ObjectRef(object, &IsDestroyedObject) : ObjectRef();
}

std::shared_ptr<Object> ObjectOf(const ObjectRef& ref) {
  // References made with another dead test may be keyed by something that is not an Object, so
  // they give null, as do those no longer alive.
  if (ref.deadTest() != &IsDestroyedObject || !ref.Alive()) return nullptr;
  std::shared_ptr<const void> owner = ref.Lock();
  if (!owner) return nullptr;
  // RefOf keyed the identity by the Object itself, so the key is that object's address.
  return std::shared_ptr<Object>(owner, const_cast<Object*>(static_cast<const Object*>(ref.key())));
}

std::shared_ptr<Vector3Tweener> DoMove(TweenManager& m, const TransformPtr& t, Vector3 end,
                                       float duration, bool snapping) {
  auto tw = Make<Vector3>(
      m, t, end, duration, [](const Transform& s) { return s.position(); },
      [](Transform& s, const Vector3& v) { s.SetPosition(v); });
  tw->SetSnapping(snapping);
  return tw;
}

std::shared_ptr<Vector3Tweener> DoLocalMove(TweenManager& m, const TransformPtr& t, Vector3 end,
                                            float duration, bool snapping) {
  auto tw = Make<Vector3>(
      m, t, end, duration, [](const Transform& s) { return s.localPosition(); },
      [](Transform& s, const Vector3& v) { s.SetLocalPosition(v); });
  tw->SetSnapping(snapping);
  return tw;
}

// The unused components of the end value are zero and have no effect, because SetAxis limits the
// tween to the chosen axes.
std::shared_ptr<Vector3Tweener> DoMoveAxis(TweenManager& m, const TransformPtr& t, int axis,
                                           float end, float duration, bool snapping, bool local) {
  auto tw = local ? DoLocalMove(m, t, Component({}, axis, end), duration, snapping)
                  : DoMove(m, t, Component({}, axis, end), duration, snapping);
  tw->SetAxis(axis);
  return tw;
}

// The pose is captured by `begin` into shared storage that the apply closure reads later. Each
// update is computed from that captured start and not from the current rotation, so rounding does
// not build up, but turns made by others meanwhile are overwritten. In the two add modes
// `end_euler` is an amount to turn by; in the other two it is the final orientation.
TweenPtr DoRotate(TweenManager& m, const TransformPtr& t, Vector3 end_euler, float duration,
                  RotateMode mode, bool local) {
  auto start = std::make_shared<Quaternion>();
  auto start_euler = std::make_shared<Vector3>();
  auto begin = [start, start_euler, local](Transform& s) {
    *start = GetRotation(s, local);
    *start_euler = start->eulerAngles();
  };
  switch (mode) {
    case RotateMode::Fast: {
      // As a quaternion the end keeps no count of whole turns: 370 degrees is the same orientation
      // as 10.
      const Quaternion end = Quaternion::Euler(end_euler);
      return Progress(
          m, t, duration,
          [start, end, local](Transform& s, float f) {
            SetRotation(s, local, Quaternion::SlerpUnclamped(*start, end, f));
          },
          begin);
    }
    // Interpolating the angles themselves keeps whole turns: from 0 to 720 degrees, f = 0.25 gives
    // 180 and the object goes round twice.
    case RotateMode::FastBeyond360:
      return Progress(
          m, t, duration,
          [start_euler, end_euler, local](Transform& s, float f) {
            SetRotation(s, local,
                        Quaternion::Euler(Vector3::LerpUnclamped(*start_euler, end_euler, f)));
          },
          begin);
    case RotateMode::WorldAxisAdd:
      return Progress(
          m, t, duration,
          [start, end_euler, local](Transform& s, float f) {
            // Multiplying on the left turns about the fixed outer axes: the world's, or the
            // parent's when `local` is set.
            SetRotation(s, local, Quaternion::Euler(end_euler * f) * *start);
          },
          begin);
    case RotateMode::LocalAxisAdd:
      return Progress(
          m, t, duration,
          [start, end_euler, local](Transform& s, float f) {
            // Multiplying on the right turns about the object's own axes as they stood at the
            // start.
            SetRotation(s, local, *start * Quaternion::Euler(end_euler * f));
          },
          begin);
  }
  // Reached only with a value outside the four modes; callers then get no tween.
  return nullptr;
}

// Takes the end as a quaternion, so no Euler conversion is involved. The unclamped slerp lets an
// ease that overshoots 1 swing past the end and return.
TweenPtr DoRotateQuaternion(TweenManager& m, const TransformPtr& t, Quaternion end, float duration,
                            bool local) {
  auto start = std::make_shared<Quaternion>();
  return Progress(
      m, t, duration,
      [start, end, local](Transform& s, float f) {
        SetRotation(s, local, Quaternion::SlerpUnclamped(*start, end, f));
      },
      [start, local](Transform& s) { *start = GetRotation(s, local); });
}

// The start scale comes from the getter, so no `begin` step is needed here.
std::shared_ptr<Vector3Tweener> DoScale(TweenManager& m, const TransformPtr& t, Vector3 end,
                                        float duration) {
  return Make<Vector3>(
      m, t, end, duration, [](const Transform& s) { return s.localScale(); },
      [](Transform& s, const Vector3& v) { s.SetLocalScale(v); });
}

std::shared_ptr<Vector3Tweener> DoScaleAxis(TweenManager& m, const TransformPtr& t, int axis,
                                            float end, float duration) {
  auto tw = DoScale(m, t, Component({}, axis, end), duration);
  tw->SetAxis(axis);
  return tw;
}

// The end rotation is worked out once, from the position at the first write. If the transform
// moves while turning, the aim is not corrected. Rotations are in world space.
TweenPtr DoLookAt(TweenManager& m, const TransformPtr& t, Vector3 towards, float duration,
                  int axis_constraint, std::optional<Vector3> up) {
  auto start = std::make_shared<Quaternion>();
  auto end = std::make_shared<Quaternion>();
  const Vector3 up_axis = up.value_or(Vector3::up());
  return Progress(
      m, t, duration,
      [start, end](Transform& s, float f) {
        s.SetRotation(Quaternion::SlerpUnclamped(*start, *end, f));
      },
      [start, end, towards, axis_constraint, up_axis](Transform& s) {
        *start = s.rotation();
        // A transform standing exactly on the point has no direction to look in, so it keeps its
        // rotation.
        const Vector3 dir = towards - s.position();
        Quaternion target =
            dir.sqrMagnitude() > 0 ? Quaternion::LookRotation(dir, up_axis) : *start;
        if (axis_constraint != kAxisNone) {
          // Only the constrained Euler axes turn; the others keep the start angles.
          Vector3 e = target.eulerAngles();
          const Vector3 from = start->eulerAngles();
          // Example: with only kAxisY, a target of (20, 90, 0) and a start of (5, 0, 0) become (5,
          // 90, 0).
          if (!(axis_constraint & kAxisX)) e.x = from.x;
          if (!(axis_constraint & kAxisY)) e.y = from.y;
          if (!(axis_constraint & kAxisZ)) e.z = from.z;
          target = Quaternion::Euler(e);
        }
        *end = target;
      });
}

// Works on the local position. The setter receives the start value plus the current offset, so a
// move of the same transform running alongside would be overwritten.
std::shared_ptr<OffsetTweener> DoPunchPosition(TweenManager& m, const TransformPtr& t,
                                               Vector3 punch, float duration, int vibrato,
                                               float elasticity, bool snapping) {
  std::weak_ptr<Transform> weak = t;
  auto tw = m.Punch(
      [weak] {
        auto s = weak.lock();
        return s ? s->localPosition() : Vector3{};
      },
      [weak](const Vector3& v) {
        if (auto s = weak.lock()) s->SetLocalPosition(v);
      },
      punch, duration, vibrato, elasticity);
  tw->SetSnapping(snapping);
  tw->SetTarget(RefOf(t));
  return tw;
}

// The punch is added to the scale, not multiplied: a punch of 0.5 on a scale of 2 aims at 2.5.
std::shared_ptr<OffsetTweener> DoPunchScale(TweenManager& m, const TransformPtr& t, Vector3 punch,
                                            float duration, int vibrato, float elasticity) {
  std::weak_ptr<Transform> weak = t;
  auto tw = m.Punch(
      [weak] {
        auto s = weak.lock();
        return s ? s->localScale() : Vector3{};
      },
      [weak](const Vector3& v) {
        if (auto s = weak.lock()) s->SetLocalScale(v);
      },
      punch, duration, vibrato, elasticity);
  tw->SetTarget(RefOf(t));
  return tw;
}

// The punch is in degrees and is added to the local Euler angles, not composed as a rotation.
// DoBlendablePunchRotation is the variant that leaves room for other rotations.
std::shared_ptr<OffsetTweener> DoPunchRotation(TweenManager& m, const TransformPtr& t,
                                               Vector3 punch, float duration, int vibrato,
                                               float elasticity) {
  std::weak_ptr<Transform> weak = t;
  auto tw = m.Punch(
      [weak] {
        auto s = weak.lock();
        return s ? s->localEulerAngles() : Vector3{};
      },
      [weak](const Vector3& v) {
        if (auto s = weak.lock()) s->SetLocalEulerAngles(v);
      },
      punch, duration, vibrato, elasticity);
  tw->SetTarget(RefOf(t));
  return tw;
}

std::shared_ptr<OffsetTweener> DoShakePosition(TweenManager& m, const TransformPtr& t,
                                               float duration, float strength, int vibrato,
                                               float randomness, bool snapping, bool fade_out) {
  std::weak_ptr<Transform> weak = t;
  // One strength serves all three axes, and ignore_z keeps its default of false, so Z shakes as
  // well. No seed is passed here; it is left to the manager.
  ShakeOptions o;
  o.strength = {strength, strength, strength};
  o.vibrato = vibrato;
  o.randomness = randomness;
  o.fade_out = fade_out;
  auto tw = m.Shake(
      [weak] {
        auto s = weak.lock();
        return s ? s->localPosition() : Vector3{};
      },
      [weak](const Vector3& v) {
        if (auto s = weak.lock()) s->SetLocalPosition(v);
      },
      duration, o);
  tw->SetSnapping(snapping);
  tw->SetTarget(RefOf(t));
  return tw;
}

// The returned tween only moves the transform. To make it look along the path the caller adds a
// rotation setter with SetOrientation, and `mode` then decides how the direction is flattened or
// ignored.
std::shared_ptr<PathTweener> DoPath(TweenManager& m, const TransformPtr& t,
                                    std::vector<Vector3> waypoints, float duration, PathType type,
                                    PathMode mode, int resolution, bool local) {
  std::weak_ptr<Transform> weak = t;
  auto tw = m.Add(std::make_shared<PathTweener>(
      [weak, local] {
        // Getter and setter must use the same space, since the start value read here becomes the
        // first point of the path that is written back.
        auto s = weak.lock();
        return s ? (local ? s->localPosition() : s->position()) : Vector3{};
      },
      [weak, local](const Vector3& v) {
        auto s = weak.lock();
        if (!s) return;
        if (local) {
          s->SetLocalPosition(v);
        } else {
          s->SetPosition(v);
        }
      },
      std::move(waypoints), duration, type, resolution));
  tw->Options().mode = mode;
  tw->SetTarget(RefOf(t));
  return tw;
}

TweenPtr DoBlendableMoveBy(TweenManager& m, const TransformPtr& t, Vector3 by, float duration,
                           bool snapping, bool local) {
  // Holds the part of the move already applied. With `by` 10 on X, going from f = 0.2 to 0.5 adds
  // 5 - 2 = 3 to wherever the transform is now, and running backwards takes it off again.
  auto last = std::make_shared<Vector3>();
  return Progress(m, t, duration, [last, by, snapping, local](Transform& s, float f) {
    Vector3 now = by * f;
    // The running total is rounded, not the step. Steps of 0.1 would each round to 0 and the
    // object would never move.
    if (snapping) now = {std::round(now.x), std::round(now.y), std::round(now.z)};
    const Vector3 step = now - *last;
    *last = now;
    if (local) {
      s.SetLocalPosition(s.localPosition() + step);
    } else {
      s.SetPosition(s.position() + step);
    }
  });
}

TweenPtr DoBlendableRotateBy(TweenManager& m, const TransformPtr& t, Vector3 by_euler,
                             float duration, RotateMode mode, bool local) {
  auto last = std::make_shared<Quaternion>();
  return Progress(m, t, duration, [last, by_euler, mode, local](Transform& s, float f) {
    const Quaternion now = Quaternion::Euler(by_euler * f);
    // The turn that leads from the last value to the new one: last * step equals now.
    const Quaternion step = Quaternion::Inverse(*last) * now;
    *last = now;
    const Quaternion current = GetRotation(s, local);
    // On the right the steps chain up, each cancelling the previous total, so an undisturbed
    // object ends at its start rotation times `now`. Other modes put the step on the left, about
    // the outer axes.
    SetRotation(s, local, mode == RotateMode::LocalAxisAdd ? current * step : step * current);
  });
}

// Adds to the scale instead of multiplying it: `by` 1 takes a scale of 2 to 3. Two such tweens at
// once sum their amounts.
TweenPtr DoBlendableScaleBy(TweenManager& m, const TransformPtr& t, Vector3 by, float duration) {
  auto last = std::make_shared<Vector3>();
  return Progress(m, t, duration, [last, by](Transform& s, float f) {
    const Vector3 now = by * f;
    s.SetLocalScale(s.localScale() + (now - *last));
    *last = now;
  });
}

TweenPtr DoBlendablePunchRotation(TweenManager& m, const TransformPtr& t, Vector3 punch,
                                  float duration, int vibrato, float elasticity) {
  auto last = std::make_shared<Vector3>();
  std::weak_ptr<Transform> weak = t;
  // The getter returns zero, so the setter receives bare offsets in degrees instead of angles
  // around the real rotation.
  auto tw = m.Punch([] { return Vector3{}; },
                    [weak, last](const Vector3& v) {
                      auto s = weak.lock();
                      if (!s) return;
                      // Only the difference from the last offset is applied, as a turn about the
                      // object's own axes. If the offset goes from 10 to 4 degrees on one axis,
                      // this step turns it by -6.
                      const Quaternion step = Quaternion::Euler(v - *last);
                      *last = v;
                      s->SetLocalRotation(s->localRotation() * step);
                    },
                    punch, duration, vibrato, elasticity);
  tw->SetTarget(RefOf(t));
  return tw;
}

}  // namespace orv::host::tween
