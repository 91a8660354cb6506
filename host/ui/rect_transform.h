#pragma once
// The transform of an interface object: a rectangle placed in its parent's rectangle by anchors
// (fractions of the parent's size), a pivot (fraction of its own size), a size delta and an
// anchored position. A rect transform under a plain transform sees an empty parent rectangle at
// the origin.
//
//   rect size         = parent size * (anchorMax - anchorMin) + sizeDelta
//   rect              = (-pivot * size, size), in the object's own space
//   localPosition.xy  = anchoredPosition + parent rect min
//                       + parent size * lerp(anchorMin, anchorMax, pivot)
//
// The local position agrees with the anchored position at every read: writing either writes the
// other; setting anchors, pivot or size delta keeps the anchored position and size delta and
// moves the local position. Reparenting and instantiating keep the local position (as for any
// transform) and the anchored position follows. Everything is recomputed at once down the tree
// (nothing waits for a frame); every object whose rect size changed gets
// OnRectTransformDimensionsChange on its live components, once per change.
//
// Added to an object it takes the place of the plain Transform (see SceneObject::AddComponent).
// Main thread only.

#include <array>
#include <memory>

#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/transform.h"

namespace orv::host {

// The properties of a rect transform that a layout component drives (bits).
namespace DrivenTransformProperties {
constexpr int None = 0;
constexpr int All = -1;
constexpr int AnchoredPositionX = 2;
constexpr int AnchoredPositionY = 4;
constexpr int AnchoredPositionZ = 8;
constexpr int Rotation = 16;
constexpr int ScaleX = 32;
constexpr int ScaleY = 64;
constexpr int ScaleZ = 128;
constexpr int AnchorMinX = 256;
constexpr int AnchorMinY = 512;
constexpr int AnchorMaxX = 1024;
constexpr int AnchorMaxY = 2048;
constexpr int SizeDeltaX = 4096;
constexpr int SizeDeltaY = 8192;
constexpr int PivotX = 16384;
constexpr int PivotY = 32768;
}  // namespace DrivenTransformProperties

class RectTransform : public Transform {
 public:
  enum class Edge : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };
  enum class Axis : int { Horizontal = 0, Vertical = 1 };

  RectTransform() = default;

  // The transform as a rect transform; null for a plain one (cheaper than a dynamic_cast).
  static RectTransform* Of(Transform* t);
  static const RectTransform* Of(const Transform* t) { return Of(const_cast<Transform*>(t)); }

  // In the object's own space; a copy of the cached value.
  Rect rect() const { return rect_; }
  const Vector2& anchorMin() const { return anchor_min_; }
  void SetAnchorMin(const Vector2& v);
  const Vector2& anchorMax() const { return anchor_max_; }
  void SetAnchorMax(const Vector2& v);
  // Both anchors in one step (one dimensions callback at most).
  void SetAnchors(const Vector2& min, const Vector2& max);
  const Vector2& pivot() const { return pivot_; }
  void SetPivot(const Vector2& v);
  const Vector2& sizeDelta() const { return size_delta_; }
  void SetSizeDelta(const Vector2& v);
  const Vector2& anchoredPosition() const { return anchored_; }
  void SetAnchoredPosition(const Vector2& v);
  // The anchored position with the local z.
  Vector3 anchoredPosition3D() const { return {anchored_.x, anchored_.y, local_position_.z}; }
  void SetAnchoredPosition3D(const Vector3& v);
  // The lower-left and upper-right corners relative to the anchors.
  Vector2 offsetMin() const;
  void SetOffsetMin(const Vector2& v);
  Vector2 offsetMax() const;
  void SetOffsetMax(const Vector2& v);

  // Writes the anchored position (xy) and the local z.
  void SetLocalPosition(const Vector3& p) override;

  // Corners in the order bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  // The size along the axis, keeping the anchors (the size delta takes the difference).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors both ends of the axis to the edge, `inset` away from it, with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Driven-rect bookkeeping (DrivenRectTransformTracker): who drives which properties.
  const Object* drivenByObject() const { return driven_by_; }
  int drivenProperties() const { return driven_properties_; }

  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  friend class DrivenRectTransformTracker;

  void ParentLinkChanged() override;
  void TookPlaceOfPlain() override;
  // The parent's rectangle; empty at the origin under a plain transform or at the root.
  Rect ParentRect() const;
  Vector2 AnchorReference(const Rect& parent) const;
  // Recomputes the local position and the rect from the stored values; with `propagate`, the
  // children follow a changed rect. Sends the dimensions callback when the size changed.
  void Recompute(bool propagate = true);
  // Re-derives the anchored position from the current local position, then recomputes.
  void KeepLocalPosition(bool propagate = true);
  void SendDimensionsChanged();

  Vector2 anchor_min_{0.5f, 0.5f};
  Vector2 anchor_max_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 size_delta_{100.0f, 100.0f};
  Vector2 anchored_;
  Rect rect_;
  const Object* driven_by_ = nullptr;
  int driven_properties_ = DrivenTransformProperties::None;
};

}  // namespace orv::host
