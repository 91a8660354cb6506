/*
 * Tells the list engine where an item's edges lie and how long it is along the scroll axis. The
 * edge methods combine the item's rect with the axis of its parent engine, so SetParentListView
 * must come before them; without a live engine they return 0. Both the rect and the engine are
 * kept as a weak pointer paired with a raw one for quick access.
 */
#include "engine/ui_lists/ugui_sv_item_root.h"

#include "engine/ui_lists/ugui_scroll_view_function.h"

namespace orv {

// The cached rect transform and its raw pointer are left out on purpose of the copied list, so a
// copy does not take over the source item's rect.
UGUISVItemRoot::UGUISVItemRoot(const UGUISVItemRoot& other)
    : host::Component(other),
      m_Padding(other.m_Padding),
      m_StartPosOffset(other.m_StartPosOffset),
      m_DistanceWithViewPortSnapCenter(other.m_DistanceWithViewPortSnapCenter),
      m_ParentListView(other.m_ParentListView),
      parent_raw_(other.parent_raw_),
      m_ItemKitonsName(other.m_ItemKitonsName),
      m_ItemIndex(other.m_ItemIndex),
      m_ItemCreatedCheckFrameCount(other.m_ItemCreatedCheckFrameCount),
      m_ItemID(other.m_ItemID),
      m_IsInitHandlerCalled(other.m_IsInitHandlerCalled),
      m_LastPostion(other.m_LastPostion) {}

host::RectTransform* UGUISVItemRoot::rect() {
  // The raw pointer is used only while the weak one has not expired; otherwise the lookup is done
  // again.
  if (rect_raw_ && !m_CachedRectTransform.expired()) return rect_raw_;
  return CachedRectTransform().get();
}

std::shared_ptr<host::RectTransform> UGUISVItemRoot::CachedRectTransform() {
  auto r = m_CachedRectTransform.lock();
  if (r) return r;
  auto t = transform();
  if (!host::RectTransform::Of(t.get())) {
    rect_raw_ = nullptr;
    return nullptr;
  }
  r = std::static_pointer_cast<host::RectTransform>(t);
  m_CachedRectTransform = r;
  rect_raw_ = r.get();
  return r;
}

std::shared_ptr<UGUIScrollViewFunction> UGUISVItemRoot::ParentListView() const {
  auto p = m_ParentListView.lock();
  return host::Alive(p) ? p : nullptr;
}

void UGUISVItemRoot::SetParentListView(const std::shared_ptr<UGUIScrollViewFunction>& v) {
  m_ParentListView = v;
  // Both pointers must change together, because AxisOf reads the raw one while ParentListView
  // locks the weak one.
  parent_raw_ = v.get();
}

namespace {
// The axis of the item's engine, or -1 without a live one.
int AxisOf(const UGUISVItemRoot& r) {
  auto* p = r.parentRaw();
  return p && !p->destroyed() ? static_cast<int>(p->MoveAxis()) : -1;
}
}  // namespace

// On axis 0 the position is the top edge, on axis 1 the bottom edge. With height 40, y = -100 on
// axis 0 spans -100 to -140, and y = 100 on axis 1 spans 140 to 100.
float UGUISVItemRoot::TopY() {
  auto* r = rect();
  const int a = AxisOf(*this);
  if (!r || a > 1 || a < 0) return 0;
  const float y = r->localPosition().y;
  return a == 0 ? y : y + r->rect().height;
}

float UGUISVItemRoot::BottomY() {
  auto* r = rect();
  const int a = AxisOf(*this);
  if (!r || a > 1 || a < 0) return 0;
  const float y = r->localPosition().y;
  return a == 0 ? y - r->rect().height : y;
}

float UGUISVItemRoot::LeftX() {
  auto* r = rect();
  const int a = AxisOf(*this);
  // This also catches the -1 of a missing engine.
  if (!r || a < 2) return 0;
  const float x = r->localPosition().x;
  return a == 2 ? x : x - r->rect().width;
}

float UGUISVItemRoot::RightX() {
  auto* r = rect();
  const int a = AxisOf(*this);
  if (!r || a < 2) return 0;
  const float x = r->localPosition().x;
  return a == 2 ? x + r->rect().width : x;
}

float UGUISVItemRoot::ItemSize() {
  auto* r = rect();
  if (!r) return 0;
  const int a = AxisOf(*this);
  // Without a live engine the axis is -1 and the height is returned.
  return a >= 2 ? r->rect().width : r->rect().height;
}

void UGUISVItemRoot::OnDestroy() {
  m_ParentListView.reset();
  parent_raw_ = nullptr;
}

}  // namespace orv
