/*
 * Runs a growing distortion ring and the redirected camera render that shows it. Init stores the
 * ring's settings and marks the material values as stale; Update writes them once, then advances
 * the radius until it finishes. Around each render, OnPreRender points the camera at a temporary
 * texture and OnPostRender draws and releases it, so the two must stay paired.
 */
#include "engine/effects/screen_distortion_effect2.h"

#include <algorithm>
#include <numbers>

#include "engine/effects/image_effect_manager.h"
#include "engine/effects/screen_mesh_draw.h"
#include "engine/log/q_log.h"
#include "engine/resources/shader_manager.h"
#include "host/lua/call.h"
#include "host/render/camera.h"
#include "host/scene/scene_object.h"

namespace orv {

namespace {

constexpr float kSmallestWaveSize = 1e-4f;

// A RadiusId of -1 stands for all four ids being unset, so they have to be filled together. Later
// calls return at once.
void EnsureIds() {
  if (ScreenDistortionEffect2::RadiusId != -1) return;
  ScreenDistortionEffect2::RadiusId = host::Shader::PropertyToID("_Radius");
  ScreenDistortionEffect2::CenterXId = host::Shader::PropertyToID("_CenterX");
  ScreenDistortionEffect2::CenterYId = host::Shader::PropertyToID("_CenterY");
  ScreenDistortionEffect2::WaveSizeId = host::Shader::PropertyToID("_WaveSize");
}

}  // namespace

void ScreenDistortionEffect2::Awake() {
  EnsureIds();
  auto shader = ShaderManager::Instance().FindShader("K7/FX/ScreenDistortionEffect2");
  if (!shader) {
    QLog::LogWarning("ScreenDistortionEffect K7/FX/ScreenDistortionEffect2 shader create failed");
    // Without a shader the material stays null, yet Update still advances the radius and reaches
    // the end callback, since its material writes are guarded.
    return;
  }
  mDistortionMaterial = host::Material::Create(shader);
}

void ScreenDistortionEffect2::Init(const host::Vector2& center, float curValue, float deltaValue,
                                   float maxValue, float waveSize, float delayTime, float sampleCnt,
                                   host::lua::FunctionRef endCallBack) {
  mCenter = center;
  mDeltaRadius = mBeginDelataRadius = deltaValue;
  mMaxRadius = maxValue;
  mCurRadius = mOrgRadius = curValue;
  mEndCallBack = std::move(endCallBack);
  // A waveSize of 0.5 gives about 12.57. Zero and negative sizes are raised to 0.0001, which
  // avoids a division by zero and gives about 62832.
  mWaveSize = 2 * std::numbers::pi_v<float> / std::max(waveSize, kSmallestWaveSize);
  mDelayTime = delayTime;
  mDownSampleCount = sampleCnt;
  mInitAll = false;
}

void ScreenDistortionEffect2::OnEnable() { mScreenMesh = ImageEffectManager::PolygonMesh(); }

void ScreenDistortionEffect2::OnDisable() { mScreenMesh.reset(); }

void ScreenDistortionEffect2::OnPreRender() {
  auto camera = GetComponent<host::Camera>();
  if (!camera) return;
  // A divisor up to 1.01 counts as full size and is sampled by Point; a really reduced texture is
  // smoothed by Bilinear when stretched back.
  const auto filter = ScreenDivisor(mDownSampleCount) <= 1.01f ? host::FilterMode::Point
                                                               : host::FilterMode::Bilinear;
  mMainRT = host::RenderTexture::GetTemporary(ReducedScreenWidth(mDownSampleCount),
                                              ReducedScreenHeight(mDownSampleCount), 16,
                                              host::RenderTextureFormat::ARGB32, filter);
  camera->SetTargetTexture(mMainRT);
}

void ScreenDistortionEffect2::OnPostRender() {
  if (!mMainRT) return;
  auto camera = GetComponent<host::Camera>();
  DrawToScreen(camera.get(), mMainRT, mDistortionMaterial, mPassNum, mScreenMesh);
  ReleaseScreenTexture(camera.get(), mMainRT);
}

void ScreenDistortionEffect2::Update() {
  EnsureIds();
  const auto& m = mDistortionMaterial;
  if (!mInitAll) {
    if (m) {
      m->SetFloat(WaveSizeId, mWaveSize);
      m->SetFloat(CenterXId, mCenter.x);
      m->SetFloat(CenterYId, mCenter.y);
    }
    mInitAll = true;
  }
  if (mCurRadius >= mMaxRadius) {
    SetEnabled(false);
    // Radius and step are reset before the callback runs, so an Init made inside it is not
    // overwritten by the old ring's values.
    mCurRadius = mOrgRadius;
    mDeltaRadius = mBeginDelataRadius;
    // The callback is moved out before the call. If it calls Init, the new callback lands in the
    // empty member, and the Release below touches only the old one.
    host::lua::FunctionRef done = std::move(mEndCallBack);
    mEndCallBack = {};
    done.Call();
    done.Release();
  }
  mCurRadius += mDeltaRadius;
  // The radius takes the old step before the step grows: from radius 0 and step 0.01 it goes 0.01,
  // 0.025, 0.045.
  mDeltaRadius = std::min(mDeltaRadius + 0.005f, 0.51f);
  if (m) m->SetFloat(RadiusId, mCurRadius);
}

void ScreenDistortionEffect2::OnDestroy() {
  // Destruction can fall between the two render callbacks, while the camera still targets the
  // temporary texture, so it is given back here too.
  ReleaseScreenTexture(GetComponent<host::Camera>().get(), mMainRT);
  if (mDistortionMaterial) host::Object::Destroy(mDistortionMaterial);
  mEndCallBack.Release();
}

}  // namespace orv
