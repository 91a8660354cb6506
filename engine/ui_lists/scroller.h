#pragma once
// The input and motion component of the cell scroller: pointer drags, wheel scrolling and
// programmatic moves become one scroll position measured in items (0 the first, total count - 1
// the last), with an elastic or clamped edge, inertia after a release, snapping to whole items
// and eased automatic scrolls. Every new position goes to the value-changed action, every item
// it settles on to the selection-changed action; the owner (the scroller view on the same
// object) sets both. Motion advances once per frame in unscaled real time; the step allocates
// nothing.
//
// The viewport and the scroll bar are held weakly (they belong to the hierarchy). Main thread
// only.

#include <functional>
#include <memory>

#include "engine/ui_lists/scroller_easing.h"
#include "host/math/vector2.h"
#include "host/scene/component.h"
#include "host/ui/event_handlers.h"

namespace orv {

namespace host {
class RectTransform;
class Scrollbar;
}  // namespace host

enum class ScrollDirection : int { Vertical = 0, Horizontal = 1 };
enum class MovementType : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };

// Snapping after inertia.
struct Snap {
  bool Enable = true;
  float VelocityThreshold = 0.5f;
  float Duration = 0.3f;
  int Easing = ScrollerEasing::kInOutCubic;
};

// The automatic scroll in progress, if any.
class ScrollerAutoScrollState {
 public:
  bool Enable = false;
  // The pull back from beyond an edge (no duration: it ends when slow enough).
  bool Elastic = false;
  float Duration = 0;
  orv::EasingFunction EasingFunction = nullptr;
  float StartTime = 0;
  float EndPosition = 0;
  std::function<void()> OnComplete;

  ScrollerAutoScrollState() { Reset(); }
  void Reset();
  // Runs the completion action (when set), then resets.
  void Complete();
};

class Scroller : public host::Component,
                 public host::IPointerDownHandler,
                 public host::IPointerUpHandler,
                 public host::IBeginDragHandler,
                 public host::IDragHandler,
                 public host::IEndDragHandler,
                 public host::IScrollHandler {
 public:
  // Ease-out cubic, shared by every scroller.
  static EasingFunction DefaultEasingFunction();

  // The viewport's width when horizontal, its height when vertical; 0 without a viewport.
  float ViewportSize() const;
  std::shared_ptr<host::RectTransform> Viewport() const;
  void SetViewport(const std::shared_ptr<host::RectTransform>& viewport) { m_Viewport = viewport; }
  orv::ScrollDirection ScrollDirection() const { return m_ScrollDirection; }
  void SetScrollDirection(orv::ScrollDirection d) { m_ScrollDirection = d; }
  orv::MovementType MovementType() const { return m_MovementType; }
  void SetMovementType(orv::MovementType t) { m_MovementType = t; }
  float Elasticity() const { return m_Elasticity; }
  void SetElasticity(float v) { m_Elasticity = v; }
  float ScrollSensitivity() const { return m_ScrollSensitivity; }
  void SetScrollSensitivity(float v) { m_ScrollSensitivity = v; }
  bool Inertia() const { return m_Inertia; }
  void SetInertia(bool on) { m_Inertia = on; }
  float DecelerationRate() const { return m_DecelerationRate; }
  void SetDecelerationRate(float v) { m_DecelerationRate = v; }
  orv::Snap& Snap() { return m_Snap; }
  const orv::Snap& Snap() const { return m_Snap; }
  bool SnapEnabled() const { return m_Snap.Enable; }
  void SetSnapEnabled(bool on) { m_Snap.Enable = on; }
  bool Draggable() const { return m_Draggable; }
  void SetDraggable(bool on) { m_Draggable = on; }
  std::shared_ptr<host::Scrollbar> Scrollbar() const;
  void SetScrollbar(const std::shared_ptr<host::Scrollbar>& bar) { m_Scrollbar = bar; }
  int TotalCount() const { return m_TotalCount; }
  float Velocity() const { return m_Velocity; }
  bool Dragging() const { return m_Dragging; }
  const ScrollerAutoScrollState& AutoScrollState() const { return m_AutoScrollState; }

  float Position() const { return m_CurrentPosition; }
  // Stops any automatic scroll, drag and velocity, then moves there.
  void SetPosition(float position);

  void ScrollTo(float position, float duration, int easing,
                std::function<void()> onComplete = nullptr);
  void ScrollTo(float position, float duration, EasingFunction easing,
                std::function<void()> onComplete = nullptr);
  void OnValueChanged(std::function<void(float)> action) { m_OnValueChanged = std::move(action); }
  void OnSelectionChanged(std::function<void(int)> action) {
    m_OnSelectionChanged = std::move(action);
  }
  void SetTotalCount(int count) { m_TotalCount = count; }
  // Without a value-changed action nothing moves; the scroll bar follows either way.
  void UpdatePosition(float position, bool updateScrollbar);
  void UpdateSelection(int index);

  // Helpers.
  // How far p lies beyond the first or last item (0 inside, and always for Unrestricted).
  float CalculateOffset(float position) const;
  static float RubberDelta(float overStretch, float viewSize);
  static float CircularPosition(float p, int size);
  float CircularPosition(float p) const { return CircularPosition(p, m_TotalCount); }
  float CalculateMovementAmount(float sourcePosition, float destPosition) const;

  // The per-frame motion step (also called by Update).
  void Step(float dt);
  void Update() override;

  void OnPointerDown(host::PointerEventData& data) override;
  void OnPointerUp(host::PointerEventData& data) override;
  void OnBeginDrag(host::PointerEventData& data) override;
  void OnDrag(host::PointerEventData& data) override;
  void OnEndDrag(host::PointerEventData& data) override;
  void OnScroll(host::PointerEventData& data) override;

  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<Scroller>(*this);
  }

 private:
  bool LocalPointer(const host::PointerEventData& data, host::Vector2* local) const;

  orv::ScrollDirection m_ScrollDirection = orv::ScrollDirection::Vertical;
  std::weak_ptr<host::RectTransform> m_Viewport;
  orv::MovementType m_MovementType = orv::MovementType::Elastic;
  std::weak_ptr<host::Scrollbar> m_Scrollbar;
  float m_Elasticity = 0.1f;
  float m_ScrollSensitivity = 1;
  float m_DecelerationRate = 0.03f;
  bool m_Inertia = true;
  bool m_Draggable = true;
  host::Vector2 m_BeginDragPointerPosition;
  int m_TotalCount = 0;
  float m_ScrollStartPosition = 0;
  float m_PrevPosition = 0;
  float m_CurrentPosition = 0;
  float m_Velocity = 0;
  bool m_Dragging = false;
  bool m_Scrolling = false;
  bool m_Hold = false;
  std::function<void(float)> m_OnValueChanged;
  std::function<void(int)> m_OnSelectionChanged;
  ScrollerAutoScrollState m_AutoScrollState;
  orv::Snap m_Snap;
};

}  // namespace orv
