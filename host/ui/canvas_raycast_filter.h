#pragma once
// A component that can refuse a pointer hit inside its object's rect (masks, images with an alpha
// threshold). The ray casters of the event system ask every filter on the hit object and above.

#include "host/math/vector2.h"

namespace orv::host {

class Camera;
class Component;

class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(const Vector2& screen_point, const Camera* camera) const = 0;

  // The test of the masks: an idle component lets every point through, a live one those inside
  // its object's rect.
  static bool InsideLiveRect(const Component& c, const Vector2& screen_point, const Camera* camera);
};

}  // namespace orv::host
