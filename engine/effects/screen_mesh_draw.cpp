/*
 * Points a camera back at the screen, draws a texture through a material, and gives temporary
 * textures back. The functions keep no state: the calling effect holds the texture and passes it
 * in, and both size helpers go through ScreenDivisor, so width and height follow one rule.
 */
#include "engine/effects/screen_mesh_draw.h"

#include "engine/effects/plane_shadow_camera.h"
#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/render/camera.h"
#include "host/render/graphics.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"
#include "host/screen/screen.h"

namespace orv {

void DrawToScreen(host::Camera* camera, const std::shared_ptr<host::Texture>& texture,
                  const std::shared_ptr<host::Material>& material, int pass,
                  const std::shared_ptr<host::Mesh>& mesh) {
  if (camera) camera->SetTargetTexture(nullptr);
  host::RenderTexture::SetActive(nullptr);
  if (!material || !mesh) return;
  material->SetTexture("_MainTex", texture);
  // DrawMeshNow is given no material, so it depends on the pass set here, after the texture is in
  // place.
  material->SetPass(pass);
  host::Graphics::DrawMeshNow(mesh, host::Vector3::zero(), host::Quaternion::identity());
}

void ReleaseScreenTexture(host::Camera* camera, std::shared_ptr<host::RenderTexture>& texture) {
  if (!texture) return;
  if (camera && camera->targetTexture() == texture) camera->SetTargetTexture(nullptr);
  host::RenderTexture::ReleaseTemporary(texture);
  // Emptying the caller's pointer makes a second release return at the first check.
  texture.reset();
}

void RestorePlaneShadowCamera() {
  if (host::Alive(PlaneShadowCamera::PlaneShadowCam)) {
    PlaneShadowCamera::PlaneShadowCam->SetEnabled(true);
  }
}

float ScreenDivisor(float divisor) { return divisor > 0 ? divisor : 1.0f; }

int ReducedScreenWidth(float divisor) {
  // A width of 1280 with divisor 3 gives 426.67, cut to 426.
  return static_cast<int>(host::Screen::width() / ScreenDivisor(divisor));
}

int ReducedScreenHeight(float divisor) {
  return static_cast<int>(host::Screen::height() / ScreenDivisor(divisor));
}

}  // namespace orv
