/*
 * Keeps graphics in step with a stencil mask: changes to the mask mark materials dirty, so that
 * their stencil settings are worked out again.
 */
#include "host/ui/mask.h"

#include "host/scene/scene_object.h"
#include "host/ui/graphic.h"
#include "host/ui/rect_transform.h"

namespace orv::host {

void Mask::SetShowMaskGraphic(bool show) {
  if (show == show_mask_graphic_) return;
  show_mask_graphic_ = show;
  // Only the mask's own graphic depends on this flag, so the graphics below stay untouched.
  if (auto g = graphic()) g->SetMaterialDirty();
}

std::shared_ptr<Graphic> Mask::graphic() const { return GetComponent<Graphic>(); }

bool Mask::MaskEnabled() const {
  if (!isActiveAndEnabled()) return false;
  auto g = graphic();
  return g && g->isActiveAndEnabled();
}

bool Mask::IsRaycastLocationValid(const Vector2& screen_point, const Camera* camera) const {
  return InsideLiveRect(*this, screen_point, camera);
}

void Mask::DirtyBelow() const {
  SceneObject* owner = sceneObject();
  if (!owner) return;
  // Switching the mask changes the stencil depth of every graphic beneath it.
  for (const auto& g : owner->GetComponentsInChildren<Graphic>()) g->SetMaterialDirty();
}

std::vector<RequiredComponent> Mask::RequiredComponents() const {
  return {Requires<RectTransform>()};
}

}  // namespace orv::host
