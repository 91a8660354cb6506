#pragma once
// A scrolling area: its content rect moves inside its view (the viewport rect, or its own rect
// when it has none) by drags of the primary button, glides on with inertia after a release and
// is kept inside the view by the movement type (Unrestricted: never; Elastic: springs back;
// Clamped: never leaves). The drag handlers are virtual so that a list widget can take the events
// first and pass them on. The motion runs in LateUpdate; a value change raises onValueChanged
// with the normalised position (0..1 per axis, 0 at the start of the content: left, bottom).
//
// Bounds are measured in the view's space from the content's world corners. The component holds
// its rects weakly (they are children of its object). Main thread only.

#include <array>
#include <memory>

#include "host/math/bounds.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/ui/canvas_update_registry.h"
#include "host/ui/event_handlers.h"
#include "host/ui/ui_event.h"

namespace orv::host {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public ICanvasElement {
 public:
  enum class MovementType : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  ScrollRect() = default;
  ScrollRect(const ScrollRect& other) = default;

  std::shared_ptr<RectTransform> content() const { return content_.lock(); }
  void SetContent(const std::shared_ptr<RectTransform>& rect) { content_ = rect; }
  // Null when none is set: the view is then the own rect (viewRect).
  std::shared_ptr<RectTransform> viewport() const { return viewport_.lock(); }
  void SetViewport(const std::shared_ptr<RectTransform>& rect) { viewport_ = rect; }
  // The viewport, else the own rect transform.
  std::shared_ptr<RectTransform> viewRect() const;

  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  MovementType movementType() const { return movement_; }
  void SetMovementType(MovementType t) { movement_ = t; }
  float elasticity() const { return elasticity_; }
  void SetElasticity(float e) { elasticity_ = e; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool on) { inertia_ = on; }
  float decelerationRate() const { return deceleration_; }
  void SetDecelerationRate(float r) { deceleration_ = r; }

  // Canvas units per second along each axis.
  const Vector2& velocity() const { return velocity_; }
  void SetVelocity(const Vector2& v) { velocity_ = v; }
  // Ends the glide: the velocity becomes 0.
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  Vector2 normalizedPosition() const;
  UIEvent<Vector2>& onValueChanged() { return on_value_changed_; }
  // Replaces the event by a new one without listeners.
  void ResetOnValueChanged() { on_value_changed_ = UIEvent<Vector2>(); }

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

  void LateUpdate() override;
  void OnDisable() override;
  // PostLayout: the bounds and the previous position are taken again from the current layout,
  // so the moved content counts as the resting state (no value change, no velocity from it).
  void Rebuild(CanvasUpdate stage) override;
  bool IsDestroyed() const override { return destroyed(); }

  void ReadTemplate(TemplateReader& data) override;
  void LinkTemplate(TemplateReader& data) override;
  void RemapCopiedReferences(const TransformCopyMap& map) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<ScrollRect>(*this); }

  // The rect's world corners (bottom-left, top-left, top-right, bottom-right) in the local space
  // of `space`.
  static std::array<Vector3, 4> CornersIn(const RectTransform& rect, const Transform& space);

 private:
  void UpdateBounds();
  // How far the content must move (per axis) to come back inside the view after moving by delta.
  Vector2 CalculateOffset(const Vector2& delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void UpdatePrevData();
  static float RubberDelta(float over, float view_size);

  std::weak_ptr<RectTransform> content_;
  std::weak_ptr<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movement_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float deceleration_ = 0.135f;
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointer_start_;
  Vector2 content_start_;
  // min/max of the view and of the content in the view's space (x, y).
  Vector2 view_min_, view_max_, content_min_, content_max_;
  Vector2 prev_position_;
  Vector2 prev_content_min_, prev_content_max_;
  bool has_prev_ = false;
  UIEvent<Vector2> on_value_changed_;
};

}  // namespace orv::host
