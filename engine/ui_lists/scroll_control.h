#pragma once
// Shares one drag between a list and the list it sits in (for instance a horizontal strip in a
// row of a vertical list). At the start of each drag the drag direction decides which of the two
// scrolls: a mostly sideways drag goes to the inner (monitored) list, any other to the outer
// (transmit) list. The loser's ray caster and scroll component are switched off until the drag
// ends, and the event's drag target becomes the winner, so the event system sends it the rest of
// the drag. Made by the inner list (SetNestingParent); both lists are held weakly. Main thread
// only.

#include <memory>

#include "host/math/vector2.h"
#include "host/ui/event_data.h"

namespace orv::host {
class GraphicRaycaster;
}

namespace orv {

class UGUIScrollView;

class ScrollControl {
 public:
  using ScrollPtr = std::shared_ptr<UGUIScrollView>;

  void SetMonitorScroll(const ScrollPtr& list);
  void SetTransmitScroll(const ScrollPtr& list);
  void OnBeginDragEvet(host::PointerEventData& data);
  void OnDragEvent(host::PointerEventData& data);
  void OnEndDrag(host::PointerEventData& data);
  void CheckActiveScrollView(host::PointerEventData& data);
  // Both lists and their ray casters on again; no winner.
  void Revert();

  // Whether a drag by `delta` goes to the outer list: the angle between the delta and up is
  // outside (45, 135) degrees, the bounds and a zero delta included.
  static bool OuterWins(const host::Vector2& delta);
  // The unsigned angle in degrees between the delta and up (0 for a zero delta).
  static float DragAngle(const host::Vector2& delta);

  bool ShouldEvent() const { return m_ShouldEvent; }
  bool IsTransmit() const { return m_IsTransmit; }
  ScrollPtr ActiveScroll() const;
  ScrollPtr MonitorScroll() const;
  ScrollPtr TransmitScroll() const;

 private:
  // Enables or disables a list's scroll component and ray caster.
  static void Switch(const ScrollPtr& list, const std::weak_ptr<host::GraphicRaycaster>& caster,
                     bool on);

  bool m_ShouldEvent = false;
  bool m_IsTransmit = false;
  std::weak_ptr<UGUIScrollView> m_MonitorScroll;
  std::weak_ptr<UGUIScrollView> m_TransmitScroll;
  std::weak_ptr<UGUIScrollView> m_ActiveScroll;
  std::weak_ptr<host::GraphicRaycaster> m_MonitorGraphicRaycaster;
  std::weak_ptr<host::GraphicRaycaster> m_TransmitGraphicRaycaster;
};

}  // namespace orv
