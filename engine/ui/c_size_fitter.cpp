/*
 * Sets a rect's size to its preferred size on the axes that are switched on. Enabling and
 * dimension changes only mark the rect; the sizing happens in the two layout steps. The horizontal
 * step clears the tracker and the vertical one adds to it, so horizontal must run first for both
 * axes to stay recorded.
 */
#include "engine/ui/c_size_fitter.h"

#include "host/ui/layout_rebuilder.h"
#include "host/ui/layout_utility.h"

namespace orv {

CSizeFitter::CSizeFitter(const CSizeFitter& other)
    : host::Component(other),
      horizontalScaling(other.horizontalScaling),
      verticalScaling(other.verticalScaling) {}

std::shared_ptr<host::RectTransform> CSizeFitter::Rect() {
  // The cached pointer is weak, so a destroyed rect is looked up again. The result is null when
  // the transform is no RectTransform.
  if (auto r = m_Rect.lock(); host::Alive(r)) return r;
  auto r = std::dynamic_pointer_cast<host::RectTransform>(transform());
  m_Rect = r;
  return r;
}

void CSizeFitter::SetHorizontalScaling(bool value) {
  if (value != horizontalScaling) horizontalScaling = value;
  SetLayoutHorizontal();
}

void CSizeFitter::SetVerticalScaling(bool value) {
  if (value != verticalScaling) verticalScaling = value;
  SetLayoutVertical();
}

bool CSizeFitter::IsActive() {
  if (isActiveAndEnabled()) return true;
  m_Tracker.Clear();
  return false;
}

void CSizeFitter::SetLayoutHorizontal() {
  if (!IsActive()) return;
  m_Tracker.Clear();
  HandleSelfFittingAlongAxis(0);
}

void CSizeFitter::SetLayoutVertical() {
  if (IsActive()) HandleSelfFittingAlongAxis(1);
}

void CSizeFitter::HandleSelfFittingAlongAxis(int axis) {
  if (!(axis == 0 ? horizontalScaling : verticalScaling)) return;
  auto rect = Rect();
  if (!rect) return;
  m_Tracker.Add(this, rect,
                axis == 0 ? host::DrivenTransformProperties::SizeDeltaX
                          : host::DrivenTransformProperties::SizeDeltaY);
  rect->SetSizeWithCurrentAnchors(static_cast<host::RectTransform::Axis>(axis),
                                  host::LayoutUtility::GetPreferredSize(*rect, axis));
}

void CSizeFitter::SetDirty() {
  if (IsActive()) host::LayoutRebuilder::MarkLayoutForRebuild(Rect());
}

void CSizeFitter::OnEnable() { SetDirty(); }

void CSizeFitter::OnDisable() {
  m_Tracker.Clear();
  // Marked directly, because SetDirty skips a fitter that is no longer active.
  host::LayoutRebuilder::MarkLayoutForRebuild(Rect());
}

void CSizeFitter::OnRectTransformDimensionsChange() { SetDirty(); }

}  // namespace orv
