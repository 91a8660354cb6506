#pragma once
// A renderer that draws a line through a list of points, as data: the positions (a count that
// can be set, new points at the origin), the start and end widths, whether the points are in world
// space and whether the line closes into a loop. Its material and sorting come from Renderer.
// Nothing is drawn.
//
// One renderer per object. Main thread only.

#include <memory>
#include <vector>

#include "host/math/vector3.h"
#include "host/render/renderer.h"

namespace orv::host {

class LineRenderer : public Renderer {
 public:
  LineRenderer() = default;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Negative counts as 0; the points kept keep their values, new ones are the origin.
  void SetPositionCount(int count);
  // An index outside 0..positionCount-1 is logged and ignored (the origin for the getter).
  void SetPosition(int index, const Vector3& position);
  Vector3 GetPosition(int index) const;
  // Replaces the points and the count.
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
  const std::vector<Vector3>& positions() const { return positions_; }

  float startWidth() const { return start_width_; }
  void SetStartWidth(float w) { start_width_ = w; }
  float endWidth() const { return end_width_; }
  void SetEndWidth(float w) { end_width_ = w; }
  bool useWorldSpace() const { return use_world_space_; }
  void SetUseWorldSpace(bool on) { use_world_space_ = on; }
  bool loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }

  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<LineRenderer>(*this);
  }

 private:
  std::vector<Vector3> positions_;
  float start_width_ = 1;
  float end_width_ = 1;
  bool use_world_space_ = true;
  bool loop_ = false;
};

}  // namespace orv::host
