/*
 * Tests a screen point against a component's rect, and answers true whenever there is nothing to
 * test: an idle component, no object or no rect transform.
 */
#include "host/ui/canvas_raycast_filter.h"

#include "host/scene/component.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"

namespace orv::host {

bool ICanvasRaycastFilter::InsideLiveRect(const Component& c, const Vector2& screen_point,
                                          const Camera* camera) {
  if (!c.isActiveAndEnabled()) return true;
  const RectTransform* rt = c.sceneObject() ? RectTransform::Of(c.transform().get()) : nullptr;
  return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, screen_point, camera);
}

}  // namespace orv::host
