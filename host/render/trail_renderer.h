#pragma once
// A renderer that leaves a trail behind its moving object, as data: how long a trail point lives,
// the start and end widths and colours, whether it is emitting, and the trail itself. Nothing is
// drawn; the values (and the renderer's sorting layer and order) are what the engine layer and
// Lua set and read.
//
// The host clock drives the trail: after each frame's updates (LateUpdate) every point ages by the
// frame's scaled time and is dropped once it is `time` seconds old; while emitting, a point is laid
// at the object's world position on the first frame and whenever the object is at least
// `minVertexDistance` away from where the last point was laid (an object at rest lays nothing).
// Clear removes every point and starts afresh. A copy starts without a trail.
//
// One renderer per object. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/renderer.h"

namespace orv::host {

class TrailRenderer : public Renderer {
 public:
  TrailRenderer() = default;

  // Seconds a trail point lives.
  float time() const { return time_; }
  void SetTime(float t) { time_ = t; }
  float startWidth() const { return start_width_; }
  void SetStartWidth(float w) { start_width_ = w; }
  float endWidth() const { return end_width_; }
  void SetEndWidth(float w) { end_width_ = w; }
  const Color& startColor() const { return start_color_; }
  void SetStartColor(const Color& c) { start_color_ = c; }
  const Color& endColor() const { return end_color_; }
  void SetEndColor(const Color& c) { end_color_ = c; }
  float minVertexDistance() const { return min_vertex_distance_; }
  void SetMinVertexDistance(float d) { min_vertex_distance_ = d; }
  bool emitting() const { return emitting_; }
  void SetEmitting(bool on) { emitting_ = on; }

  // The trail's points, oldest first (world positions).
  int positionCount() const { return static_cast<int>(points_.size()); }
  // The origin, logged, for an index outside 0..positionCount-1.
  Vector3 GetPosition(int index) const;
  void Clear();

  void LateUpdate() override;

  // "OnDeserialize": {"time": 5, "startWidth": 1, "endWidth": 1, "startColor": [r, g, b, a],
  //                   "endColor": [r, g, b, a], "minVertexDistance": 0.1, "emitting": true,
  //                   and the renderer's "materials", shadow and sorting fields}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override;

 private:
  struct Point {
    Vector3 position;
    float age = 0;
  };

  float time_ = 5;
  float start_width_ = 1;
  float end_width_ = 1;
  Color start_color_ = Color::white();
  Color end_color_ = Color::white();
  float min_vertex_distance_ = 0.1f;
  bool emitting_ = true;
  std::vector<Point> points_;
  std::optional<Vector3> last_laid_;
};

}  // namespace orv::host
