#include "engine/effects/screen_distortion_effect.h"

#include <algorithm>
#include <utility>

#include "engine/effects/image_effects.h"
#include "engine/log/q_log.h"
#include "engine/resources/shader_manager.h"

namespace orv {

void ScreenDistortionEffect::Init(host::Vector2 center, float deltaValue, float maxValue,
                                  float waveSize, float delayTime,
                                  host::lua::FunctionRef endCallBack) {
  mCenter = center;
  mDeltaRadius = m_BeginDelataRadius = deltaValue;
  mMaxRadius = maxValue;
  mCurRadius = 0;
  m_WaveSize = waveSize;
  m_EndCallBack = std::move(endCallBack);
  m_DelayTime = delayTime;
  InitAll = false;
}

void ScreenDistortionEffect::Start() {
  shader = ShaderManager::Instance().FindShader(kShaderName);
  ImageEffectBase::Start();
  // Switched off by the check: no material is made for it, one could be without a shader only.
  const bool made = enabled() ? material() != nullptr : shader != nullptr;
  if (!made) QLog::LogWarning("ScreenDistortionEffect material create failed");
}

void ScreenDistortionEffect::ReleaseMaterial() {
  InitAll = false;
  ImageEffectBase::ReleaseMaterial();
}

void ScreenDistortionEffect::Update() {
  // Held across the switch-off below, which destroys it: nothing is made again while disabled.
  const std::shared_ptr<host::Material> m = material();
  if (!m) return;
  if (!InitAll) {
    m->SetFloat(WaveSizeId, m_WaveSize);
    m->SetFloat(CenterXId, mCenter.x);
    m->SetFloat(CenterYId, mCenter.y);
    InitAll = true;
  }
  if (mCurRadius >= mMaxRadius) {
    SetEnabled(false);
    mCurRadius = 0;
    mDeltaRadius = m_BeginDelataRadius;
    CallEndCallBack(m_EndCallBack);
    // A ring the callback started begins at its own first step.
    return;
  }
  mCurRadius += mDeltaRadius;
  mDeltaRadius = std::min(mDeltaRadius + 0.005f, 0.51f);
  m->SetFloat(RadiusId, mCurRadius);
}

void ScreenDistortionEffect::OnRenderImage(
    const std::shared_ptr<host::RenderTexture>& source,
    const std::shared_ptr<host::RenderTexture>& destination) {
  ImageEffects::BlitWithMaterial(material(), source, destination);
}

}  // namespace orv
