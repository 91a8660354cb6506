// The list engine's snapping: the nearest item to the viewport's snap point, the snap record's
// state advance, the smoothed glide of the content and its clamp.
#include <cmath>
#include <limits>

#include "engine/ui/ugui_event_listener.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/loop/time.h"
#include "host/math/mathf.h"

namespace orv {

// Switching on lifts the scroll rect's own limits, because the half-view clamp lets the content
// rest up to half a viewport past its usual start. Switching off leaves the movement type as it
// is.
void UGUIScrollViewFunction::SetHalfSmootView(bool on) {
  m_HalfSmootView = on;
  auto facade = on ? ScrollRect() : nullptr;
  if (!facade) facade = on ? GetComponent<UGUIScrollView>() : nullptr;
  if (facade) facade->SetMovementType(host::ScrollRect::MovementType::Unrestricted);
}

// Only records the request; the next SnapStep acts on it. The force flag keeps the glide going
// while another item is nearest. The target must be shown by then, and CanSnap must hold, or the
// record is cleared.
void UGUIScrollViewFunction::SetSnapTargetItemIndex(int itemIndex) {
  m_CurrentSnapData.snapTargetIndex = itemIndex;
  m_CurrentSnapData.snapStatus = SnapStatus::TargetHasSet;
  m_CurrentSnapData.isForceSnapTo = true;
}

// Grants one more nearest-item search even if the content has not moved; a larger pending count is
// kept.
void UGUIScrollViewFunction::ForceSnapUpdateCheck() {
  m_LeftSnapUpdateExtraCount = std::max(1, m_LeftSnapUpdateExtraCount);
}

float UGUIScrollViewFunction::ScrollVelocityAlongAxis() const {
  auto facade = ScrollRect();
  return facade ? facade->velocity()[axis()] : 0;
}

// Measured from the viewport's leading edge, with the pivot counted from the bottom or left. For
// size 400 and pivot 0.25 this gives 100 when flowing up and -300 when flowing down, the same
// physical point.
float UGUIScrollViewFunction::ViewPortSnapPoint() const {
  const float pivot = m_ViewPortSnapPivot[axis()];
  return dir() > 0 ? pivot * ViewPortSize() : -(1 - pivot) * ViewPortSize();
}

float UGUIScrollViewFunction::ItemSnapPoint(UGUISVItemRoot& item, float e) const {
  const float pivot = m_ItemSnapPivot[axis()];
  const float size = item.ItemSize();
  return dir() > 0 ? e + size * pivot : e - size * (1 - pivot);
}

// Padding lies after the item: flowing down from edge -200 with size 100 and padding 10, the next
// edge is -310.
float UGUIScrollViewFunction::NextEdge(UGUISVItemRoot& item, float e) const {
  return e + dir() * (item.ItemSize() + item.Padding());
}

// Needs a non-empty list. Only this edge is measured; the walks derive the others from sizes and
// paddings.
float UGUIScrollViewFunction::FirstSnapEdge() {
  float near_edge, far_edge;
  Edges(*m_ItemList.front(), near_edge, far_edge);
  return near_edge;
}

int UGUIScrollViewFunction::FindNearestItemIndex() {
  if (m_ItemList.empty()) return -1;
  const float c = ViewPortSnapPoint();
  float e = FirstSnapEdge();
  float best = std::numeric_limits<float>::infinity();
  int index = -1;
  for (const auto& item : m_ItemList) {
    const float d = std::fabs(c - ItemSnapPoint(*item, e));
    // Distances shrink and then grow along the list, so the walk can stop at the first that is no
    // better. With the snap point at -200 and item points -50, -150 and -250, the distances are
    // 150, 50 and 50, and the second item wins.
    if (!(d < best)) break;  // on a tie the earlier item stays
    best = d;
    index = item->ItemIndex();
    e = NextEdge(*item, e);
  }
  return index;
}

void UGUIScrollViewFunction::UpdateAllShownItemSnapData() {
  if (!m_ItemSnapEnable || m_ItemList.empty()) return;
  const float c = ViewPortSnapPoint();
  float e = FirstSnapEdge();
  for (const auto& item : m_ItemList) {
    // The sign is kept: it is the shift the content needs. A snap point of -200 and an item point
    // of -250 give +50.
    item->SetDistanceWithViewPortSnapCenter(c - ItemSnapPoint(*item, e));
    e = NextEdge(*item, e);
  }
}

bool UGUIScrollViewFunction::CanSnap() {
  if (m_IsDraging) return false;
  if (host::Alive(mScrollBarClickEventListener) && mScrollBarClickEventListener->IsPressd())
    return false;
  if (!m_Container) return false;
  const float content = m_IsVertList ? m_Container->rect().height : m_Container->rect().width;
  // Content no longer than the viewport has nothing to snap along; this also keeps the bounds in
  // ClampSnap in order.
  if (content <= ViewPortSize()) return false;
  const float v = std::fabs(ScrollVelocityAlongAxis());
  if (v > m_SnapVecThreshold) return false;
  // Nearly still content may snap from anywhere. Between this speed and the threshold it must lie
  // within 3 units of its scroll range: top to bottom, with the viewport's bottom at -400 and
  // content 1000, that is -3 to 603.
  if (v < 2) return true;
  const float k = ContainerMain();
  const auto& vp = m_ViewPortRectLocalCorners;
  switch (m_MoveAxis) {
    case MoveAxisDirection::TopToBottom:
      return !(k < -3 || k > vp[0].y + content + 3);
    case MoveAxisDirection::BottomToTop:
      return !(k > 3 || k < vp[1].y - content - 3);
    case MoveAxisDirection::LeftToRight:
      return !(k > 3 || k < vp[2].x - content - 3);
    case MoveAxisDirection::RightToLeft:
      return !(k < -3 || k > vp[1].x + content + 3);
  }
  return true;
}

namespace {
float ClampTo(float v, float a, float b) { return v < a ? a : (v > b ? b : v); }
}  // namespace

std::optional<float> UGUIScrollViewFunction::ClampSnap(float value) const {
  if (!m_Container) return value;
  const auto& vp = m_ViewPortRectLocalCorners;
  const float h = m_Container->rect().height;
  const float w = m_Container->rect().width;
  // The range here depends on where the content is now, not on the value asked for. Left to right
  // with a viewport from 0 to 400 and width 1000, half is 200 and end -600: content at 50 gets
  // -600 to 200, at -650 gets -800 to -600, at -300 gets -600 to 0.
  if (m_HalfSmootView && !m_IsVertList) {
    const float a = m_Container->anchoredPosition().x;
    const float half = (vp[2].x - vp[0].x) / 2;
    if (m_MoveAxis == MoveAxisDirection::LeftToRight) {
      const float end = vp[2].x - w;
      if (a > half || a > vp[0].x) return ClampTo(value, end, half);
      if (a < end) return ClampTo(value, end - half, end);
      if (end < a && a < half) return ClampTo(value, end, 0);
      return std::nullopt;
    }
    const float end = vp[0].x + w;
    if (a < -half || a < end) return ClampTo(value, -half, end);
    // Past the end the current position is the upper bound, so the glide cannot carry the content
    // further out.
    if (a > half) return ClampTo(value, half, a);
    return std::nullopt;
  }
  switch (m_MoveAxis) {
    case MoveAxisDirection::TopToBottom:
      return ClampTo(value, 0, vp[0].y + h);
    case MoveAxisDirection::BottomToTop:
      return ClampTo(value, vp[1].y - h, 0);
    case MoveAxisDirection::LeftToRight:
      return ClampTo(value, vp[2].x - w, 0);
    case MoveAxisDirection::RightToLeft:
      return ClampTo(value, 0, vp[0].x + w);
  }
  return value;
}

void UGUIScrollViewFunction::UpdateSnapMove(bool immediate) {
  if (!m_ItemSnapEnable) return;
  SnapStep(immediate, m_IsVertList);
}

void UGUIScrollViewFunction::SnapStep(bool immediate, bool vertical_form) {
  if (!m_ItemSnapEnable || m_ItemList.empty() || !m_Container) return;
  const int ax = vertical_form ? 1 : 0;
  host::Vector3 pos = m_Container->localPosition();
  // The nearest item is searched anew only after a move or while extra searches remain. The
  // position is stored before this step's own shift, so a glide triggers a search in the next
  // step.
  bool search = pos[ax] != m_LastSnapCheckPos[ax];
  m_LastSnapCheckPos = pos;
  if (!search && m_LeftSnapUpdateExtraCount > 0) {
    search = true;
    --m_LeftSnapUpdateExtraCount;
  }
  if (search) {
    const int index = vertical_form == m_IsVertList ? FindNearestItemIndex() : -1;
    if (index != m_CurrentSnapNearestItemIndex) {
      m_CurrentSnapNearestItemIndex = index;
      auto item = GetShownItemByIndex(index);
      // Runs before CanSnap, so the nearest item is also reported during a drag. Both hooks here
      // can receive an empty pointer, and the second runs on a change of nearest item for the
      // horizontal form only.
      if (m_OnSnapNearestChanged) m_OnSnapNearestChanged(this, item);
      if (!vertical_form && m_OnUpdateSnapItemFinished) m_OnUpdateSnapItemFinished(item);
    }
  }
  if (!CanSnap()) {
    m_CurrentSnapData.Clear();
    return;
  }
  const float velocity = ScrollVelocityAlongAxis();
  UpdateCurSnapData();
  auto& d = m_CurrentSnapData;
  if (d.snapStatus != SnapStatus::SnapMoving) return;
  if (velocity != 0) {
    // Leftover scroll velocity would move the content on top of the glide.
    if (auto facade = ScrollRect()) facade->StopMovement();
  }
  // Snap values are offsets from the glide's start, so the container moves by their difference:
  // from 0 to 12 of a target of 50 adds 12. The finishing step adds all that remains, landing
  // exactly on the target.
  const float old = d.currentSnapVal;
  d.currentSnapVal =
      host::Mathf::SmoothDamp(old, d.targetSnapVal, m_SmoothDumpVel, m_SmoothDumpRate,
                              host::Mathf::Infinity, host::Time::deltaTime());
  float k = pos[ax];
  if (immediate || std::fabs(d.targetSnapVal - d.currentSnapVal) < m_SnapFinishThreshold) {
    d.snapStatus = SnapStatus::SnapMoveFinish;
    k += d.targetSnapVal - old;
    auto item = GetShownItemByIndex(m_CurrentSnapNearestItemIndex);
    if (m_OnSnapItemFinished && item) m_OnSnapItemFinished(this, item);
    if (m_OnUpdateSnapItemFinished) m_OnUpdateSnapItemFinished(item);
  } else {
    k += d.currentSnapVal - old;
  }
  const std::optional<float> clamped = ClampSnap(k);
  if (!clamped) return;  // the half-view clamp leaves the content where it is
  pos[ax] = *clamped;
  m_Container->SetLocalPosition(pos);
}

// The checks fall through in order, so one call can go from a finished snap on item 3 to a glide
// towards item 4. A finished snap whose target is still nearest stays finished and starts no new
// glide.
void UGUIScrollViewFunction::UpdateCurSnapData() {
  auto& d = m_CurrentSnapData;
  const int n = m_CurrentSnapNearestItemIndex;
  if (m_ItemList.empty()) {
    d.Clear();
    return;
  }
  if (d.snapStatus == SnapStatus::SnapMoveFinish) {
    if (d.snapTargetIndex == n) return;
    d.snapStatus = SnapStatus::NoTargetSet;
  }
  if (d.snapStatus == SnapStatus::SnapMoving) {
    if (d.snapTargetIndex == n || d.isForceSnapTo) return;
    d.snapStatus = SnapStatus::NoTargetSet;
  }
  if (d.snapStatus == SnapStatus::NoTargetSet) {
    if (!GetShownItemByIndex(n)) return;
    d.snapTargetIndex = n;
    d.snapStatus = SnapStatus::TargetHasSet;
    d.isForceSnapTo = false;
  }
  if (d.snapStatus == SnapStatus::TargetHasSet) {
    if (auto target = GetShownItemByIndex(d.snapTargetIndex)) {
      // Distances must be refreshed before the target's is read; it then stays fixed for the whole
      // glide.
      UpdateAllShownItemSnapData();
      d.targetSnapVal = target->DistanceWithViewPortSnapCenter();
      d.currentSnapVal = 0;
      d.snapStatus = SnapStatus::SnapMoving;
    } else {
      d.Clear();
    }
  }
}

}  // namespace orv
