#pragma once
// Path tweens: a 3-vector (a position) moved at constant speed along the polyline or the
// Catmull-Rom curve through its start value and the waypoints, optionally closed back to the
// start. Locked position axes keep their start values. The waypoint-change callback gets the
// index of each point reached (0 is the start). When an orientation setter is given, every update
// also turns the object to look along the path; the rotation is first handed to the process's
// path-orientation handlers (options, tween, rotation, target), then set.

#include <functional>
#include <vector>

#include "host/tween/tween.h"
#include "host/tween/tween_values.h"

namespace orv::host::tween {

struct PathOptions {
  PathMode mode = PathMode::Full3D;
  bool is_closed = false;
  int lock_position_axis = kAxisNone;
  // Rotation axes that stay still: X keeps the pitch level, Y the heading, Z the roll.
  int lock_rotation_axis = kAxisNone;
  float look_ahead = 0.01f;  // fraction of the path ahead that the object looks at
  Vector3 up = Vector3::up();
};

class PathTweener;
using PathOrientationHandler = std::function<void(const PathOptions&, PathTweener&,
                                                  const Quaternion&, const ObjectRef& target)>;
// Subscriptions last for the process (main thread only).
int AddPathOrientationHandler(PathOrientationHandler handler);
void RemovePathOrientationHandler(int id);

class PathTweener final : public Tween {
 public:
  using Getter = std::function<Vector3()>;
  using Setter = std::function<void(const Vector3&)>;
  using RotationSetter = std::function<void(const Quaternion&)>;

  PathTweener(Getter getter, Setter setter, std::vector<Vector3> waypoints, float duration,
              PathType type = PathType::Linear, int resolution = 10);

  PathOptions& Options() { return options_; }
  PathTweener& SetOptions(bool closed, int lock_position = kAxisNone,
                          int lock_rotation = kAxisNone);
  PathTweener& SetOrientation(RotationSetter rotation_setter, float look_ahead = 0.01f);
  PathType Type() const { return type_; }
  const std::vector<Vector3>& Waypoints() const { return waypoints_; }
  // A point at `fraction` (0..1) of the path's length (known after the start-up).
  Vector3 PointAt(float fraction) const;
  float Length() const { return lengths_.empty() ? 0 : lengths_.back(); }

 protected:
  bool Startup() override;
  void ApplyAt(float position, int loop_index, bool fire_callbacks) override;
  void ReleaseResources() override;

 private:
  Vector3 SegmentPoint(size_t seg, float t) const;

  Getter getter_;
  Setter setter_;
  RotationSetter rotation_setter_;
  std::vector<Vector3> waypoints_;
  PathType type_;
  int resolution_;
  PathOptions options_;
  Vector3 start_;
  std::vector<Vector3> points_;  // start, waypoints, (start again when closed)
  std::vector<float> lengths_;   // cumulative length at each sample
  std::vector<float> point_at_;  // cumulative length at each point of points_
  int last_waypoint_ = -1;
};

}  // namespace orv::host::tween
