/*
 * Keeps a value within its limits and mirrors it into the anchors of a fill and a handle rect.
 * Value writes pass through Set, which clamps, compares, moves the rects and then notifies. A
 * press or drag gets there by turning the screen point into a share of the parent rect's length.
 */
#include "host/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"

namespace orv::host {

namespace {

// The destroyed check matters because another owner can keep a destroyed component in memory. The
// returned pointer owns nothing, so use it at once.
RectTransform* RectOf(const std::weak_ptr<Component>& w) {
  auto c = w.lock();
  return c && !c->destroyed() ? dynamic_cast<RectTransform*>(c.get()) : nullptr;
}

std::weak_ptr<Component> Hold(RectTransform* rect) {
  if (!rect) return {};
  return std::static_pointer_cast<Component>(rect->shared_from_this());
}

}  // namespace

float Slider::Clamp(float v) const {
  // A NaN would pass through std::clamp and never compare equal in Set. Infinities also become the
  // minimum.
  if (!std::isfinite(v)) v = min_;
  // std::clamp needs ordered bounds, and the limits may be set either way round.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  // The rects move before the event, so listeners see the new value and visuals together.
  UpdateVisuals();
  if (notify) on_value_changed_.Invoke(value_);
}

void Slider::SetMinValue(float v) {
  if (v == min_) return;
  min_ = v;
  Set(value_, true);
  // Needed even when Set returns early: the value may stay while its share of the range changes.
  // With limits 0..10, value 5 sits at 0.5; a minimum of 4 puts it at 1/6.
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  if (v == max_) return;
  max_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool on) {
  if (on == whole_) return;
  whole_ = on;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetDirection(Direction d) {
  if (d == direction_) return;
  direction_ = d;
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (max_ == min_) return 0;
  // Works for swapped limits too: minimum 10, maximum 0 and value 2.5 give -7.5 / -10 = 0.75.
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
  if (!std::isfinite(n)) return;
  n = std::clamp(n, 0.0f, 1.0f);
  SetValue(min_ + (max_ - min_) * n);
}

void Slider::SetFillRect(RectTransform* rect) {
  fill_ = Hold(rect);
  UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* rect) {
  handle_ = Hold(rect);
  UpdateVisuals();
}
RectTransform* Slider::fillRect() const { return RectOf(fill_); }
RectTransform* Slider::handleRect() const { return RectOf(handle_); }

// Only the slider's axis is narrowed; the other stays 0..1. At n = 0.3 the fill spans 0..0.3 and
// the handle sits at 0.3; reversed, they are 0.7..1 and 0.7.
void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const int a = axis();
  if (RectTransform* fill = fillRect()) {
    Vector2 lo = Vector2::zero(), hi = Vector2::one();
    if (reversed())
      lo[a] = 1 - n;
    else
      hi[a] = n;
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect()) {
    Vector2 lo = Vector2::zero(), hi = Vector2::one();
    lo[a] = hi[a] = reversed() ? 1 - n : n;
    handle->SetAnchors(lo, hi);
  }
}

void Slider::UpdateDrag(const PointerEventData& data) {
  // The parent is measured because anchors are fractions of the parent's rect.
  RectTransform* ref = handleRect() ? handleRect() : fillRect();
  Transform* parent = ref ? ref->parentRaw() : nullptr;
  RectTransform* area = parent ? RectTransform::Of(parent) : nullptr;
  if (!area) return;
  const Rect r = area->rect();
  const float size = axis() == 0 ? r.width : r.height;
  if (!(size > 0)) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, data.position,
                                                                data.pressEventCamera(), &local))
    return;
  const int a = axis();
  // The rect's origin is subtracted first: with r.x = -50, width 200 and a local x of 0, n is 50 /
  // 200 = 0.25.
  float n = std::clamp((local[a] - (a == 0 ? r.x : r.y)) / size, 0.0f, 1.0f);
  SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& data) {
  if (data.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  Selectable::OnPointerDown(data);
  UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (data.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(data);
}

// Lets the drag begin with the first movement, whatever its length.
void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Written directly instead of through Set, so enabling raises no event.
  value_ = Clamp(value_);
  UpdateVisuals();
}

}  // namespace orv::host
