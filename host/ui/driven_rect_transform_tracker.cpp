/*
 * Writes the driver and the property bits into each rect's own fields and remembers the rect
 * weakly, so that Clear can reset those still living.
 */
#include "host/ui/driven_rect_transform_tracker.h"

#include "host/ui/rect_transform.h"

namespace orv::host {

void DrivenRectTransformTracker::Add(const Object* driver,
                                     const std::shared_ptr<RectTransform>& rect, int properties) {
  if (!rect) return;
  // The latest driver replaces an earlier one, while the bits add up.
  rect->driven_by_ = driver;
  rect->driven_properties_ |= properties;
  rects_.push_back(rect);
}

void DrivenRectTransformTracker::Clear() {
  for (const auto& weak : rects_) {
    if (auto rect = weak.lock()) {
      rect->driven_by_ = nullptr;
      rect->driven_properties_ = DrivenTransformProperties::None;
    }
  }
  rects_.clear();
}

}  // namespace orv::host
