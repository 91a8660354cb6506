#pragma once
// A rectangular clip for the maskable graphics below it (and on its own object): they get its rect
// as their clip rect, intersected with every live rect mask above, and are culled when they lie
// wholly outside. The clipping pass (MaskableGraphic::PerformClipping) applies it at each canvas
// update. Also a ray filter: a point outside its rect does not hit. One per object.
// Main thread only.

#include <memory>

#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/scene/component.h"
#include "host/ui/canvas_raycast_filter.h"

namespace orv::host {

class RectMask2D : public Component, public ICanvasRaycastFilter {
 public:
  RectMask2D() = default;

  // The mask's rect in its own space.
  Rect canvasRect() const;
  bool IsRaycastLocationValid(const Vector2& screen_point, const Camera* camera) const override;

  void OnEnable() override { DirtyBelow(); }
  void OnDisable() override { DirtyBelow(); }
  std::vector<RequiredComponent> RequiredComponents() const override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<RectMask2D>(*this); }

 private:
  void DirtyBelow() const;
};

}  // namespace orv::host
