#pragma once
// Conversions between screen points (pixels) and rect transforms, through a camera; a null camera
// is the overlay's: screen points are world points and the view looks along +z. The
// conversions that can fail (the ray runs parallel to the rect's plane or the plane lies behind
// the ray) answer false and leave their output alone. Main thread only.

#include <memory>

#include "host/math/ray.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"

namespace orv::host {

class Camera;
class RectTransform;

class RectTransformUtility {
 public:
  // The ray a screen point casts: the camera's, or for no camera from (x, y, -100) along +z.
  static Ray ScreenPointToRay(const Camera* camera, const Vector2& screen);
  // The world point on the rect's plane under the screen point.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screen,
                                                 const Camera* camera, Vector3* world);
  // The same point in the rect's local coordinates (x, y).
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screen,
                                                 const Camera* camera, Vector2* local);
  // Whether the screen point falls inside the rect (edges inclusive).
  static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screen,
                                           const Camera* camera);
  // The world point on the screen (x, y); for no camera the point's own x, y.
  static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& world);
};

}  // namespace orv::host
