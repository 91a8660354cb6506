#include "engine/effects/image_effect_manager.h"

#include "engine/core/q_log.h"
#include "engine/effects/image_effect_base.h"
#include "engine/effects/mask_screen_distortion_effect.h"
#include "engine/effects/rain_light_screen_effect.h"
#include "engine/effects/screen_distortion_effect2.h"
#include "engine/effects/screen_wave_effect.h"
#include "engine/platform/mipmap_visualization.h"
#include "engine/platform/over_draw.h"
#include "host/loop/time.h"

namespace orv {

namespace {

template <typename T>
std::shared_ptr<T> Live(const std::weak_ptr<T>& held) {
  auto c = held.lock();
  return host::Alive(c) ? c : nullptr;
}

template <typename T>
std::shared_ptr<T> GetOrAdd(const std::shared_ptr<host::SceneObject>& object) {
  if (!host::Alive(object)) return nullptr;
  auto c = object->GetComponent<T>();
  return c ? c : object->AddComponent<T>();
}

// The held switches look the component up (or add it) on the cached camera's object and keep
// what they found, on every call.
template <typename T>
std::shared_ptr<T> Hold(std::weak_ptr<T>& held, bool add) {
  auto object = ImageEffectManager::GetMainCameraScenode();
  std::shared_ptr<T> c;
  if (host::Alive(object)) c = add ? GetOrAdd<T>(object) : object->GetComponent<T>();
  held = c;
  return c;
}

// A delayed start: the delay runs down by the frame time while above the threshold; once it is
// below, the component is enabled. True when it was enabled.
bool RunDelay(host::Component& c, float& delay, float threshold) {
  if (delay > threshold) {
    delay -= host::Time::deltaTime();
    if (delay >= threshold) return false;
  }
  c.SetEnabled(true);
  return true;
}

std::shared_ptr<host::Mesh> NamedGrid(std::shared_ptr<host::Mesh>& slot, int w, int h,
                                      const char* name) {
  if (!host::Alive(slot)) {
    slot = ImageEffectManager::CreateMesh(w, h);
    slot->SetName(name);
  }
  return slot;
}

void ResetGrid(std::shared_ptr<host::Mesh>& slot, const std::shared_ptr<host::Mesh>& value,
               const char* field) {
  if (value) {
    QLog::LogError(std::string("Do not set ImageEffectManager ") + field + " any other null value");
    return;
  }
  if (host::Alive(slot)) host::Object::Destroy(slot);
  slot.reset();
}

}  // namespace

std::shared_ptr<host::Camera> ImageEffectManager::GetMainCamera() {
  if (!host::Alive(m_mainCamera)) m_mainCamera = host::Camera::main();
  return host::Alive(m_mainCamera) ? m_mainCamera : nullptr;
}

std::shared_ptr<host::SceneObject> ImageEffectManager::GetMainCameraScenode() {
  auto camera = GetMainCamera();
  return camera ? camera->gameObject() : nullptr;
}

bool ImageEffectManager::IsCameraMainValid() {
  auto camera = host::Camera::main();
  return host::Alive(camera) && host::Alive(camera->gameObject());
}

// ---- Grid meshes ------------------------------------------------------------------------------

std::shared_ptr<host::Mesh> ImageEffectManager::PolygonMesh() {
  return NamedGrid(m_PolygonMesh, 30, 25, "PolygonMesh");
}

std::shared_ptr<host::Mesh> ImageEffectManager::SquareMesh() {
  return NamedGrid(m_SquareMesh, 2, 2, "SquareMesh");
}

void ImageEffectManager::SetPolygonMesh(const std::shared_ptr<host::Mesh>& mesh) {
  ResetGrid(m_PolygonMesh, mesh, "m_PolygonMesh");
}

void ImageEffectManager::SetSquareMesh(const std::shared_ptr<host::Mesh>& mesh) {
  ResetGrid(m_SquareMesh, mesh, "m_SquareMesh");
}

std::shared_ptr<host::Mesh> ImageEffectManager::CreateMesh(int width, int height) {
  std::vector<host::Vector3> vertices(static_cast<size_t>(width) * height);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      vertices[i + j * width] = {2.0f * i / (width - 1) - 1, 2.0f * j / (height - 1) - 1, 0};
    }
  }
  std::vector<int> triangles(static_cast<size_t>(width - 1) * (height - 1) * 6);
  for (int j = 0; j < height - 1; ++j) {
    for (int i = 0; i < width - 1; ++i) {
      const int k = i + j * width;
      int* t = &triangles[6 * (j * (width - 1) + i)];
      t[0] = k, t[1] = k + width, t[2] = k + width + 1;
      t[3] = k, t[4] = k + width + 1, t[5] = k + 1;
    }
  }
  auto mesh = host::Mesh::Create();
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

// ---- Grid-mesh switches -----------------------------------------------------------------------

void ImageEffectManager::ScreenDistortionEffect2(bool open, const host::Vector2& center,
                                                 float curValue, float deltaValue, float maxValue,
                                                 float waveSize, float delayTime, float sampleCnt,
                                                 host::lua::FunctionRef endCallBack) {
  if (!IsCameraMainValid()) return;
  auto c = Hold(m_ScreenDistortionEffect2, open);
  m_distortion2Waiting = false;
  if (!c) return;
  if (open) {
    c->Init(center, curValue, deltaValue, maxValue, waveSize, delayTime, sampleCnt,
            std::move(endCallBack));
    c->SetEnabled(false);
    m_distortion2Waiting = true;
  } else {
    c->SetEnabled(false);
  }
}

void ImageEffectManager::ScreenDistortionEffect2(bool open, const host::Vector2& center,
                                                 float deltaValue, float maxValue, float waveSize,
                                                 float delayTime,
                                                 host::lua::FunctionRef endCallBack) {
  ScreenDistortionEffect2(open, center, 0.1f, deltaValue, maxValue, waveSize, delayTime, 2,
                          std::move(endCallBack));
}

void ImageEffectManager::MaskScreenDistortionEffect(bool open, float distortTimeFactor,
                                                    float distortStrength, float delayTime,
                                                    float duration, bool useAlphaMask,
                                                    const std::string& noiseTexture,
                                                    float maskDownSample, float mainDownSample) {
  if (!IsCameraMainValid()) return;
  auto c = Hold(m_MaskScreenDistortionEffect, open);
  if (!c) return;
  if (open) {
    c->SetArg(distortTimeFactor, distortStrength, delayTime, duration, useAlphaMask, noiseTexture,
              maskDownSample, mainDownSample);
    c->SetEnabled(true);
  } else {
    c->SetEnabled(false);
  }
}

void ImageEffectManager::ScreenWaveEffect(bool open, float sampleCnt, const host::Vector2& center,
                                          float distanceFactor, float timeFactor, float totalFactor,
                                          float waveWidth) {
  if (!IsCameraMainValid()) return;
  auto c = Hold(m_ScreenWaveEffect, open);
  if (!c) return;
  if (open) {
    c->Init(sampleCnt, center, distanceFactor, timeFactor, totalFactor, waveWidth);
    c->SetEnabled(true);
  } else {
    c->SetEnabled(false);
  }
}

void ImageEffectManager::RainLightEffect(float lightEffectTime, float lightScreenIntensity,
                                         int lightSpriteFrame) {
  if (auto c = GetOrAdd<RainLightScreenEffect>(GetMainCameraScenode())) {
    c->LightScreen(lightEffectTime, lightScreenIntensity, lightSpriteFrame);
  }
}

// ---- Debug views ------------------------------------------------------------------------------

void ImageEffectManager::OpenOverDrawMode(bool open) {
  if (auto c = GetOrAdd<OverDraw>(GetMainCameraScenode())) c->SetEnableOverDraw(open);
}

void ImageEffectManager::OpenMipMapVisual(bool open) {
  if (auto c = GetOrAdd<MipmapVisualization>(GetMainCameraScenode())) c->SetEnabled(open);
}

// ---- Clearing ---------------------------------------------------------------------------------

void ImageEffectManager::clearEffect() {
  if (!IsCameraMainValid()) return;
  for (const auto& c : host::Camera::main()->gameObject()->GetComponents<ImageEffectBase>()) {
    host::Object::Destroy(c);
  }
}

// ---- Update -----------------------------------------------------------------------------------

void ImageEffectManager::Update() {
  if (auto c = Live(m_ScreenDistortionEffect2); c && m_distortion2Waiting) {
    if (RunDelay(*c, c->mDelayTime, 0.0001f)) m_distortion2Waiting = false;
  }
}

std::shared_ptr<orv::ScreenDistortionEffect2> ImageEffectManager::HeldScreenDistortionEffect2() {
  return Live(m_ScreenDistortionEffect2);
}

std::shared_ptr<orv::MaskScreenDistortionEffect>
ImageEffectManager::HeldMaskScreenDistortionEffect() {
  return Live(m_MaskScreenDistortionEffect);
}

std::shared_ptr<orv::ScreenWaveEffect> ImageEffectManager::HeldScreenWaveEffect() {
  return Live(m_ScreenWaveEffect);
}

void ImageEffectManager::ResetForTests() {
  m_ScreenDistortionEffect2.reset();
  m_ScreenWaveEffect.reset();
  m_MaskScreenDistortionEffect.reset();
  m_PolygonMesh.reset();
  m_SquareMesh.reset();
  m_mainCamera.reset();
  m_distortion2Waiting = false;
}

}  // namespace orv
