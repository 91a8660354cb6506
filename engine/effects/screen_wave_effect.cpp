/*
 * Runs a full-screen effect around each camera render: the held texture becomes the camera's
 * target before the render and is drawn through the material after it. Init builds the material
 * and remakes the texture at the requested size, while OnEnable fetches the mesh and makes a
 * texture only if none is held. Disable and destroy both go through End, which may run twice
 * because it empties what it releases.
 */
#include "engine/effects/screen_wave_effect.h"

#include "engine/effects/image_effect_manager.h"
#include "engine/effects/plane_shadow_camera.h"
#include "engine/effects/screen_mesh_draw.h"
#include "engine/log/q_log.h"
#include "engine/resources/shader_manager.h"
#include "host/render/camera.h"
#include "host/scene/scene_object.h"

namespace orv {

void ScreenWaveEffect::Init(float sampleCnt, const host::Vector2& center, float distanceFactor,
                            float timeFactor, float totalFactor, float waveWidth) {
  auto shader = ShaderManager::Instance().FindShader("K7/ScreenEffect/ScreenWave");
  if (!shader) {
    QLog::LogWarning("ScreenDistortionEffect K7/ScreenEffect/ScreenWave shader create failed");
    SetEnabled(false);
    return;
  }
  // Init can run again with new values, so the earlier material is destroyed before its pointer is
  // overwritten.
  if (mDistortionMaterial) host::Object::Destroy(mDistortionMaterial);
  mDistortionMaterial = host::Material::Create(shader);
  const auto& m = mDistortionMaterial;
  m->SetFloat("_CenterX", center.x);
  m->SetFloat("_CenterY", center.y);
  m->SetFloat("_DistanceFactor", distanceFactor);
  m->SetFloat("_TimeFactor", timeFactor);
  m->SetFloat("_TotalFactor", totalFactor);
  m->SetFloat("_WaveWidth", waveWidth);
  // Stored before MakeTexture, which reads it for both the size and the filter.
  mDownSampleCount = sampleCnt;
  ReleaseScreenTexture(GetComponent<host::Camera>().get(), mMainRT);
  MakeTexture(true);
}

void ScreenWaveEffect::MakeTexture(bool point_filter_when_full) {
  const int depth = PlaneShadowCamera::GetOpenPlaneShadow() ? 24 : 16;
  // Init with divisor 1 gets Point filtering and with divisor 2 Bilinear; a divisor of 0 counts as
  // 1 and so also gets Point. The call from OnEnable passes false and gets Bilinear at any size.
  const auto filter = point_filter_when_full && ScreenDivisor(mDownSampleCount) < 1.01f
                          ? host::FilterMode::Point
                          : host::FilterMode::Bilinear;
  mMainRT = host::RenderTexture::GetTemporary(ReducedScreenWidth(mDownSampleCount),
                                              ReducedScreenHeight(mDownSampleCount), depth,
                                              host::RenderTextureFormat::ARGB32, filter);
}

void ScreenWaveEffect::OnEnable() {
  mScreenMesh = ImageEffectManager::PolygonMesh();
  if (!mMainRT) MakeTexture(false);
}

void ScreenWaveEffect::OnPreRender() {
  if (auto camera = GetComponent<host::Camera>()) camera->SetTargetTexture(mMainRT);
}

void ScreenWaveEffect::OnPostRender() {
  // Comes before the draw so that the shadow camera's output is already in the texture when it is
  // shown.
  PlaneShadowCamera::HandlePlaneShadowCamForPostEffect(mMainRT);
  if (!mScreenMesh) return;
  auto camera = GetComponent<host::Camera>();
  DrawToScreen(camera.get(), mMainRT, mDistortionMaterial, mPassNum, mScreenMesh);
}

void ScreenWaveEffect::End() {
  mScreenMesh.reset();
  ReleaseScreenTexture(GetComponent<host::Camera>().get(), mMainRT);
  RestorePlaneShadowCamera();
}

void ScreenWaveEffect::OnDisable() { End(); }

void ScreenWaveEffect::OnDestroy() {
  End();
  // End keeps the material, so an effect that is disabled and enabled again draws with the values
  // from the last Init.
  if (mDistortionMaterial) host::Object::Destroy(mDistortionMaterial);
}

}  // namespace orv
