/*
 * Moves a value along a polyline or Catmull-Rom curve at even speed by measuring the path once and
 * then looking positions up by distance. Startup reads the start value, builds the point list and
 * fills two tables of cumulative length; PointAt searches one of them to turn a fraction of the
 * length into a segment and a parameter, and SegmentPoint evaluates the curve there. ApplyAt sets
 * the position first, then reports the waypoints reached, then turns the object. Orientation
 * handlers sit in one map shared by all path tweens.
 */
#include "host/tween/path_tweener.h"

#include <algorithm>
#include <map>

namespace orv::host::tween {
namespace {

std::map<int, PathOrientationHandler>& Handlers() {
  static std::map<int, PathOrientationHandler> handlers;
  return handlers;
}

// At t = 0 the terms reduce to p1 and at t = 1 to p2, so neighbouring segments meet at their
// shared point; p0 and p3 only shape the bend.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                   float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
          (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
         0.5f;
}

}  // namespace

int AddPathOrientationHandler(PathOrientationHandler handler) {
  // Ids start at 1 and are not reused, so a stale id cannot remove a later handler.
  static int next = 0;
  Handlers().emplace(++next, std::move(handler));
  return next;
}

void RemovePathOrientationHandler(int id) { Handlers().erase(id); }

// The resolution is kept at 1 or more because Startup and PointAt divide by it.
PathTweener::PathTweener(Getter getter, Setter setter, std::vector<Vector3> waypoints,
                         float duration, PathType type, int resolution)
    : Tween(duration),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      waypoints_(std::move(waypoints)),
      type_(type),
      resolution_(std::max(1, resolution)) {}

// Set `closed` before the start-up: the closing point is added there, and SegmentPoint relies on
// it being present.
PathTweener& PathTweener::SetOptions(bool closed, int lock_position, int lock_rotation) {
  options_.is_closed = closed;
  options_.lock_position_axis = lock_position;
  options_.lock_rotation_axis = lock_rotation;
  return *this;
}

PathTweener& PathTweener::SetOrientation(RotationSetter rotation_setter, float look_ahead) {
  rotation_setter_ = std::move(rotation_setter);
  // A look-ahead of zero would compare a point with itself and give no direction.
  options_.look_ahead = std::clamp(look_ahead, 0.0001f, 1.0f);
  return *this;
}

Vector3 PathTweener::SegmentPoint(size_t seg, float t) const {
  const Vector3& a = points_[seg];
  const Vector3& b = points_[seg + 1];
  if (type_ == PathType::Linear) return Vector3::LerpUnclamped(a, b, t);
  const size_t n = points_.size();
  // Control points beyond the ends: the neighbours across a closed loop, else the end repeated.
  const Vector3& p0 = seg > 0 ? points_[seg - 1] : (options_.is_closed ? points_[n - 2] : a);
  // Example: start A with waypoints B and C, closed, is stored as A B C A (n = 4). The first
  // segment takes points_[2] = C as p0 and the last takes points_[1] = B as p3.
  const Vector3& p3 = seg + 2 < n ? points_[seg + 2] : (options_.is_closed ? points_[1] : b);
  return CatmullRom(p0, a, b, p3, t);
}

bool PathTweener::Startup() {
  if (!getter_) return false;
  start_ = getter_();
  points_.clear();
  points_.push_back(start_);
  points_.insert(points_.end(), waypoints_.begin(), waypoints_.end());
  if (options_.is_closed && points_.size() > 1) points_.push_back(start_);
  // Both tables begin with 0 for the start. Two segments at resolution 10 give 21 entries in
  // lengths_ and 3 in point_at_.
  lengths_.assign(1, 0.0f);
  point_at_.assign(1, 0.0f);
  for (size_t seg = 0; seg + 1 < points_.size(); ++seg) {
    Vector3 prev = points_[seg];
    for (int i = 1; i <= resolution_; ++i) {
      const Vector3 p = SegmentPoint(seg, static_cast<float>(i) / resolution_);
      lengths_.push_back(lengths_.back() + Vector3::Distance(prev, p));
      prev = p;
    }
    point_at_.push_back(lengths_.back());
  }
  // With -1 the first update that fires callbacks also reports point 0.
  last_waypoint_ = -1;
  return true;
}

Vector3 PathTweener::PointAt(float fraction) const {
  if (points_.size() < 2) return points_.empty() ? start_ : points_[0];
  const float total = lengths_.back();
  const float want = std::clamp(fraction, 0.0f, 1.0f) * total;
  // The sample interval holding `want`, then the segment and the parameter within it.
  const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), want);
  size_t i = static_cast<size_t>(it - lengths_.begin());
  // At the full length upper_bound returns the end, so the clamp selects the last interval.
  i = std::clamp<size_t>(i, 1, lengths_.size() - 1);
  const float span = lengths_[i] - lengths_[i - 1];
  // Repeated points give intervals of zero length, which must not be divided by.
  const float u = span > 0 ? (want - lengths_[i - 1]) / span : 0;
  const size_t sample = i - 1;  // samples are numbered across segments
  // Example with resolution 10: i = 24 and u = 0.5 give sample 23, hence segment 2 and t = 0.35.
  const size_t seg = sample / static_cast<size_t>(resolution_);
  const float t = (static_cast<float>(sample % static_cast<size_t>(resolution_)) + u) / resolution_;
  if (seg + 1 >= points_.size()) return points_.back();
  return SegmentPoint(seg, t);
}

void PathTweener::ApplyAt(float position, int, bool fire) {
  if (!setter_) return;
  const float f = EasedFraction(position);
  const int lock = options_.lock_position_axis;
  auto locked = [&](Vector3 v) {
    if (lock & kAxisX) v.x = start_.x;
    if (lock & kAxisY) v.y = start_.y;
    if (lock & kAxisZ) v.z = start_.z;
    return v;
  };
  const Vector3 p = locked(PointAt(f));
  setter_(p);

  // Waypoints reached: every point whose distance along the path is behind us.
  const float here = f * Length();
  int reached = 0;
  for (size_t k = 0; k < point_at_.size(); ++k) {
    if (point_at_[k] <= here + 1e-5f) reached = static_cast<int>(k);
  }
  const int waypoint_count = static_cast<int>(waypoints_.size());
  if (fire && reached != last_waypoint_) {
    // Going forward, skipped points are reported too: from 1 to 3 fires 2 and 3. Going back, only
    // the point now reached is reported.
    const int from = reached > last_waypoint_ ? last_waypoint_ + 1 : reached;
    last_waypoint_ = reached;
    // The closing point of a closed path lies past the waypoints and is reported as 0. A callback
    // may end the tween, so the loop checks each time.
    for (int k = from; k <= reached && IsActive(); ++k) FireWaypoint(k > waypoint_count ? 0 : k);
  } else {
    last_waypoint_ = reached;
  }

  if (!rotation_setter_ || options_.mode == PathMode::Ignore || !IsActive()) return;
  // A closed path wraps round: 0.995 + 0.01 looks at 0.005. On an open path PointAt clamps to the
  // end.
  const float ahead = f + options_.look_ahead;
  Vector3 dir = locked(PointAt(ahead > 1 && options_.is_closed ? ahead - 1 : ahead)) - p;
  if (options_.mode == PathMode::TopDown2D) dir.y = 0;
  if (options_.mode == PathMode::Sidescroller2D) dir.z = 0;
  const int rlock = options_.lock_rotation_axis;
  if (rlock & kAxisX) dir.y = 0;
  if (rlock & kAxisY) dir.x = 0;
  // No usable direction, as at the end of an open path: the last rotation stays.
  if (dir.sqrMagnitude() < 1e-12f) return;
  const Quaternion rotation = Quaternion::LookRotation(dir.normalized(), options_.up);
  const auto handlers = Handlers();  // a handler may unsubscribe itself
  for (const auto& [id, handler] : handlers) {
    try {
      handler(options_, *this, rotation, Target());
    } catch (const std::exception& e) {
      Report(LogEvent::CallbackError, e.what());
    }
  }
  // Checked again because a handler receives the tween, and ReleaseResources empties this setter.
  if (rotation_setter_) rotation_setter_(rotation);
}

void PathTweener::ReleaseResources() {
  getter_ = nullptr;
  setter_ = nullptr;
  rotation_setter_ = nullptr;
}

}  // namespace orv::host::tween
