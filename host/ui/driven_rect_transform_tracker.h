#pragma once
// Bookkeeping of the rect transform properties a layout component drives: Add records the
// driver and the properties on the rect, Clear gives them all back. Nothing is locked against
// other writers; the record tells editors and tests who owns a value. Held by value in the
// driving component; it refers to the rects weakly. Main thread only.

#include <memory>
#include <vector>

namespace orv::host {

class Object;
class RectTransform;

class DrivenRectTransformTracker {
 public:
  DrivenRectTransformTracker() = default;
  // A copy (an instantiated component's) drives nothing yet.
  DrivenRectTransformTracker(const DrivenRectTransformTracker&) {}
  DrivenRectTransformTracker& operator=(const DrivenRectTransformTracker&) { return *this; }

  // `properties` are DrivenTransformProperties bits, added to what the rect already records.
  void Add(const Object* driver, const std::shared_ptr<RectTransform>& rect, int properties);
  void Clear();
  bool empty() const { return rects_.empty(); }

 private:
  std::vector<std::weak_ptr<RectTransform>> rects_;
};

}  // namespace orv::host
