/*
 * Draws a ghost trail of the user layer into the main camera's picture. A second camera renders
 * that layer into a texture at sample intervals; in each frame OnRenderImage works this texture,
 * or black, into an accumulation and then produces the final image. SetArg comes before Open,
 * which reads the arguments and sets up the textures. Close only ends the sampling: the effect
 * runs on until the close delay is over, then Update disables it and releases the textures.
 */
#include "engine/models/motion_ghost.h"

#include "engine/effects/image_effect_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"
#include "host/math/quaternion.h"
#include "host/render/graphics.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace orv {
namespace {

constexpr const char* kGhostShader = "K7/ModelEffect/MotionGhost";

// 1024 for a side of 1024 or more, 256 below 256, else 512.
int StepSize(int side) {
  if (side >= 1024) return 1024;
  if (side < 256) return 256;
  return 512;
}

// What the accumulation takes in a frame the ghost camera did not render.
const std::shared_ptr<host::Texture2D>& BlackTexture() {
  static const std::shared_ptr<host::Texture2D> black = [] {
    auto t = host::Texture2D::Create(1, 1, host::TextureFormat::RGBA32, false, "MotionGhostBlack");
    t->SetPixels(1, 1, {0, 0, 0, 255});
    return t;
  }();
  return black;
}

}  // namespace

// The longer side after scaling is stepped and the other follows the screen's aspect ratio.
// 1920x1080 at scale 1 gives width 1024 and height 1080 * 1024 / 1920 = 576; 1080x1920 at scale 2
// steps 960 to height 512 and gives width 1080 * 512 / 1920 = 288. A scale of 0 or less counts as
// 1.
void MotionGhost::ComputeTextureSize(int screenWidth, int screenHeight, int textureScale,
                                     int& width, int& height) {
  const int scale = textureScale > 0 ? textureScale : 1;
  const int w = screenWidth / scale;
  const int h = screenHeight / scale;
  if (screenWidth <= 0 || screenHeight <= 0) {
    width = height = 0;
  } else if (h < w) {
    width = StepSize(w);
    height = screenHeight * width / screenWidth;
  } else {
    height = StepSize(h);
    width = screenWidth * height / screenHeight;
  }
}

std::shared_ptr<host::Component> MotionGhost::Clone() const {
  // A copy starts afresh: the ghost camera and the textures belong to the original.
  return std::make_shared<MotionGhost>();
}

void MotionGhost::Awake() {
  if (HardWareQuality::SupportImageEffects()) {
    // Set before Init, which takes it back when the shader is missing or unsupported; Open does
    // nothing without it.
    mIsSupported = true;
    Init();
  } else {
    QLog::LogWarning("Disabling the Motion Ghost. Image effects are not supported !!");
  }
  SetEnabled(false);
}

void MotionGhost::Init() {
  auto* shaders = ShaderManager::GetInstance();
  auto shader = shaders ? shaders->FindShader(kGhostShader) : nullptr;
  if (!shader || !shader->isSupported()) {
    mIsSupported = false;
    QLog::LogWarning("Disabling the Motion Ghost. MotionGhost shader are not supported !!");
    return;
  }
  mMotionGhostMaterial = host::Material::Create(shader);
  auto obj = host::SceneObject::Create("motionGhostCamera");
  mGhostCamera = obj->AddComponent<host::Camera>();
  mGhostCameraTrans = obj->transform();
  auto main = ImageEffectManager::GetMainCamera();
  // The copy comes first because it would overwrite the settings below.
  if (main) mGhostCamera->CopyFrom(*main);
  mGhostCameraTrans->SetEulerAngles(host::Vector3(90, 0, 0));
  mGhostCamera->SetClearFlags(host::CameraClearFlags::SolidColor);
  mGhostCamera->SetBackgroundColor(host::Color(0, 0, 0, 0));
  mGhostCamera->SetCullingMask(1 << CommonConst::UserLayer);
  // With a main depth of 0 this gives -1, so the ghost texture is drawn before OnRenderImage reads
  // it.
  mGhostCamera->SetDepth((main ? main->depth() : 0) - 1);
  // It renders only when a sample is due.
  mGhostCamera->SetEnabled(false);
}

// Holds the model weakly, so the effect does not keep it alive. The sample interval and close
// delay take effect at once, the color and falloff at the next Open, which passes them to the
// material.
void MotionGhost::SetArg(const std::shared_ptr<ModelData>& model, const host::Color& color,
                         float sampleTime, int textureScale, float falloffFactor,
                         float closeDelay) {
  mGhostModel = model;
  mGhostColor = color;
  mSampleIntervalTime = sampleTime;
  mTextureScale = textureScale;
  mFalloffFactor = falloffFactor;
  mCloseDelaytime = closeDelay;
}

std::shared_ptr<host::RenderTexture> MotionGhost::MakeTexture() const {
  auto t = host::RenderTexture::GetTemporary(
      kTexWidth, kTexHeight, 0, host::RenderTextureFormat::ARGB32, host::FilterMode::Bilinear);
  t->SetWrapMode(host::TextureWrapMode::Clamp);
  t->SetIsPowerOfTwo(false);
  return t;
}

void MotionGhost::InitTextures() {
  // Reopening during the close delay keeps the textures already taken.
  if (mInitedTexture) return;
  ComputeTextureSize(host::Screen::width(), host::Screen::height(), mTextureScale, mTexWidth,
                     mTexHeight);
  QLog::Log("Motion Ghost RenderTexture size width = {0}, height = {1}", mTexWidth, mTexHeight);
  mAccumulationTex = MakeTexture();
  mGhostTex = MakeTexture();
  mPreGhostTex = MakeTexture();
  mInitedTexture = true;
}

void MotionGhost::ReleaseTextures() {
  for (auto* t : {&mAccumulationTex, &mGhostTex, &mPreGhostTex}) {
    if (*t) host::RenderTexture::ReleaseTemporary(*t);
    t->reset();
  }
  mInitedTexture = false;
}

void MotionGhost::Open() {
  if (!mIsSupported) return;
  mOpen = true;
  SetEnabled(true);
  InitTextures();
  // Temporary textures can carry old contents, so all three are written before the first frame
  // uses them.
  for (const auto& t : {mAccumulationTex, mGhostTex, mPreGhostTex})
    host::Graphics::Blit(nullptr, t, mMotionGhostMaterial, 2);
  mMotionGhostMaterial->SetTexture("_PreviousTex", mPreGhostTex);
  mMotionGhostMaterial->SetFloat("_FallOffFactor", mFalloffFactor);
  mMotionGhostMaterial->SetColor("_GhostColor", mGhostColor);
  mCurSampleAccumulateTime = 0;
  mGhostCamera->SetTargetTexture(mGhostTex);
  mGhostCamera->SetEnabled(false);
  if (auto main = ImageEffectManager::GetMainCamera()) {
    mGhostCameraTrans->SetPosition(main->transform()->position());
    mGhostCameraPrePos = mGhostCameraTrans->position();
  }
}

void MotionGhost::Close() {
  mCurCloseAccumulateTime = 0;
  mOpen = false;
  if (mGhostCamera) {
    // Detached so that the camera does not keep pointing at a texture that SetDisable will
    // release.
    mGhostCamera->SetTargetTexture(nullptr);
    mGhostCamera->SetEnabled(false);
  }
}

void MotionGhost::SetDisable() {
  SetEnabled(false);
  ReleaseTextures();
  mGhostModel.reset();
}

void MotionGhost::OnDestroy() {
  ReleaseTextures();
  if (mGhostCamera && host::Alive(mGhostCamera->gameObject()))
    host::Object::Destroy(mGhostCamera->gameObject());
}

void MotionGhost::Update() {
  const float dt = host::Time::deltaTime();
  auto main = ImageEffectManager::GetMainCamera();
  if (main && mGhostCameraTrans) mGhostCameraTrans->SetPosition(main->transform()->position());
  if (mOpen) {
    if (mGhostCamera && !mGhostCamera->enabled()) {
      // At an interval of 0.1 s and frames of 0.04 s the sum reaches 0.12 on the third frame; the
      // camera goes on and the extra 0.02 is dropped. Time is not counted while the camera is on.
      mCurSampleAccumulateTime += dt;
      if (mCurSampleAccumulateTime >= mSampleIntervalTime) {
        mCurSampleAccumulateTime = 0;
        mGhostCamera->SetEnabled(true);
      }
    }
  } else {
    mCurCloseAccumulateTime += dt;
    if (mCurCloseAccumulateTime >= mCloseDelaytime) SetDisable();
  }
}

void MotionGhost::OnPreRender() {
  auto main = ImageEffectManager::GetMainCamera();
  if (!main || mGhostModel.expired() || !mGhostCameraTrans || !mMotionGhostMaterial) return;
  const host::Vector3 cur = mGhostCameraTrans->position();
  // Both positions are projected with the main camera's present view, so their difference is the
  // movement on screen. Going from x 960 to 1056 on a width of 1920 gives an offset of (960 -
  // 1056) / 1920 = -0.05.
  mPreScreenPos = main->WorldToScreenPoint(mGhostCameraPrePos);
  mCurScreenPos = main->WorldToScreenPoint(cur);
  const float w = static_cast<float>(host::Screen::width());
  const float h = static_cast<float>(host::Screen::height());
  if (w > 0 && h > 0) {
    mMotionGhostMaterial->SetFloat("_CameraXOffset", (mPreScreenPos.x - mCurScreenPos.x) / w);
    mMotionGhostMaterial->SetFloat("_CameraYOffset", (mPreScreenPos.y - mCurScreenPos.y) / h);
  }
  mGhostCameraPrePos = cur;
}

void MotionGhost::OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                                const std::shared_ptr<host::RenderTexture>& destination) {
  if (!mGhostCamera || !mInitedTexture) {
    // The destination still needs the picture when there is no ghost to add.
    host::Graphics::Blit(source, destination);
    return;
  }
  // The ghost camera renders before this one (lower depth), so enabled means it drew this frame.
  const bool rendered = mGhostCamera->enabled();
  std::shared_ptr<host::Texture> latest = mGhostTex;
  if (!rendered) latest = BlackTexture();
  host::Graphics::Blit(latest, mAccumulationTex, mMotionGhostMaterial, 0);
  // mPreGhostTex is bound as _PreviousTex, so this copy lets the material read the accumulated
  // image without sampling the texture that pass 0 writes to.
  host::Graphics::Blit(mAccumulationTex, mPreGhostTex);
  host::Graphics::Blit(source, destination, mMotionGhostMaterial, 1);
  mGhostCamera->SetEnabled(false);
}

}  // namespace orv
