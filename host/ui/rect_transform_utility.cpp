/*
 * Converts screen points in a chain of steps: a ray from the screen point, its hit on the rect's
 * plane, that hit in local coordinates, and the test against the rect's edges. Each step calls the
 * one before it and passes its failure on.
 */
#include "host/ui/rect_transform_utility.h"

#include <cmath>

#include "host/render/camera.h"
#include "host/ui/rect_transform.h"

namespace orv::host {

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, const Vector2& screen) {
  if (camera) return camera->ScreenPointToRay({screen.x, screen.y, 0});
  return Ray({screen.x, screen.y, -100.0f}, Vector3::forward());
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screen,
                                                              const Camera* camera,
                                                              Vector3* world) {
  const Ray ray = ScreenPointToRay(camera, screen);
  const Vector3 normal = rect.rotation() * Vector3::back();
  const Vector3 on_plane = rect.position();
  const float facing = Vector3::Dot(ray.direction, normal);
  // Close to zero the ray runs along the plane and the division below would have no usable result.
  if (std::fabs(facing) < 1e-6f) return false;
  // An overlay ray starts at z -100; for an unrotated rect at z 0 this is -100 / -1 = 100, which
  // lands on z 0.
  const float distance = Vector3::Dot(on_plane - ray.origin, normal) / facing;
  // Written as a negation so that a NaN distance is refused too.
  if (!(distance >= 0)) return false;
  if (world) *world = ray.GetPoint(distance);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screen,
                                                              const Camera* camera,
                                                              Vector2* local) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, &world)) return false;
  const Vector3 p = rect.InverseTransformPoint(world);
  if (local) *local = {p.x, p.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect,
                                                        const Vector2& screen,
                                                        const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, &local)) return false;
  // The point is already in local space, so the rect's rotation and scale need no handling here.
  const Rect r = rect.rect();
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& world) {
  if (!camera) return {world.x, world.y};
  const Vector3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

}  // namespace orv::host
