// What the scripts see of rect transforms and the screen-point conversions.
#include <optional>

#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/camera.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"

namespace orv::host {
namespace {

// These getters return by value where the class mostly hands out references, so the binder
// receives a copy and not a reference into the transform.
Rect GetRect(const RectTransform& r) { return r.rect(); }
Vector2 AnchorMin(const RectTransform& r) { return r.anchorMin(); }
Vector2 AnchorMax(const RectTransform& r) { return r.anchorMax(); }
Vector2 Pivot(const RectTransform& r) { return r.pivot(); }
Vector2 SizeDelta(const RectTransform& r) { return r.sizeDelta(); }
Vector2 Anchored(const RectTransform& r) { return r.anchoredPosition(); }
// The fixed array becomes a vector in the same corner order, starting at the bottom-left.
std::vector<Vector3> LocalCorners(const RectTransform& r) {
  const auto c = r.GetLocalCorners();
  return {c.begin(), c.end()};
}
std::vector<Vector3> WorldCorners(const RectTransform& r) {
  const auto c = r.GetWorldCorners();
  return {c.begin(), c.end()};
}
// The axis arrives as the plain integer that the Axis enum below gives to scripts: 0 sizes x, 1
// sizes y.
void SetSize(RectTransform& r, int axis, float size) {
  r.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}
// Edge numbers follow the Edge enum below. Edge 2 (top) with inset 10 and size 100 sets both y
// anchors to 1 and leaves x alone.
void SetInset(RectTransform& r, int edge, float inset, float size) {
  r.SetInsetAndSizeFromParentEdge(static_cast<RectTransform::Edge>(edge), inset, size);
}

// The conversions that can fail answer nil.
bool ContainsScreenPoint(const RectTransform& r, const Vector2& screen, Camera* camera) {
  // A failed conversion counts as outside, so this one answers false and not nil.
  return RectTransformUtility::RectangleContainsScreenPoint(r, screen, camera);
}
std::optional<Vector2> ScreenToLocal(const RectTransform& r, const Vector2& screen,
                                     Camera* camera) {
  // Handed out only after a successful conversion, so a script does not mistake the initial value
  // for a result.
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(r, screen, camera, &local))
    return std::nullopt;
  return local;
}
std::optional<Vector3> ScreenToWorld(const RectTransform& r, const Vector2& screen,
                                     Camera* camera) {
  Vector3 world;
  if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(r, screen, camera, &world))
    return std::nullopt;
  return world;
}
// Has no failure case, so it returns a plain vector; a null camera gives the point's own x and y.
Vector2 WorldToScreen(Camera* camera, const Vector3& world) {
  return RectTransformUtility::WorldToScreenPoint(camera, world);
}

}  // namespace

// The setters are bound directly, so the layout is already recomputed when a script's assignment
// returns. The rect has a getter only, being derived from the other values. The Edge and Axis
// numbers must match the C++ enums, because SetSize and SetInset cast the integers straight to
// them.
void BindRectTransform(lua::Binder& b) {
  b.Class<RectTransform>("RectTransform")
      .Base<Transform>()
      .Property<&GetRect>("rect")
      .Property<&AnchorMin, &RectTransform::SetAnchorMin>("anchorMin")
      .Property<&AnchorMax, &RectTransform::SetAnchorMax>("anchorMax")
      .Property<&Pivot, &RectTransform::SetPivot>("pivot")
      .Property<&SizeDelta, &RectTransform::SetSizeDelta>("sizeDelta")
      .Property<&Anchored, &RectTransform::SetAnchoredPosition>("anchoredPosition")
      .Property<&RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D>(
          "anchoredPosition3D")
      .Property<&RectTransform::offsetMin, &RectTransform::SetOffsetMin>("offsetMin")
      .Property<&RectTransform::offsetMax, &RectTransform::SetOffsetMax>("offsetMax")
      .Method<&LocalCorners>("GetLocalCorners")
      .Method<&WorldCorners>("GetWorldCorners")
      .Method<&SetSize>("SetSizeWithCurrentAnchors")
      .Method<&SetInset>("SetInsetAndSizeFromParentEdge")
      .Enum("Edge", {{"Left", 0}, {"Right", 1}, {"Top", 2}, {"Bottom", 3}})
      .Enum("Axis", {{"Horizontal", 0}, {"Vertical", 1}});
  // Binds the wrappers above and not the class's own functions, whose output pointers and success
  // flags become optional results.
  b.Class<RectTransformUtility>("RectTransformUtility")
      .Static<&ContainsScreenPoint>("RectangleContainsScreenPoint")
      .Static<&ScreenToLocal>("ScreenPointToLocalPointInRectangle")
      .Static<&ScreenToWorld>("ScreenPointToWorldPointInRectangle")
      .Static<&WorldToScreen>("WorldToScreenPoint");
}

}  // namespace orv::host
