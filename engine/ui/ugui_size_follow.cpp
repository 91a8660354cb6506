/*
 * Passes this rect's size, plus the offsets, on to the parent during a layout pass. Setters,
 * enabling and dimension changes go through SetLayoutDirty, which marks both rects; the horizontal
 * and vertical steps of the pass then both end in HandleSelfFittingAlongAxis. The horizontal step
 * must run first, since it clears the tracker that the vertical one adds to.
 */
#include "engine/ui/ugui_size_follow.h"

#include "engine/ui/c_size_fitter.h"
#include "engine/ui/widget_support.h"
#include "host/scene/scene_object.h"
#include "host/ui/layout_rebuilder.h"
#include "host/ui/layout_utility.h"

namespace orv {

// The tracker and the cached rects stay empty, as copied ones would tie the copy to the original's
// parent.
UGUISizeFollow::UGUISizeFollow(const UGUISizeFollow& other)
    : host::Component(other), offsetX(other.offsetX), offsetY(other.offsetY) {}

std::shared_ptr<host::RectTransform> UGUISizeFollow::Rect() {
  if (auto r = m_Rect.lock(); host::Alive(r)) return r;
  auto r = std::dynamic_pointer_cast<host::RectTransform>(transform());
  m_Rect = r;
  return r;
}

std::shared_ptr<host::RectTransform> UGUISizeFollow::ParentRect() {
  if (auto r = m_ParentRect.lock(); host::Alive(r)) return r;
  auto t = transform();
  if (!t || !t->parentRaw()) return nullptr;
  auto r = std::dynamic_pointer_cast<host::RectTransform>(t->parent());
  m_ParentRect = r;
  return r;
}

void UGUISizeFollow::SetOffsetX(float value) {
  offsetX = value;
  SetLayoutDirty();
}

void UGUISizeFollow::SetOffsetY(float value) {
  offsetY = value;
  SetLayoutDirty();
}

void UGUISizeFollow::SetLayoutHorizontal() {
  m_Tracker.Clear();
  HandleSelfFittingAlongAxis(0);
}

void UGUISizeFollow::SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }

void UGUISizeFollow::HandleSelfFittingAlongAxis(int axis) {
  auto fitter = m_CSizeFitter.Find(sceneObject());
  if (!fitter || !(axis == 0 ? fitter->HorizontalScaling() : fitter->VerticalScaling())) return;
  auto parent = ParentRect();
  auto rect = Rect();
  if (!parent || !rect) return;
  m_Tracker.Add(this, parent,
                axis == 0 ? host::DrivenTransformProperties::SizeDeltaX
                          : host::DrivenTransformProperties::SizeDeltaY);
  parent->SetSizeWithCurrentAnchors(static_cast<host::RectTransform::Axis>(axis),
                                    host::LayoutUtility::GetPreferredSize(*rect, axis));
  // Both axes are written from this rect's own size delta: 200 x 50 with offsets 10 and 20 gives
  // the parent 210 x 70.
  const host::Vector2 own = rect->sizeDelta();
  parent->SetSizeDelta({own.x + offsetX, own.y + offsetY});
}

void UGUISizeFollow::SetLayoutDirty() {
  const host::SceneObject* go = sceneObject();
  if (!go || !go->activeSelf()) return;
  host::LayoutRebuilder::MarkLayoutForRebuild(Rect());
  host::LayoutRebuilder::MarkLayoutForRebuild(ParentRect());
}

void UGUISizeFollow::OnEnable() {
  m_Tracker.Clear();
  SetLayoutDirty();
}

void UGUISizeFollow::OnDisable() {
  m_Tracker.Clear();
  // The tracker has let go of the parent, so it is marked to be laid out again without this
  // component.
  host::LayoutRebuilder::MarkLayoutForRebuild(ParentRect());
}

}  // namespace orv
