/*
 * Runs one timed distortion as a small state machine stepped by Update. SetArg stores the values
 * and restarts the clock; once the delay is over, Update calls SetUp, which makes the shaders,
 * material and camera a single time, and then WriteMaterial. While mBegined is set, OnPreRender
 * captures the main camera's frame and OnPostRender draws it distorted. The temporary textures go
 * back on disable, so OnEnable configures the camera again to get a new mask for the next run.
 */
#include "engine/effects/mask_screen_distortion_effect.h"

#include "engine/effects/image_effect_manager.h"
#include "engine/effects/screen_mesh_draw.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv {

namespace {

constexpr const char* kCameraName = "additionalDistortCam";
constexpr const char* kDistortionShader = "K7/ScreenEffect/MaskScreenDistortionEffect";
constexpr const char* kMaskShader = "K7/ScreenEffect/MaskObj";

// A divisor up to 1.01 means a texture of about screen size, where point sampling copies texels
// one to one; a smaller texture is stretched, so it is smoothed.
host::FilterMode FilterFor(float divisor) {
  return ScreenDivisor(divisor) <= 1.01f ? host::FilterMode::Point : host::FilterMode::Bilinear;
}

}  // namespace

int MaskScreenDistortionEffect::SPECIALlAYER() { return CommonConst::AirWallLayer; }

void MaskScreenDistortionEffect::SetArg(float distortTimeFactor, float distortStrength,
                                        float delayTime, float duration, bool useAlphaMask,
                                        const std::string& noiseTexture, float maskDownSample,
                                        float mainDownSample) {
  mDistortTimeFactor = distortTimeFactor;
  mDistortStrength = distortStrength;
  mDelayTime = delayTime;
  mDuration = duration;
  mUseAlphaMask = useAlphaMask;
  mMaskTexDownSampleCount = maskDownSample;
  mMainTexDownSampleCount = mainDownSample;
  mNoiseTexture = CommonProxy::LoadTextureFromBundle("model/auxTexture/commonTexture/" +
                                                     noiseTexture + ".assetpk");
  mCurPassTime = 0;
  mBegined = false;
}

void MaskScreenDistortionEffect::OnEnable() {
  // A later run after one that ended takes the grid again: disabling dropped it.
  if (mInited) mScreenMesh = ImageEffectManager::PolygonMesh();
  // On the first enable there is no camera yet, since SetUp makes it. Later, ConfigureCamera has
  // to come before the enabling, because OnDisable left the camera without a target.
  if (!host::Alive(mAdditionalCam)) return;
  if (!ConfigureCamera()) return;
  mAdditionalCam->SetEnabled(true);
}

void MaskScreenDistortionEffect::Update() {
  mCurPassTime += host::Time::deltaTime();
  if (!mBegined) {
    if (mCurPassTime < mDelayTime) return;
    mBegined = true;
    SetUp();
    // Has to follow SetUp, which creates the material and the mask texture that is bound here.
    WriteMaterial();
    // The same clock now measures the duration: with a delay of 2 and a duration of 10, the effect
    // starts in the first frame at or past 2 s and ends about 10 s after that.
    mCurPassTime = 0;
    return;
  }
  if (mCurPassTime >= mDuration) {
    SetEnabled(false);
    mBegined = false;
  } else if (mTestMode) {
    // In test mode the public fields are written again each frame, so values edited during a run
    // show at once.
    WriteMaterial();
    if (host::Alive(mAdditionalCam)) ApplyReplacement();
  }
}

void MaskScreenDistortionEffect::SetUp() {
  if (!mInited) {
    mInited = mCanEnable = true;
    auto find = [this](const char* name) {
      return mTestMode ? host::Shader::Find(name) : ShaderManager::Instance().FindShader(name);
    };
    auto distortion = find(kDistortionShader);
    mMaskObjShader = find(kMaskShader);
    if (!distortion) {
      QLog::LogWarning(std::string("MaskScreenDistortionEffect ") + kDistortionShader +
                       " shader create failed");
      mCanEnable = false;
    }
    if (!mMaskObjShader) {
      QLog::LogWarning(std::string("MaskScreenDistortionEffect ") + kMaskShader +
                       " shader create failed");
      mCanEnable = false;
    }
    if (distortion) mDistortionMaterial = host::Material::Create(distortion);
    mScreenMesh = ImageEffectManager::PolygonMesh();
    // PrepareCamera stands on the left of && so that it runs even after a shader has failed; its
    // result can only lower mCanEnable.
    mCanEnable = PrepareCamera() && mCanEnable;
  }
  SetEnabled(mCanEnable);
}

bool MaskScreenDistortionEffect::PrepareCamera() {
  if (host::Alive(mAdditionalCam)) return true;
  auto self = gameObject();
  if (!self) return false;
  // This component has no camera at this point, so a child of that name belongs to another
  // instance and is left untouched.
  if (self->transform()->Find(kCameraName)) {
    QLog::LogWarning(
        "Already have one MaskScreenDistortionEffect running, not support multiple "
        "MaskScreenDistortionEffect instance!");
    return false;
  }
  auto holder = host::SceneObject::Create(kCameraName);
  mAdditionalCam = holder->AddComponent<host::Camera>();
  holder->transform()->SetParent(self->transform(), false);
  return ConfigureCamera();
}

bool MaskScreenDistortionEffect::ConfigureCamera() {
  auto main = GetComponent<host::Camera>();
  if (!main) {
    SetEnabled(false);
    return false;
  }
  auto& cam = *mAdditionalCam;
  // CopyFrom overwrites the settings as a whole, so everything that must differ from the main
  // camera is set after it.
  cam.CopyFrom(*main);
  const auto& t = cam.transform();
  t->SetLocalPosition(host::Vector3::zero());
  t->SetLocalRotation(host::Quaternion::identity());
  t->SetLocalScale(host::Vector3::one());
  cam.SetClearFlags(host::CameraClearFlags::SolidColor);
  cam.SetBackgroundColor(host::Color(0, 0, 0, 0));
  cam.SetCullingMask(1 << SPECIALlAYER());
  // A lower depth renders earlier, so the mask is complete before the main camera's frame is drawn
  // with it.
  cam.SetDepth(main->depth() - 1);
  if (!mMaskRT) {
    mMaskRT = host::RenderTexture::GetTemporary(ReducedScreenWidth(mMaskTexDownSampleCount),
                                                ReducedScreenHeight(mMaskTexDownSampleCount), 0);
  }
  cam.SetTargetTexture(mMaskRT);
  ApplyReplacement();
  return true;
}

void MaskScreenDistortionEffect::ApplyReplacement() {
  if (mUseAlphaMask) {
    mAdditionalCam->ResetReplacementShader();
  } else {
    mAdditionalCam->SetReplacementShader(mMaskObjShader, "");
  }
}

void MaskScreenDistortionEffect::WriteMaterial() {
  const auto& m = mDistortionMaterial;
  if (!m) return;
  m->SetTexture("_NoiseTex", mNoiseTexture);
  m->SetTexture("_MaskTex", mMaskRT);
  m->SetFloat("_DistortTimeFactor", mDistortTimeFactor);
  m->SetFloat("_DistortStrength", mDistortStrength);
}

void MaskScreenDistortionEffect::OnPreRender() {
  if (!mBegined) return;
  auto camera = GetComponent<host::Camera>();
  if (!camera) return;
  if (!mMainRT) {
    mMainRT = host::RenderTexture::GetTemporary(
        ReducedScreenWidth(mMainTexDownSampleCount), ReducedScreenHeight(mMainTexDownSampleCount),
        16, host::RenderTextureFormat::ARGB32, FilterFor(mMainTexDownSampleCount));
  }
  camera->SetTargetTexture(mMainRT);
}

void MaskScreenDistortionEffect::OnPostRender() {
  auto camera = GetComponent<host::Camera>();
  // The target is taken off first so that the draw below reaches the screen and not the texture it
  // reads from.
  if (camera) camera->SetTargetTexture(nullptr);
  if (!mBegined) return;
  DrawToScreen(camera.get(), mMainRT, mDistortionMaterial, 0, mScreenMesh);
}

void MaskScreenDistortionEffect::ReleaseTextures() {
  auto camera = GetComponent<host::Camera>();
  ReleaseScreenTexture(camera.get(), mMainRT);
  ReleaseScreenTexture(nullptr, mMaskRT);
}

void MaskScreenDistortionEffect::OnDisable() {
  mScreenMesh.reset();
  if (host::Alive(mAdditionalCam)) {
    // Detached before the release, because a temporary texture goes back to a pool and may be
    // handed to another user.
    mAdditionalCam->SetTargetTexture(nullptr);
    mAdditionalCam->SetEnabled(false);
  }
  ReleaseTextures();
}

void MaskScreenDistortionEffect::OnDestroy() {
  mNoiseTexture.reset();
  if (host::Alive(mAdditionalCam)) host::Object::DestroyImmediate(mAdditionalCam->gameObject());
  mAdditionalCam.reset();
  if (mDistortionMaterial) host::Object::Destroy(mDistortionMaterial);
}

}  // namespace orv
