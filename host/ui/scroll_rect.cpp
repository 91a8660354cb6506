/*
 * Moves a content rect inside a view rect by dragging, inertia and elastic return. UpdateBounds
 * measures both in the view's space, and CalculateOffset tells from those cached bounds how far a
 * move must be corrected, so the bounds have to be fresh before it is asked. OnBeginDrag records
 * the starting point and OnDrag places the content relative to it. LateUpdate moves the content
 * when no drag is on, tracks the velocity during one, and reports changes against the last
 * snapshot.
 */
#include "host/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "host/loop/time.h"
#include "host/math/mathf.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"

namespace orv::host {

std::shared_ptr<RectTransform> ScrollRect::viewRect() const {
  // Without a live viewport the object's own rect serves as the view; a plain transform there
  // gives null.
  if (auto v = viewport_.lock(); Alive(v)) return v;
  auto own = transform();
  if (!RectTransform::Of(own.get())) return nullptr;
  return std::static_pointer_cast<RectTransform>(own);
}

std::array<Vector3, 4> ScrollRect::CornersIn(const RectTransform& rect, const Transform& space) {
  auto corners = rect.GetWorldCorners();
  for (auto& c : corners) c = space.InverseTransformPoint(c);
  return corners;
}

void ScrollRect::UpdateBounds() {
  auto view = viewRect();
  auto content = content_.lock();
  if (!Alive(view)) return;
  const Rect r = view->rect();
  view_min_ = r.min();
  view_max_ = r.max();
  if (!Alive(content)) {
    content_min_ = content_max_ = {};
    return;
  }
  // World corners taken into the view's space include the content's scale and rotation; the loop
  // then finds the upright box around them.
  auto corners = CornersIn(*content, *view);
  Vector2 mn{corners[0].x, corners[0].y}, mx = mn;
  for (const auto& c : corners) {
    mn = {std::min(mn.x, c.x), std::min(mn.y, c.y)};
    mx = {std::max(mx.x, c.x), std::max(mx.y, c.y)};
  }
  // Content smaller than the view is treated as filling it, anchored at its pivot.
  const Vector2 pivot = content->pivot();
  for (int i = 0; i < 2; ++i) {
    // View 0 to 100, content 40 to 100 with pivot 1: the excess of 40 goes below, giving 0 to 100,
    // so the content counts as in place.
    const float excess = (view_max_[i] - view_min_[i]) - (mx[i] - mn[i]);
    if (excess > 0) {
      mn[i] -= excess * pivot[i];
      mx[i] += excess * (1 - pivot[i]);
    }
  }
  content_min_ = mn;
  content_max_ = mx;
}

Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
  Vector2 offset;
  if (movement_ == MovementType::Unrestricted) return offset;
  const bool axes[2] = {horizontal_, vertical_};
  for (int i = 0; i < 2; ++i) {
    if (!axes[i]) continue;
    // Since UpdateBounds makes the content at least as large as the view, at most one side can
    // show a gap, rounding aside. View 0 to 100, content -50 to 150 and delta 70 put the minimum
    // at 20, so the offset is -20.
    const float mn = content_min_[i] + delta[i];
    const float mx = content_max_[i] + delta[i];
    if (i == 0) {
      if (mn > view_min_[i]) {
        offset[i] = view_min_[i] - mn;
      } else if (mx < view_max_[i]) {
        offset[i] = view_max_[i] - mx;
      }
    } else {
      if (mx < view_max_[i]) {
        offset[i] = view_max_[i] - mx;
      } else if (mn > view_min_[i]) {
        offset[i] = view_min_[i] - mn;
      }
    }
  }
  return offset;
}

float ScrollRect::RubberDelta(float over, float view_size) {
  if (view_size == 0) return 0;
  // Grows with the overshoot but stays below the view size, and keeps the sign: 100 over in a view
  // of 100 gives about 35.5.
  return (1 - (1 / ((std::fabs(over) * 0.55f / view_size) + 1))) * view_size *
         (over < 0 ? -1.0f : 1.0f);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  auto content = content_.lock();
  if (!Alive(content)) return;
  const Vector2 cur = content->anchoredPosition();
  // An axis that may not scroll keeps its current value, whatever the caller computed.
  if (!horizontal_) position.x = cur.x;
  if (!vertical_) position.y = cur.y;
  if (position.x != cur.x || position.y != cur.y) {
    content->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

Vector2 ScrollRect::normalizedPosition() const {
  Vector2 out;
  for (int i = 0; i < 2; ++i) {
    const float content_size = content_max_[i] - content_min_[i];
    const float view_size = view_max_[i] - view_min_[i];
    // There is no range to scroll here, and equal sizes would divide by zero below.
    if (content_size <= view_size) {
      out[i] = view_min_[i] > content_min_[i] ? 1.0f : 0.0f;
    } else {
      // View 0 to 100 and content -50 to 150 give 50 / 100 = 0.5.
      out[i] = (view_min_[i] - content_min_[i]) / (content_size - view_size);
    }
  }
  return out;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  // Stops coasting content without waiting for a drag to begin.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.button != InputButton::Left || !isActiveAndEnabled()) return;
  auto view = viewRect();
  auto content = content_.lock();
  if (!Alive(view) || !Alive(content)) return;
  UpdateBounds();
  // Cleared first because a failed conversion leaves its output alone.
  pointer_start_ = {};
  RectTransformUtility::ScreenPointToLocalPointInRectangle(
      *view, data.position, data.pressEventCamera(), &pointer_start_);
  content_start_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != InputButton::Left || !isActiveAndEnabled()) return;
  auto view = viewRect();
  auto content = content_.lock();
  if (!Alive(view) || !Alive(content)) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position,
                                                                data.pressEventCamera(), &local))
    return;
  UpdateBounds();
  // Measured from the start of the drag, so errors do not add up over events. The offset below
  // takes the difference from the current position because the bounds were measured there.
  Vector2 position = content_start_ + (local - pointer_start_);
  const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position = position + offset;
  if (movement_ == MovementType::Elastic) {
    for (int i = 0; i < 2; ++i) {
      // The offset has already pulled the content back to the edge; this lets part of the
      // overshoot through again. An offset of -100 in a view of 100 leaves it about 35.5 past the
      // edge.
      if (offset[i] != 0)
        position[i] = position[i] - RubberDelta(offset[i], view_max_[i] - view_min_[i]);
    }
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  // The velocity is kept, so LateUpdate can carry the movement on.
  dragging_ = false;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::Rebuild(CanvasUpdate stage) {
  // The bounds are taken after layout, when the sizes are set, and become the baseline for
  // LateUpdate's comparison.
  if (stage != CanvasUpdate::PostLayout) return;
  UpdateBounds();
  UpdatePrevData();
}

void ScrollRect::UpdatePrevData() {
  auto content = content_.lock();
  prev_position_ = Alive(content) ? content->anchoredPosition() : Vector2{};
  prev_content_min_ = content_min_;
  prev_content_max_ = content_max_;
  has_prev_ = true;
}

void ScrollRect::LateUpdate() {
  auto content = content_.lock();
  if (!Alive(content)) return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  const Vector2 offset = CalculateOffset({});
  if (!dragging_ && (offset.sqrMagnitude() > 0 || velocity_.sqrMagnitude() > 0)) {
    Vector2 position = content->anchoredPosition();
    for (int i = 0; i < 2; ++i) {
      if (movement_ == MovementType::Elastic && offset[i] != 0) {
        float speed = velocity_[i];
        position[i] = Mathf::SmoothDamp(position[i], position[i] + offset[i], speed, elasticity_,
                                        Mathf::Infinity, dt);
        // Cutting off small speeds lets the movement end, where the decay alone would only
        // approach zero.
        if (std::fabs(speed) < 1) speed = 0;
        velocity_[i] = speed;
      } else if (inertia_) {
        // The power makes the decay independent of the frame rate: at a rate of 0.1, two steps of
        // half a second leave the same tenth as one full second.
        velocity_[i] *= std::pow(deceleration_, dt);
        if (std::fabs(velocity_[i]) < 1) velocity_[i] = 0;
        position[i] += velocity_[i] * dt;
      } else {
        velocity_[i] = 0;
      }
    }
    if (movement_ == MovementType::Clamped) {
      const Vector2 clamp = CalculateOffset(position - content->anchoredPosition());
      position = position + clamp;
    }
    SetContentAnchoredPosition(position);
  }
  // While dragging the velocity follows the content; a zero frame time keeps the last one.
  if (dragging_ && inertia_ && dt > 0) {
    const Vector2 measured = (content->anchoredPosition() - prev_position_) / dt;
    // Blends towards the measured speed to smooth out jitter: a frame of 0.02 s closes 20% of the
    // gap, one of 0.1 s or longer all of it.
    velocity_ = velocity_ + (measured - velocity_) * std::min(1.0f, dt * 10);
  }
  // The bounds are compared too, since resizing the content can change the normalized position
  // while the anchored one stays. With no snapshot yet, the position is reported even if nothing
  // moved.
  if (!has_prev_ || content->anchoredPosition() != prev_position_ ||
      content_min_ != prev_content_min_ || content_max_ != prev_content_max_) {
    on_value_changed_.Invoke(normalizedPosition());
    UpdatePrevData();
  }
}

}  // namespace orv::host
