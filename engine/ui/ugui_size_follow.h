#pragma once
// UGUISizeFollow: makes the parent's rect follow this object's size plus fixed offsets, along the
// axes switched on in the CSizeFitter of the same object, as a self-layout controller run by the
// toolkit's layout pass (after the fitter, which sits before it on the object). Enabling it, a
// change of its rect's dimensions and setting an offset mark this rect and the parent's for the
// next pass. Without a fitter or a parent it drives nothing. Main thread only.

#include <memory>

#include "engine/ui/c_size_fitter.h"
#include "engine/ui/widget_support.h"
#include "host/scene/component.h"
#include "host/ui/driven_rect_transform_tracker.h"
#include "host/ui/layout_interfaces.h"
#include "host/ui/rect_transform.h"

namespace orv {

class UGUISizeFollow : public host::Component, public host::ILayoutSelfController {
 public:
  UGUISizeFollow() = default;
  // A copy keeps its offsets and caches nothing.
  UGUISizeFollow(const UGUISizeFollow& other);

  float OffsetX() const { return offsetX; }
  void SetOffsetX(float value);
  float OffsetY() const { return offsetY; }
  void SetOffsetY(float value);

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { SetLayoutDirty(); }
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<UGUISizeFollow>(*this);
  }

  const host::DrivenRectTransformTracker& tracker() const { return m_Tracker; }

 private:
  std::shared_ptr<host::RectTransform> Rect();
  // Taken once, when the object has a parent.
  std::shared_ptr<host::RectTransform> ParentRect();
  void HandleSelfFittingAlongAxis(int axis);
  void SetLayoutDirty();

  SiblingCache<CSizeFitter> m_CSizeFitter;
  host::DrivenRectTransformTracker m_Tracker;
  std::weak_ptr<host::RectTransform> m_Rect;
  std::weak_ptr<host::RectTransform> m_ParentRect;
  float offsetX = 0;
  float offsetY = 0;
};

}  // namespace orv
