/*
 * Decides which of two lists, the inner monitor list or the outer transmit list, follows a drag. A
 * drag start goes to both, then the direction of the movement picks a winner; the loser is
 * switched off together with its raycaster, and drag moves go to the winner. The end of the drag
 * switches both on again and clears the decision for the next one.
 */
#include "engine/ui_lists/scroll_control.h"

#include <cmath>

#include "engine/ui_lists/ugui_scroll_view.h"
#include "host/math/mathf.h"
#include "host/ui/graphic_raycaster.h"

namespace orv {

namespace {
// A list can be destroyed while something still holds a reference to it, so a successful lock is
// not enough.
std::shared_ptr<UGUIScrollView> Live(const std::weak_ptr<UGUIScrollView>& w) {
  auto p = w.lock();
  return host::Alive(p) ? p : nullptr;
}
}  // namespace

void ScrollControl::SetMonitorScroll(const ScrollPtr& list) {
  m_MonitorScroll = list;
  m_MonitorGraphicRaycaster = list ? list->GetComponent<host::GraphicRaycaster>()
                                   : std::shared_ptr<host::GraphicRaycaster>();
}

void ScrollControl::SetTransmitScroll(const ScrollPtr& list) {
  m_TransmitScroll = list;
  m_TransmitGraphicRaycaster = list ? list->GetComponent<host::GraphicRaycaster>()
                                    : std::shared_ptr<host::GraphicRaycaster>();
}

ScrollControl::ScrollPtr ScrollControl::ActiveScroll() const { return Live(m_ActiveScroll); }
ScrollControl::ScrollPtr ScrollControl::MonitorScroll() const { return Live(m_MonitorScroll); }
ScrollControl::ScrollPtr ScrollControl::TransmitScroll() const { return Live(m_TransmitScroll); }

float ScrollControl::DragAngle(const host::Vector2& delta) {
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  // Avoids dividing by zero; a still pointer counts as angle 0. Up is 0 degrees, sideways 90, down
  // 180.
  if (length < 1e-15f) return 0;
  // Rounding can push the ratio just past 1, where the arc cosine has no value.
  return std::acos(host::Mathf::Clamp(delta.y / length, -1.0f, 1.0f)) * host::Mathf::Rad2Deg;
}

// 45 < angle < 135 exactly when the drag is more sideways than vertical; compared without the
// arc cosine, so that a drag of exactly 45 or 135 degrees never rounds into the open range.
bool ScrollControl::OuterWins(const host::Vector2& delta) {
  // Ties go to the outer list: (3, 3) and (0, 0) both return true, (4, 3) returns false.
  return !(std::fabs(delta.x) > std::fabs(delta.y));
}

void ScrollControl::Switch(const ScrollPtr& list,
                           const std::weak_ptr<host::GraphicRaycaster>& caster, bool on) {
  if (auto c = caster.lock(); host::Alive(c)) c->SetEnabled(on);
  if (list) list->SetEnabled(on);
}

void ScrollControl::OnBeginDragEvet(host::PointerEventData& data) {
  if (auto outer = TransmitScroll()) outer->ExecuteOnBeginDrag(data);
  if (auto inner = MonitorScroll()) inner->ExecuteOnBeginDrag(data);
  CheckActiveScrollView(data);
}

void ScrollControl::OnDragEvent(host::PointerEventData& data) {
  if (auto outer = TransmitScroll()) outer->ExecuteOnBeginDrag(data);
  // The choice made at the drag's start holds, unless Revert has cleared it in between.
  if (!m_ShouldEvent) CheckActiveScrollView(data);
  if (auto active = ActiveScroll()) active->ExecuteOnDrag(data);
}

void ScrollControl::OnEndDrag(host::PointerEventData& data) {
  auto outer = TransmitScroll();
  // Both lists come back on before the end is delivered, as the loser was disabled during the
  // drag.
  Switch(MonitorScroll(), m_MonitorGraphicRaycaster, true);
  Switch(outer, m_TransmitGraphicRaycaster, true);
  if (outer) {
    outer->ExecuteOnEndDrag(data);
    outer->IteratorChildScroll([&data](const ScrollPtr& child) {
      if (auto control = child->GetScrollControl()) control->Revert();
      child->ExecuteOnEndDrag(data);
    });
  }
  m_ShouldEvent = false;
}

void ScrollControl::CheckActiveScrollView(host::PointerEventData& data) {
  auto inner = MonitorScroll();
  auto outer = TransmitScroll();
  const bool outer_wins = OuterWins(data.delta);
  auto winner = outer_wins ? outer : inner;
  auto loser = outer_wins ? inner : outer;
  // A list that loses its lead gets its end of drag before it is switched off.
  if (auto before = ActiveScroll(); before && before != winner) before->ExecuteOnEndDrag(data);
  Switch(loser, outer_wins ? m_MonitorGraphicRaycaster : m_TransmitGraphicRaycaster, false);
  Switch(winner, outer_wins ? m_TransmitGraphicRaycaster : m_MonitorGraphicRaycaster, true);
  m_ActiveScroll = winner;
  m_IsTransmit = outer_wins;
  // With no winner the event is left without a drag target.
  data.pointerDrag = winner ? winner->gameObject() : nullptr;
  m_ShouldEvent = true;
}

void ScrollControl::Revert() {
  Switch(MonitorScroll(), m_MonitorGraphicRaycaster, true);
  Switch(TransmitScroll(), m_TransmitGraphicRaycaster, true);
  m_ShouldEvent = false;
  m_ActiveScroll.reset();
}

}  // namespace orv
