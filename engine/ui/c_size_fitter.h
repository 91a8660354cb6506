#pragma once
// CSizeFitter: sizes its own rect to the rect's preferred size, per axis (width and height each
// switched on their own), as a self-layout controller run by the toolkit's layout pass. Enabling
// it, a change of its rect's dimensions and ImmediatelyUpdate mark the rect for the next pass;
// setting a switch fits that axis at once, also for an unchanged value. The driven size axes are
// recorded in its tracker. Main thread only.

#include <memory>

#include "host/scene/component.h"
#include "host/ui/driven_rect_transform_tracker.h"
#include "host/ui/layout_interfaces.h"
#include "host/ui/rect_transform.h"

namespace orv {

class CSizeFitter : public host::Component, public host::ILayoutSelfController {
 public:
  CSizeFitter() = default;
  // A copy (an instantiated fitter) keeps its switches and caches no rect.
  CSizeFitter(const CSizeFitter& other);

  bool HorizontalScaling() const { return horizontalScaling; }
  void SetHorizontalScaling(bool value);
  bool VerticalScaling() const { return verticalScaling; }
  void SetVerticalScaling(bool value);

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  // Marks the rect for a layout rebuild when active (the size changes in the next pass).
  void ImmediatelyUpdate() { SetDirty(); }
  // Active and enabled; when not, the tracker gives its axes back.
  bool IsActive();

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<CSizeFitter>(*this); }

  const host::DrivenRectTransformTracker& tracker() const { return m_Tracker; }

 private:
  std::shared_ptr<host::RectTransform> Rect();
  void HandleSelfFittingAlongAxis(int axis);
  void SetDirty();

  std::weak_ptr<host::RectTransform> m_Rect;
  host::DrivenRectTransformTracker m_Tracker;
  bool horizontalScaling = false;
  bool verticalScaling = false;
};

}  // namespace orv
