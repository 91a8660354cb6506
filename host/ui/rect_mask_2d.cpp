/*
 * Reads the mask's rect from its object's rect transform, and on enable and disable marks the
 * maskable graphics below it so that their vertices are rebuilt.
 */
#include "host/ui/rect_mask_2d.h"

#include "host/scene/scene_object.h"
#include "host/ui/maskable_graphic.h"
#include "host/ui/rect_transform.h"

namespace orv::host {

Rect RectMask2D::canvasRect() const {
  // A mask without an object, or on one with a plain transform, answers an empty rect.
  const RectTransform* rt = sceneObject() ? RectTransform::Of(transform().get()) : nullptr;
  return rt ? rt->rect() : Rect();
}

bool RectMask2D::IsRaycastLocationValid(const Vector2& screen_point, const Camera* camera) const {
  return InsideLiveRect(*this, screen_point, camera);
}

void RectMask2D::DirtyBelow() const {
  SceneObject* owner = sceneObject();
  if (!owner) return;
  for (const auto& g : owner->GetComponentsInChildren<MaskableGraphic>()) g->SetVerticesDirty();
}

bool RectMask2D::ConflictsWith(const Component& existing) const {
  return IsKind<RectMask2D>(existing);
}

std::vector<RequiredComponent> RectMask2D::RequiredComponents() const {
  return {Requires<RectTransform>()};
}

}  // namespace orv::host
