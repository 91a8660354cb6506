/*
 * Runs a panel's start-up and stretches its rectangle over the parent. Awake first applies the
 * layout and then calls the derived class's Init, so Init can rely on the stretched rectangle and
 * may change it.
 */
#include "engine/ui/ugui_base_panel.h"

#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/transform.h"

namespace orv {

// A copy keeps what the layout stores and starts its own life: no table, no frames, no marks.
UGUIBasePanel::UGUIBasePanel(const UGUIBasePanel& other)
    : host::Component(other),
      m_UIContexts(other.m_UIContexts),
      m_AtlasRefMap(other.m_AtlasRefMap),
      m_PanelName(other.m_PanelName),
      m_PanelID(other.m_PanelID) {}

// A failed lookup leaves the cache null, so the next call tries again.
host::RectTransform* UGUIBasePanel::rectTransform() {
  if (rect_transform_ == nullptr) rect_transform_ = host::RectTransform::Of(transform().get());
  return rect_transform_;
}

void UGUIBasePanel::Awake() {
  Adaptive();
  Init();
}

void UGUIBasePanel::Adaptive() {
  host::RectTransform* rt = rectTransform();
  if (rt == nullptr) return;
  rt->SetLocalPosition(host::Vector3(0, 0, 0));
  // With the anchors at the parent's corners, a zero size delta means exactly the parent's size.
  rt->SetSizeDelta(host::Vector2(0, 0));
  rt->SetAnchorMin(host::Vector2(0, 0));
  rt->SetAnchorMax(host::Vector2(1, 1));
  rt->SetPivot(host::Vector2(0.5f, 0.5f));
  rt->SetLocalRotation(host::Quaternion::identity());
  rt->SetLocalScale(host::Vector3(1, 1, 1));
}

}  // namespace orv
