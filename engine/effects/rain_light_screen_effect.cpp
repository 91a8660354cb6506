/*
 * Runs one lightning flash as a small state machine over two parallel tables, one of times and one
 * of intensities. LightScreen picks the tables and resets the clock, and Update walks them segment
 * by segment to set the brightness and toggle the sprite. Around each camera render, OnPreRender
 * redirects the camera into mainRT and OnPostRender adds the shadows and draws the result to the
 * screen. Disabling or destroying the component goes through End, which gives the camera and
 * texture back.
 */
#include "engine/effects/rain_light_screen_effect.h"

#include <algorithm>

#include "engine/effects/image_effect_manager.h"
#include "engine/effects/plane_shadow_camera.h"
#include "engine/effects/screen_mesh_draw.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"
#include "host/math/random.h"
#include "host/render/camera.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace orv {

void RainLightScreenEffect::Start() {
  screenMesh = ImageEffectManager::SquareMesh();
  shader = ShaderManager::Instance().FindShader("K7/ScreenEffect/FlashScreen_Effect_Shader");
  if (auto light = transform()->Find("light")) {
    light_renderer = light->gameObject()->GetComponent<host::MeshRenderer>();
  }
}

void RainLightScreenEffect::LightScreen(float totalTime, float intensity, int spriteFrame) {
  SetEnabled(true);
  mPastTime = 0;
  mTotalTime = totalTime;
  max_intensity = intensity;
  is_show_light = false;
  cur_state = 0;
  lightSpriteFrame = spriteFrame;
  if (host::Random::value() > 0.5f) {
    flash_intensitys = flash_thrice_intensitys.data();
    flash_times = flash_thrice_times.data();
  } else {
    flash_intensitys = flash_twice_intensitys.data();
    flash_times = flash_twice_times.data();
    // The pattern with two peaks runs for two thirds of the requested time: 0.9 s becomes 0.6 s.
    mTotalTime = 2 * totalTime / 3;
  }
}

void RainLightScreenEffect::ShowSprite(bool show) {
  if (host::Alive(light_renderer)) light_renderer->SetEnabled(show);
}

void RainLightScreenEffect::Update() {
  mPastTime += host::Time::deltaTime();
  // Returning here keeps u below 1 and also keeps a total time of zero away from the division.
  if (mPastTime >= mTotalTime) {
    ShowSprite(false);
    intensity = 1;
    SetEnabled(false);
    return;
  }
  const float u = mPastTime / mTotalTime;
  // Moves on by at most one segment a frame. Both time tables end in 1 and u is below 1, so the
  // index cannot run past the last segment.
  if (flash_times[cur_state + 1] <= u) ++cur_state;
  const int s = cur_state;
  const float from = flash_intensitys[s] * max_intensity + 1;
  const float to = flash_intensitys[s + 1] * max_intensity + 1;
  const float weight = (u - flash_times[s]) / (flash_times[s + 1] - flash_times[s]);
  // Example with the twice table and max_intensity 2: at u = 0.1 the ends are 1 and 2.6 and the
  // weight is 0.5, giving 1.8. The clamp holds the end value when a long frame has passed the
  // segment.
  intensity = from + (to - from) * std::clamp(weight, 0.0f, 1.0f);
  const bool shown = host::Alive(light_renderer) && light_renderer->enabled();
  if (flash_intensitys[s] > flash_intensitys[s + 1]) {
    if (!shown && host::Alive(light_renderer)) {
      ShowSprite(true);
      const int k = host::Random::RangeI(0, lightSpriteFrame - 1);
      if (auto m = light_renderer->material()) {
        m->SetTextureOffset("_MainTex", {static_cast<float>(k) / lightSpriteFrame, 0});
      }
    }
  } else if (shown) {
    ShowSprite(false);
  }
  // Shows the sprite once per flash after a fifth of the time, even on a rising segment; the next
  // Update hides it again if the pattern still rises.
  if (!is_show_light && u > 0.2f) {
    ShowSprite(true);
    is_show_light = true;
  }
}

void RainLightScreenEffect::OnPreRender() {
  auto camera = GetComponent<host::Camera>();
  if (!camera) return;
  if (!mainRT) {
    mainRT = host::RenderTexture::GetTemporary(host::Screen::width(), host::Screen::height(), 16,
                                               host::RenderTextureFormat::ARGB32,
                                               host::FilterMode::Point);
  }
  camera->SetTargetTexture(mainRT);
}

void RainLightScreenEffect::OnPostRender() {
  if (!mainRT) return;
  PlaneShadowCamera::HandlePlaneShadowCamForPostEffect(mainRT);
  auto camera = GetComponent<host::Camera>();
  const auto& m = material();
  DrawToScreen(camera.get(), mainRT, m, 0, screenMesh);
  if (m) m->SetFloat("_intensity", intensity);
}

void RainLightScreenEffect::End() {
  RestorePlaneShadowCamera();
  ReleaseScreenTexture(GetComponent<host::Camera>().get(), mainRT);
}

void RainLightScreenEffect::OnDisable() {
  End();
  ImageEffectBase::OnDisable();
}

void RainLightScreenEffect::OnDestroy() {
  End();
  ImageEffectBase::OnDestroy();
}

}  // namespace orv
