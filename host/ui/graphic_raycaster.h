#pragma once
// The ray caster of a canvas: hits the canvas's drawn graphics (raycast target on, not culled)
// whose rect holds the point and whose filters from the object up pass (every enabled ray filter:
// the graphic's own IsRaycastLocationValid, masks; a canvas group with blocks-raycasts off
// stops it, up to a group that ignores its parents), front-most (highest depth) first. Graphics
// turned away from the camera are skipped while ignore-reversed is on (the default). The event
// camera is the canvas's camera (null for an overlay canvas). Needs a canvas on its object.

#include <memory>
#include <vector>

#include "host/ui/event_system.h"

namespace orv::host {

class Canvas;

class GraphicRaycaster : public BaseRaycaster {
 public:
  bool ignoreReversedGraphics() const { return ignore_reversed_; }
  void SetIgnoreReversedGraphics(bool on) { ignore_reversed_ = on; }

  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) override;
  Camera* eventCamera() const override;
  std::shared_ptr<Canvas> canvas() const;

  std::vector<RequiredComponent> RequiredComponents() const override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<GraphicRaycaster>(*this);
  }

 private:
  bool ignore_reversed_ = true;
};

}  // namespace orv::host
