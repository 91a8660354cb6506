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
  RectMask2D() { ++instances_; }
  RectMask2D(const RectMask2D& other) : Component(other) { ++instances_; }
  ~RectMask2D() override { --instances_; }

  // How many rect masks exist (destroyed ones included until freed). The clipping pass skips the
  // search for masks while there are none.
  static int instances() { return instances_; }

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

  static inline int instances_ = 0;
};

}  // namespace orv::host
