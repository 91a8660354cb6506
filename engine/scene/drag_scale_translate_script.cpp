/*
 * Update turns pointer input into two goals, a glide position and a field of view, and LateUpdate
 * applies them. Compute measures the pointer against lastTouchPosition, or two fingers against
 * oldPosition, and hands the change to Pan, Rotate or Pinch. Pan only moves m_SmoothMoveTargetPos,
 * which SmoothMove approaches over the following frames, while Rotate turns its transform at once.
 * isStart, raised from outside, separates following the pointer from dragging, and the elastic
 * limits from the return into the area. Panning needs both a live camera and a live target.
 */
#include "engine/scene/drag_scale_translate_script.h"

#include <algorithm>
#include <string>

#include "engine/log/q_log.h"
#include "engine/ui/ugui_event_listener.h"
#include "engine/ui/ugui_root.h"
#include "host/input/input.h"
#include "host/loop/time.h"
#include "host/math/mathf.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_handlers.h"

namespace orv {
namespace {

host::Vector3 At(const host::Vector2& p) { return {p.x, p.y, 0}; }

std::string Describe(const std::shared_ptr<host::Object>& o) {
  return host::Alive(o) ? o->name() : "null";
}

}  // namespace

host::Vector3 DragScaleTranslateScript::PointerPosition() {
  if (host::Input::touchCount() > 0) return At(host::Input::GetTouch(0).position);
  return host::Input::mousePosition();
}

void DragScaleTranslateScript::Awake() { m_SafeArea = UGUIRoot::GetSafeArea(); }

// ---- Settings ----------------------------------------------------------------------------------

void DragScaleTranslateScript::InitDefault() { SetCamera(GetComponent<host::Camera>()); }

// A camera that is not alive leaves the previous one in place, so InitDefault changes nothing on
// an object without a camera. The field of view is recorded here for ResetDefault.
void DragScaleTranslateScript::SetCamera(const std::shared_ptr<host::Camera>& camera) {
  if (!host::Alive(camera)) return;
  m_Camera = camera;
  cameraDefaultFiledOfView = camera->fieldOfView();
}

void DragScaleTranslateScript::ResetDefault() {
  if (host::Alive(m_Camera)) m_Camera->SetFieldOfView(cameraDefaultFiledOfView);
}

void DragScaleTranslateScript::OnEnableSmoothTranslate(bool on) {
  m_EnableSmoothTranslate = on;
  // Without this, a goal left from earlier would pull the target away on the next LateUpdate.
  if (on && host::Alive(m_Target)) m_SmoothMoveTargetPos = TargetPos();
}

void DragScaleTranslateScript::SetLockAxis(uint8_t lock) {
  switch (lock) {
    case 0:
      m_lockX = m_lockY = false;
      break;
    case 1:
      m_lockX = m_lockY = true;
      break;
    case 2:
      m_lockX = true;
      m_lockY = false;
      break;
    case 3:
      m_lockX = false;
      m_lockY = true;
      break;
    default:
      break;
  }
}

host::Vector3 DragScaleTranslateScript::TargetPos() const {
  if (!host::Alive(m_Target)) return host::Vector3::zero();
  return m_IsUI ? m_Target->localPosition() : m_Target->position();
}

// Writes in the same space that TargetPos reads, local for UI and world otherwise. The two must
// change together, because the glide reads a position from one and writes the next through the
// other.
void DragScaleTranslateScript::SetTargetPos(const host::Vector3& p) {
  if (!host::Alive(m_Target)) return;
  if (m_IsUI) {
    m_Target->SetLocalPosition(p);
  } else {
    m_Target->SetPosition(p);
  }
}

// ---- Placement ---------------------------------------------------------------------------------

void DragScaleTranslateScript::Move(const host::Vector3& pos) {
  const bool target = host::Alive(m_Target);
  if (target && host::Alive(m_Camera)) {
    const host::Vector3 cur = TargetPos();
    const host::Vector3& lo = m_SmoothMoveMinDistance;
    const host::Vector3& hi = m_SmoothMoveMaxDistance;
    // The goal is set along with the position, so the next glide step has nothing to pull back.
    // With an area from -10 to 10, a pos.x of 14 gives 10. The z of pos is not used; the goal
    // keeps its own.
    m_SmoothMoveTargetPos.x = m_lockX ? cur.x : host::Mathf::Clamp(pos.x, lo.x, hi.x);
    m_SmoothMoveTargetPos.y = m_lockY ? cur.y : host::Mathf::Clamp(pos.y, lo.y, hi.y);
  } else {
    QLog::LogWarning(
        "DragScaleTranslateScript.UpdateLockAxisPosition warning: this.m_Target = {0} , "
        "this.m_Camera = {1}",
        Describe(m_Target), Describe(m_Camera));
  }
  if (target) SetTargetPos(m_SmoothMoveTargetPos);
}

void DragScaleTranslateScript::SmtMove(const host::Vector3& pos) {
  m_SmoothMoveTargetPos = pos;
  // SmoothMove moves the target only while smooth translation is on; otherwise only the goal
  // changes here.
  SmoothMove(host::Time::deltaTime());
}

void DragScaleTranslateScript::TurnView(float angle) {
  TransformPtr turned = m_RotateTransform;
  // The camera is turned only when no live rotate transform has been set.
  if (!host::Alive(turned) && host::Alive(m_Camera)) turned = m_Camera->transform();
  if (!host::Alive(turned)) return;
  // The pivot is the world position even with m_IsUI, so TargetPos is not used here.
  const host::Vector3 pivot = host::Alive(m_Target) ? m_Target->position() : origin;
  turned->RotateAround(pivot, host::Vector3::up(), angle);
}

void DragScaleTranslateScript::TestRotate() { TurnView(-rotate_factor); }

// ---- The per-frame step ------------------------------------------------------------------------

void DragScaleTranslateScript::Compute() {
  const host::Vector3 p = PointerPosition();
  // Outside the safe area the whole step is skipped, including the wheel and the update of
  // lastTouchPosition.
  if (p.x < m_SafeArea.xMin() || p.x > m_SafeArea.xMax() || p.y < m_SafeArea.yMin() ||
      p.y > m_SafeArea.yMax()) {
    if (!m_UGUIEventListener) m_UGUIEventListener = GetComponent<UGUIEventListener>();
    // Only a drag in progress ends: a pointer resting outside does not end it every frame.
    if (isStart && host::Alive(m_UGUIEventListener) && DragingPointerEventData) {
      isStart = false;
      // The local pointer keeps the event data alive during the call, even if a handler replaces
      // the field, which scripts can write.
      auto data = DragingPointerEventData;
      host::ExecuteEvents::Execute<host::IEndDragHandler>(
          m_UGUIEventListener->gameObject(),
          [&data](host::IEndDragHandler& h) { h.OnEndDrag(*data); });
    }
    return;
  }
  const int touches = host::Input::touchCount();
  if (!isStart) {
    // Between drags the reference point follows the pointer, so the first Pan or Rotate of a drag
    // measures only the travel since the last frame. The flag makes the next two-finger frame take
    // fresh baselines.
    m_IsSingleFinger = true;
    if (touches == 1 && host::Input::GetTouch(0).phase == host::TouchPhase::Began)
      lastTouchPosition = At(host::Input::GetTouch(0).position);
    if (host::Input::GetMouseButtonDown(0) || UseMouse) lastTouchPosition = p;
  } else if (touches >= 2) {
    const host::Touch a = host::Input::GetTouch(0);
    const host::Touch b = host::Input::GetTouch(1);
    // On the first frame with two fingers the baselines are the current positions, so Pinch sees
    // no change and the zoom does not jump.
    if (m_IsSingleFinger) {
      oldPosition[0] = a.position;
      oldPosition[1] = b.position;
    }
    if ((a.phase == host::TouchPhase::Moved || b.phase == host::TouchPhase::Moved) && m_EnableScale)
      Pinch();
    m_IsSingleFinger = false;
  } else if (touches == 1) {
    if (host::Input::GetTouch(0).phase == host::TouchPhase::Moved) {
      if (m_EnableRotate) Rotate();
      if (m_EnableSmoothTranslate) Pan();
    }
    m_IsSingleFinger = true;
  } else if (UseMouse && m_EnableSmoothTranslate) {
    Pan();
  }
  if (UseMouse && m_EnableScrollWheel) {
    // The wheel works without a drag, and unlike Pinch its step is not scaled by frame time. An
    // axis value of 0.1 with a factor of 5 takes distance from 40 to 39.5.
    distance -= host::Input::GetAxis(kScrollAxis) * scale_factor;
    ClampZoom();
  }
}

void DragScaleTranslateScript::ClampZoom() {
  distance = host::Mathf::Clamp(distance, minDis, maxDis);
}

void DragScaleTranslateScript::Pinch() {
  const host::Vector2 a = host::Input::GetTouch(0).position;
  const host::Vector2 b = host::Input::GetTouch(1).position;
  const float now = host::Vector2::Distance(a, b);
  const float before = host::Vector2::Distance(oldPosition[0], oldPosition[1]);
  // Spreading the fingers lowers distance, which narrows the view and zooms in. From 200 to 210
  // pixels with factor 5 and a frame of 0.02 s, the change is 10 * 5 * 0.02 = 1, so 40 becomes 39.
  distance -= (now - before) * scale_factor * host::Time::deltaTime();
  ClampZoom();
  oldPosition[0] = a;
  oldPosition[1] = b;
}

void DragScaleTranslateScript::Rotate() {
  const host::Vector3 q = At(host::Input::GetTouch(0).position);
  // Only the direction of the horizontal travel counts; the angle per moved frame is fixed at
  // rotate_factor.
  TurnView(q.x - lastTouchPosition.x > 0 ? rotate_factor : -rotate_factor);
  lastTouchPosition = q;
}

void DragScaleTranslateScript::Pan() {
  if (!host::Alive(m_Camera) || !host::Alive(m_Target)) return;
  const host::Vector3 cur = TargetPos();
  const host::Vector3 mouse = PointerPosition();
  host::Vector3 from = lastTouchPosition;
  host::Vector3 to = mouse;
  // Giving both points the same value removes a locked axis from the screen difference.
  if (m_lockX) from.x = to.x = cur.x;
  if (m_lockY) from.y = to.y = cur.y;
  from.z = to.z = m_Camera->transform()->position().z;
  const host::Vector3 w0 = m_Camera->ScreenToWorldPoint(from);
  const host::Vector3 w1 = m_Camera->ScreenToWorldPoint(to);
  m_SmoothMoveOffset = (w1 - w0) * m_SmoothFactor;
  lastTouchPosition = mouse;
  m_SmoothMoveTargetPos = cur + m_SmoothMoveOffset;

  const host::Vector3& lo = m_SmoothMoveMinDistance;
  const host::Vector3& hi = m_SmoothMoveMaxDistance;
  host::Vector3& t = m_SmoothMoveTargetPos;
  if (m_RestrictedArea) {
    t.x = host::Mathf::Clamp(t.x, lo.x, hi.x);
    t.y = host::Mathf::Clamp(t.y, lo.y, hi.y);
  } else {
    const float m = m_SpringBackOffset;
    // While dragging, the goal may pass the area by the margin. With a limit of 10 and a margin of
    // 2, a goal of 13 becomes 12, and SmoothMove brings it back to 10 once the drag ends.
    if (!m_lockX) t.x = host::Mathf::Clamp(t.x, lo.x - m, hi.x + m);
    if (!m_lockY) t.y = host::Mathf::Clamp(t.y, lo.y - m, hi.y + m);
  }
}

// ---- The late step -----------------------------------------------------------------------------

void DragScaleTranslateScript::LateUpdate() {
  // This runs every late frame, so a field of view set directly on the camera lasts only until
  // here; lasting changes go through distance.
  if (host::Alive(m_Camera)) m_Camera->SetFieldOfView(distance);
  SmoothMove(host::Time::deltaTime());
}

void DragScaleTranslateScript::SmoothMove(float dt) {
  if (!host::Alive(m_Target)) return;
  const host::Vector3& lo = m_SmoothMoveMinDistance;
  const host::Vector3& hi = m_SmoothMoveMaxDistance;
  host::Vector3& t = m_SmoothMoveTargetPos;
  if (m_EnableSmoothTranslate) {
    const host::Vector3 cur = TargetPos();
    if (isStart) {
      // Past the margin on either axis, the glide target sits on the margin's corner.
      const float m = m_SpringBackOffset;
      if (cur.x >= hi.x + m || cur.y >= hi.y + m) {
        if (!m_lockX) t.x = hi.x + m;
        if (!m_lockY) t.y = hi.y + m;
      }
      if (cur.x <= lo.x - m || cur.y <= lo.y - m) {
        if (!m_lockX) t.x = lo.x - m;
        if (!m_lockY) t.y = lo.y - m;
      }
    }
    // SmoothDamp keeps its speed in m_Velocity between calls, so that must stay a member for the
    // motion to be continuous.
    const host::Vector3 next = host::Vector3::SmoothDamp(cur, t, m_Velocity, m_SmoothTime, dt);
    if (next != cur) {
      SetTargetPos(next);
      if (m_PosUpdateCallBack) m_PosUpdateCallBack.Call();
    }
  }
  // With no drag, a target outside the area gets its goal moved to the nearest limit. This comes
  // after the damping step, so the way back starts on the next call.
  if (!isStart) {
    const host::Vector3 cur = TargetPos();
    if (cur.x > hi.x) t.x = hi.x;
    if (cur.y > hi.y) t.y = hi.y;
    if (cur.x < lo.x) t.x = lo.x;
    if (cur.y < lo.y) t.y = lo.y;
  }
}

}  // namespace orv
