/*
 * Hands out the shared shadow camera only while it can draw, and lets a screen effect draw it by
 * hand into a texture of its own.
 */
#include "engine/effects/plane_shadow_camera.h"

#include "host/scene/object.h"

namespace orv {

std::shared_ptr<host::Camera> PlaneShadowCamera::GetPlaneShadowCamera() {
  if (host::Alive(planeShadowObject) && planeShadowObject->activeInHierarchy() &&
      host::Alive(PlaneShadowCam) && PlaneShadowCam->enabled())
    return PlaneShadowCam;
  return nullptr;
}

void PlaneShadowCamera::HandlePlaneShadowCamForPostEffect(
    const std::shared_ptr<host::RenderTexture>& tex) {
  if (!OpenHandlePostEffect || !host::Alive(PlaneShadowCam)) return;
  PlaneShadowCam->SetEnabled(false);
  PlaneShadowCam->SetTargetTexture(tex);
  PlaneShadowCam->Render();
  // The camera must not keep the caller's texture as its target, since the effect gives that
  // texture back later.
  PlaneShadowCam->SetTargetTexture(nullptr);
}

}  // namespace orv
