#pragma once
// A renderer that draws a line through a list of points, as data: the positions (a count that
// can be set, new points at the origin), the start and end widths and colours, whether the points
// are in world space and whether the line closes into a loop. Its material, shadow switches and
// sorting come from Renderer. Nothing is drawn.
//
// One renderer per object. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/renderer.h"

namespace orv::host {

class LineRenderer : public Renderer {
 public:
  // The most points template data may ask for; a larger count is refused (logged).
  static constexpr int kMaxDataPositions = 65536;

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
  const Color& startColor() const { return start_color_; }
  void SetStartColor(const Color& c) { start_color_ = c; }
  const Color& endColor() const { return end_color_; }
  void SetEndColor(const Color& c) { end_color_ = c; }
  bool useWorldSpace() const { return use_world_space_; }
  void SetUseWorldSpace(bool on) { use_world_space_ = on; }
  bool loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }

  // "OnDeserialize": {"positions": [[x, y, z], ...], "positionCount": 2 (after "positions"),
  //                   "startWidth": 1, "endWidth": 1, "startColor": [r, g, b, a],
  //                   "endColor": [r, g, b, a], "useWorldSpace": true, "loop": false,
  //                   and the renderer's "materials", shadow and sorting fields}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<LineRenderer>(*this);
  }

 private:
  std::vector<Vector3> positions_;
  float start_width_ = 1;
  float end_width_ = 1;
  Color start_color_ = Color::white();
  Color end_color_ = Color::white();
  bool use_world_space_ = true;
  bool loop_ = false;
};

}  // namespace orv::host
