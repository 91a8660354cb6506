/*
 * Drag and wheel handlers move the position at once through UpdatePosition, while Step, run each
 * frame, picks at most one motion of its own: an automatic scroll if enabled, otherwise, without
 * input, the pull back to an edge, inertia or a snap. During input Step measures m_Velocity from
 * the change in position, and that speed carries on after the release. A press or a drag start
 * resets the automatic scroll, so it does not compete with the pointer.
 */
#include "engine/ui_lists/scroller.h"

#include <cmath>

#include "host/loop/time.h"
#include "host/math/mathf.h"
#include "host/ui/event_data.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"
#include "host/ui/scrollbar.h"

namespace orv {

using host::Mathf;

void ScrollerAutoScrollState::Reset() {
  Enable = false;
  Elastic = false;
  Duration = 0;
  StartTime = 0;
  EndPosition = 0;
  OnComplete = nullptr;
  EasingFunction = Scroller::DefaultEasingFunction();
}

void ScrollerAutoScrollState::Complete() {
  // Moved out first: the action may reset this state while it runs.
  auto done = std::move(OnComplete);
  OnComplete = nullptr;
  if (done) done();
  Reset();
}

EasingFunction Scroller::DefaultEasingFunction() {
  static const EasingFunction fn = ScrollerEasing::Get(ScrollerEasing::kOutCubic);
  return fn;
}

std::shared_ptr<host::RectTransform> Scroller::Viewport() const {
  auto v = m_Viewport.lock();
  return host::Alive(v) ? v : nullptr;
}

std::shared_ptr<host::Scrollbar> Scroller::Scrollbar() const {
  auto b = m_Scrollbar.lock();
  return host::Alive(b) ? b : nullptr;
}

float Scroller::ViewportSize() const {
  auto v = Viewport();
  if (!v) return 0;
  const auto r = v->rect();
  return m_ScrollDirection == orv::ScrollDirection::Horizontal ? r.width : r.height;
}

void Scroller::SetPosition(float position) {
  m_AutoScrollState.Reset();
  m_Velocity = 0;
  m_Dragging = false;
  UpdatePosition(position, true);
}

void Scroller::ScrollTo(float position, float duration, int easing,
                        std::function<void()> onComplete) {
  ScrollTo(position, duration, ScrollerEasing::Get(easing), std::move(onComplete));
}

void Scroller::ScrollTo(float position, float duration, EasingFunction easing,
                        std::function<void()> onComplete) {
  if (duration <= 0) {
    SetPosition(CircularPosition(position, m_TotalCount));
    if (onComplete) onComplete();
    return;
  }
  m_AutoScrollState.Reset();
  m_AutoScrollState.Enable = true;
  m_AutoScrollState.Duration = duration;
  m_AutoScrollState.EasingFunction = easing ? easing : DefaultEasingFunction();
  m_AutoScrollState.StartTime = host::Time::realtimeSinceStartup();
  // Start plus signed distance, not the wrapped destination, so an unrestricted scroll can run
  // past the last item without jumping back.
  m_AutoScrollState.EndPosition =
      m_CurrentPosition + CalculateMovementAmount(m_CurrentPosition, position);
  m_AutoScrollState.OnComplete = std::move(onComplete);
  // A leftover speed would resume as inertia when the scroll ends.
  m_Velocity = 0;
  m_ScrollStartPosition = m_CurrentPosition;
  // The selection is announced when the scroll starts, not on arrival. An end of 11 with 10 items
  // wraps to item 1.
  UpdateSelection(Mathf::RoundToInt(CircularPosition(m_AutoScrollState.EndPosition, m_TotalCount)));
}

void Scroller::UpdatePosition(float position, bool updateScrollbar) {
  if (m_OnValueChanged) {
    m_CurrentPosition = position;
    m_OnValueChanged(position);
  }
  if (!updateScrollbar) return;
  // With 11 items, position 5 gives 5 / 10 = 0.5. The 1e-4 floor avoids a division by zero for a
  // single item.
  if (auto bar = Scrollbar())
    bar->SetValue(Mathf::Clamp01(position / Mathf::Max(m_TotalCount - 1.0f, 1e-4f)));
}

void Scroller::UpdateSelection(int index) {
  if (m_OnSelectionChanged) m_OnSelectionChanged(index);
}

float Scroller::CalculateOffset(float position) const {
  if (m_MovementType == orv::MovementType::Unrestricted) return 0;
  if (position < 0) return -position;
  const float last = m_TotalCount - 1.0f;
  if (position > last) return last - position;
  return 0;
}

// Damps an overstretch: the result keeps its sign and approaches viewSize without reaching it. For
// a stretch of 1 and viewSize 1 it is 1 - 1 / 1.55, about 0.35.
float Scroller::RubberDelta(float overStretch, float viewSize) {
  return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
         Mathf::Sign(overStretch);
}

float Scroller::CircularPosition(float p, int size) {
  if (size < 1) return 0;
  // fmod keeps the sign of its first argument, so negatives count back from the last item: with
  // size 5, -2 gives 4 + fmod(-1, 5) = 3.
  if (p < 0) return (size - 1) + std::fmod(p + 1, static_cast<float>(size));
  return std::fmod(p, static_cast<float>(size));
}

float Scroller::CalculateMovementAmount(float sourcePosition, float destPosition) const {
  if (m_MovementType != orv::MovementType::Unrestricted)
    return Mathf::Clamp(destPosition, 0.0f, m_TotalCount - 1.0f) - sourcePosition;
  float amount = CircularPosition(destPosition) - CircularPosition(sourcePosition);
  // Beyond half the count the other way round is shorter: from 9 to 1 of 10 items, -8 becomes +2.
  if (std::fabs(amount) > m_TotalCount * 0.5f)
    amount = Mathf::Sign(-amount) * (m_TotalCount - std::fabs(amount));
  return amount;
}

void Scroller::Update() { Step(host::Time::unscaledDeltaTime()); }

void Scroller::Step(float dt) {
  const float offset = CalculateOffset(m_CurrentPosition);
  const int last = m_TotalCount - 1;
  if (m_AutoScrollState.Enable) {
    float position = 0;
    if (m_AutoScrollState.Elastic) {
      // SmoothDamp also updates m_Velocity, so the pull back starts from the release speed. The
      // target is the edge, since offset is the distance to it.
      position = Mathf::SmoothDamp(m_CurrentPosition, m_CurrentPosition + offset, m_Velocity,
                                   m_Elasticity, Mathf::Infinity, dt);
      if (std::fabs(m_Velocity) < 0.01f) {
        position = Mathf::Clamp(Mathf::Round(position), 0.0f, static_cast<float>(last));
        m_Velocity = 0;
        m_AutoScrollState.Complete();
      }
    } else {
      const float alpha =
          Mathf::Clamp01((host::Time::realtimeSinceStartup() - m_AutoScrollState.StartTime) /
                         Mathf::Max(m_AutoScrollState.Duration, Mathf::Epsilon));
      // Unclamped because back and elastic easings leave 0..1 on the way; clamping would cut off
      // their overshoot.
      position = Mathf::LerpUnclamped(m_ScrollStartPosition, m_AutoScrollState.EndPosition,
                                      m_AutoScrollState.EasingFunction(alpha));
      if (Mathf::Approximately(alpha, 1)) m_AutoScrollState.Complete();
    }
    UpdatePosition(position, true);
  } else if (!(m_Dragging || m_Scrolling) &&
             (!Mathf::Approximately(offset, 0) || !Mathf::Approximately(m_Velocity, 0))) {
    float position = m_CurrentPosition;
    // This frame only arms the pull back; the branch above moves it from the next Step. The reset
    // leaves m_Velocity alone.
    if (m_MovementType == orv::MovementType::Elastic && !Mathf::Approximately(offset, 0)) {
      m_AutoScrollState.Reset();
      m_AutoScrollState.Enable = true;
      m_AutoScrollState.Elastic = true;
      UpdateSelection(Mathf::Clamp(Mathf::RoundToInt(m_CurrentPosition), 0, last));
    } else if (m_Inertia) {
      // The power of dt makes the decay independent of frame rate: at a rate of 0.03, a speed of 2
      // falls to 0.06 after one second.
      m_Velocity *= Mathf::Pow(m_DecelerationRate, dt);
      if (std::fabs(m_Velocity) < 0.001f) m_Velocity = 0;
      position += m_Velocity * dt;
      // ScrollTo zeroes m_Velocity, so the position advanced above is dropped and the snap starts
      // from m_CurrentPosition.
      if (m_Snap.Enable && std::fabs(m_Velocity) < m_Snap.VelocityThreshold)
        ScrollTo(Mathf::Round(m_CurrentPosition), m_Snap.Duration, m_Snap.Easing);
    } else {
      m_Velocity = 0;
    }
    if (!Mathf::Approximately(m_Velocity, 0)) {
      if (m_MovementType == orv::MovementType::Clamped) {
        position += CalculateOffset(position);
        if (Mathf::Approximately(position, 0) || Mathf::Approximately(position, last)) {
          m_Velocity = 0;
          UpdateSelection(Mathf::RoundToInt(position));
        }
      }
      UpdatePosition(position, true);
    }
  }
  // A frame without time (the first one) measures nothing: the speed would be infinite.
  if (!m_AutoScrollState.Enable && (m_Dragging || m_Scrolling) && m_Inertia && dt > 0) {
    // Blended in over several frames so that one uneven frame does not set the release speed: at
    // dt 0.02 the new reading weighs 0.2.
    const float velocity = (m_CurrentPosition - m_PrevPosition) / dt;
    m_Velocity = Mathf::Lerp(m_Velocity, velocity, dt * 10);
  }
  m_PrevPosition = m_CurrentPosition;
  // A wheel event has no matching end event, so it counts as input for one Step only.
  m_Scrolling = false;
}

bool Scroller::LocalPointer(const host::PointerEventData& data, host::Vector2* local) const {
  auto view = Viewport();
  return view && host::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                     *view, data.position, data.pressEventCamera(), local);
}

void Scroller::OnPointerDown(host::PointerEventData& data) {
  if (!m_Draggable || data.button != host::InputButton::Left) return;
  m_Hold = true;
  m_Velocity = 0;
  m_AutoScrollState.Reset();
}

void Scroller::OnPointerUp(host::PointerEventData& data) {
  if (!m_Draggable || data.button != host::InputButton::Left) return;
  // OnBeginDrag clears m_Hold, so this is a press without a drag. The press may have stopped the
  // motion between two items, so settle on the nearest one.
  if (m_Hold && m_Snap.Enable) {
    UpdateSelection(Mathf::Clamp(Mathf::RoundToInt(m_CurrentPosition), 0, m_TotalCount - 1));
    ScrollTo(Mathf::Round(m_CurrentPosition), m_Snap.Duration, m_Snap.Easing);
  }
  m_Hold = false;
}

void Scroller::OnBeginDrag(host::PointerEventData& data) {
  if (!m_Draggable || data.button != host::InputButton::Left) return;
  m_Hold = false;
  LocalPointer(data, &m_BeginDragPointerPosition);
  m_ScrollStartPosition = m_CurrentPosition;
  m_Dragging = true;
  m_AutoScrollState.Reset();
}

void Scroller::OnDrag(host::PointerEventData& data) {
  if (!m_Draggable || data.button != host::InputButton::Left) return;
  host::Vector2 local;
  if (!LocalPointer(data, &local)) return;
  const float size = ViewportSize();
  if (size == 0) return;
  const host::Vector2 delta = local - m_BeginDragPointerPosition;
  // Measured from the drag's start rather than added up per event. On a vertical viewport 200
  // high, dragging up by 50 at sensitivity 1 adds 0.25 items.
  float position = (m_ScrollDirection == orv::ScrollDirection::Horizontal ? -delta.x : delta.y) /
                       size * m_ScrollSensitivity +
                   m_ScrollStartPosition;
  const float offset = CalculateOffset(position);
  position += offset;
  // The position is on the edge now; subtracting the damped offset moves it back out. At
  // sensitivity 1, a drag to -1 ends at about -0.35.
  if (m_MovementType == orv::MovementType::Elastic && offset != 0)
    position -= RubberDelta(offset, m_ScrollSensitivity);
  UpdatePosition(position, true);
}

void Scroller::OnEndDrag(host::PointerEventData& data) {
  if (!m_Draggable || data.button != host::InputButton::Left) return;
  m_Dragging = false;
}

void Scroller::OnScroll(host::PointerEventData& data) {
  if (!m_Draggable) return;
  const float size = ViewportSize();
  if (size == 0) return;
  host::Vector2 delta = data.scrollDelta;
  delta.y = -delta.y;
  const float ax = std::fabs(delta.x);
  const float ay = std::fabs(delta.y);
  float amount = 0;
  // The larger wheel axis wins whatever the list's direction; only a tie uses the list's own axis.
  if (ax != ay)
    amount = ax > ay ? delta.x : delta.y;
  else
    amount = m_ScrollDirection == orv::ScrollDirection::Horizontal ? delta.x : delta.y;
  if (data.scrollDelta.sqrMagnitude() > 0) m_Scrolling = true;
  float position = m_CurrentPosition + amount / size * m_ScrollSensitivity;
  // Only Clamped stops at the edge here; Elastic may pass it, and a later Step without input pulls
  // it back.
  if (m_MovementType == orv::MovementType::Clamped) position += CalculateOffset(position);
  if (m_AutoScrollState.Enable) m_AutoScrollState.Reset();
  UpdatePosition(position, true);
}

}  // namespace orv
