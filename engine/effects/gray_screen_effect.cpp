/*
 * Drives a screen blit's gray share and intensity from a per-frame timer. FadeGrayScreen enables
 * the component and loads the flash state, Update advances it and writes to the material, and
 * OnRenderImage blits through that same material. Disabling clears the fade flag and lets the base
 * drop the material.
 */
#include "engine/effects/gray_screen_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/effects/image_effects.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"

namespace orv {

void GrayScreenEffect::FadeGrayScreen(float deltaTime, float intensity, bool flashTwice) {
  SetEnabled(true);
  mOpenFadeInOut = true;
  mDeltaTime = std::max(deltaTime, kMinEffectSeconds);
  mIntensity = intensity;
  mPastTime = 0;
  mSpeed = 1 / mDeltaTime;
  mCount = 1;
  mCountIndex = 0;
  // With 1 s, intensity 1.3 and two flashes, the first lasts 0.5 s at 1.0. Update then multiplies
  // by the damp factors, giving 1 s at 1.3.
  if (flashTwice) {
    mCount = 2;
    mDeltaTime /= 2;
    mIntensity = intensity / 1.3f;
    mSpeed = 1 / mDeltaTime;
  }
}

void GrayScreenEffect::Start() {
  // The shader must be set before the base start, whose check disables a component without one.
  shader = ShaderManager::Instance().FindShader(kShaderName);
  ImageEffectBase::Start();
}

void GrayScreenEffect::Update() {
  if (!mOpenFadeInOut) return;
  // Held across the switch-off below, which destroys it: nothing is made again while disabled.
  const std::shared_ptr<host::Material> m = material();
  // Without a material the clock does not advance, so the fade waits.
  if (!m) return;
  mPastTime += host::Time::deltaTime();
  if (mPastTime >= mDeltaTime) {
    m->SetFloat(ShaderManager::GrayPercentId, 0);
    mPastTime = 0;
    ++mCountIndex;
    if (mCountIndex < mCount) {
      mDeltaTime *= mDoubleTimeDamp;
      mIntensity *= mDoubleIntensityDamp;
      mSpeed = 1 / mDeltaTime;
    } else {
      SetEnabled(false);
    }
  } else {
    // The share is 0 at the start of a flash and reaches 1 halfway, where the sine's argument is
    // pi / 2.
    m->SetFloat(ShaderManager::GrayPercentId,
                std::sin(mPastTime * mSpeed * std::numbers::pi_v<float>));
  }
  m->SetFloat(ShaderManager::IntensityId, mIntensity);
}

void GrayScreenEffect::OnDisable() {
  mOpenFadeInOut = false;
  ImageEffectBase::OnDisable();
}

void GrayScreenEffect::OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                                     const std::shared_ptr<host::RenderTexture>& destination) {
  ImageEffects::BlitWithMaterial(material(), source, destination);
}

}  // namespace orv
