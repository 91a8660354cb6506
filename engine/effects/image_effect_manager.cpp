/*
 * Finds or adds image effects on the main camera's object, sets them up and switches them on or
 * off. Plain switches use the platform's current camera, while held ones use the cached camera
 * object and keep a weak reference to the component found. Three held effects stay disabled after
 * setup with a waiting flag set; Update has to run every frame to count down their delay and
 * enable them. The two grid meshes are built on first request and kept for reuse.
 */
#include "engine/effects/image_effect_manager.h"

#include "engine/effects/bloom_optimized.h"
#include "engine/effects/blur_screen_effect.h"
#include "engine/effects/gray_screen_effect.h"
#include "engine/effects/image_effect_base.h"
#include "engine/effects/mask_screen_distortion_effect.h"
#include "engine/effects/mipmap_visualization.h"
#include "engine/effects/motion_blur_screen_effect.h"
#include "engine/effects/over_draw.h"
#include "engine/effects/rain_light_screen_effect.h"
#include "engine/effects/red_screen_effect.h"
#include "engine/effects/screen_distortion_effect.h"
#include "engine/effects/screen_distortion_effect2.h"
#include "engine/effects/screen_wave_effect.h"
#include "engine/effects/twirl_effect.h"
#include "engine/log/q_log.h"
#include "engine/platform/main_camera.h"
#include "host/log/host_log.h"
#include "host/loop/time.h"

namespace orv {

namespace {

// Two things can end a held component: the weak pointer expires, or the object is destroyed while
// something still points to it. Both give null here.
template <typename T>
std::shared_ptr<T> Live(const std::weak_ptr<T>& held) {
  auto c = held.lock();
  return host::Alive(c) ? c : nullptr;
}

// A missing or dead object gives null, so callers need to test only the result. An existing
// component is preferred, which keeps repeated opens from stacking copies.
template <typename T>
std::shared_ptr<T> GetOrAdd(const std::shared_ptr<host::SceneObject>& object) {
  if (!host::Alive(object)) return nullptr;
  auto c = object->GetComponent<T>();
  return c ? c : object->AddComponent<T>();
}

// The platform's current main camera's object (the plain switches use it, not the cache).
std::shared_ptr<host::SceneObject> CurrentCameraObject() {
  // The camera is dereferenced without a test, so callers must pass IsCameraMainValid first.
  return host::Camera::main()->gameObject();
}

// A plain switch: open gets or adds and enables, close disables what is there.
template <typename T>
std::shared_ptr<T> Switch(bool open) {
  auto object = CurrentCameraObject();
  // Closing only looks the component up, so it does not add one just to disable it.
  auto c = open ? GetOrAdd<T>(object) : object->GetComponent<T>();
  if (c) c->SetEnabled(open);
  return c;
}

// The held switches look the component up (or add it) on the cached camera's object and keep
// what they found, on every call.
template <typename T>
std::shared_ptr<T> Hold(std::weak_ptr<T>& held, bool add) {
  auto object = ImageEffectManager::GetMainCameraScenode();
  std::shared_ptr<T> c;
  if (host::Alive(object)) c = add ? GetOrAdd<T>(object) : object->GetComponent<T>();
  // Assigned even when nothing was found, so a stale reference from an earlier camera object is
  // dropped.
  held = c;
  return c;
}

// A delayed start: the delay runs down by the frame time while above the threshold; once it is
// below, the component is enabled. True when it was enabled.
bool RunDelay(host::Component& c, float& delay, float threshold) {
  // The delay is a reference to the component's own field, so the countdown carries over between
  // frames. With a threshold of 0.01, a delay of 0.05 and frames of 0.03 s, the first call leaves
  // 0.02 and waits; the second reaches -0.01 and enables. A delay that starts at or below the
  // threshold enables on the first call.
  if (delay > threshold) {
    delay -= host::Time::deltaTime();
    if (delay >= threshold) return false;
  }
  c.SetEnabled(true);
  return true;
}

std::shared_ptr<host::Mesh> NamedGrid(std::shared_ptr<host::Mesh>& slot, int w, int h,
                                      const char* name) {
  // The size and name matter only when a mesh is built; a live one is returned as it is. A mesh
  // destroyed elsewhere is built again.
  if (!host::Alive(slot)) {
    slot = ImageEffectManager::CreateMesh(w, h);
    slot->SetName(name);
  }
  return slot;
}

void ResetGrid(std::shared_ptr<host::Mesh>& slot, const std::shared_ptr<host::Mesh>& value,
               const char* field) {
  // Null is the only accepted value and means clear. Anything else is logged and the current grid
  // stays.
  if (value) {
    QLog::LogError(std::string("Do not set ImageEffectManager ") + field + " any other null value");
    return;
  }
  // After this the next request finds an empty slot and builds a new grid.
  if (host::Alive(slot)) host::Object::Destroy(slot);
  slot.reset();
}

}  // namespace

std::shared_ptr<host::Camera> ImageEffectManager::GetMainCamera() { return MainCamera::Get(); }

std::shared_ptr<host::SceneObject> ImageEffectManager::GetMainCameraScenode() {
  return MainCamera::Scenode();
}

// The camera is tested before its object is asked for, so a missing camera answers false. This
// looks at the platform's camera; the held switches also use it as a gate, then test the cached
// object separately.
bool ImageEffectManager::IsCameraMainValid() {
  auto camera = host::Camera::main();
  return host::Alive(camera) && host::Alive(camera->gameObject());
}

// ---- Grid meshes ------------------------------------------------------------------------------

std::shared_ptr<host::Mesh> ImageEffectManager::PolygonMesh() {
  // 30 by 25 vertices make 750 points and 29 * 24 = 696 cells, or 1392 triangles.
  return NamedGrid(m_PolygonMesh, 30, 25, "PolygonMesh");
}

std::shared_ptr<host::Mesh> ImageEffectManager::SquareMesh() {
  // The smallest grid: four corners and one cell of two triangles.
  return NamedGrid(m_SquareMesh, 2, 2, "SquareMesh");
}

void ImageEffectManager::SetPolygonMesh(const std::shared_ptr<host::Mesh>& mesh) {
  ResetGrid(m_PolygonMesh, mesh, "m_PolygonMesh");
}

void ImageEffectManager::SetSquareMesh(const std::shared_ptr<host::Mesh>& mesh) {
  ResetGrid(m_SquareMesh, mesh, "m_SquareMesh");
}

// Builds a flat grid spanning -1 to 1 on both axes at z = 0. Width and height must both be at
// least 2, because positions are divided by the size minus one.
std::shared_ptr<host::Mesh> ImageEffectManager::CreateMesh(int width, int height) {
  std::vector<host::Vector3> vertices(static_cast<size_t>(width) * height);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      // Vertices are stored row by row, so index i + j * width must match the one used for the
      // triangles. With width 30, i = 0 gives x = -1 and i = 29 gives x = 1.
      vertices[i + j * width] = {2.0f * i / (width - 1) - 1, 2.0f * j / (height - 1) - 1, 0};
    }
  }
  std::vector<int> triangles(static_cast<size_t>(width - 1) * (height - 1) * 6);
  for (int j = 0; j < height - 1; ++j) {
    for (int i = 0; i < width - 1; ++i) {
      const int k = i + j * width;
      // Each cell owns six consecutive indices. In a 2 by 2 grid, k = 0 yields triangles 0, 2, 3
      // and 0, 3, 1, which share the diagonal and wind the same way.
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

// ---- Blit switches ---------------------------------------------------------------------------

void ImageEffectManager::RedScreenEffect(bool open) {
  // This switch logs when there is no valid camera; the other camera-checked ones return silently.
  if (!IsCameraMainValid()) {
    host::HostLog::LogError("Open filed");
    return;
  }
  Switch<orv::RedScreenEffect>(open);
}

void ImageEffectManager::GrayScreenEffect(bool open) {
  if (IsCameraMainValid()) Switch<orv::GrayScreenEffect>(open);
}

void ImageEffectManager::FadeInGrayScreenEffect(float deltaTime, float intensity, bool flashTwice) {
  if (!IsCameraMainValid()) return;
  // Enabling is left to FadeGrayScreen, which also restarts a fade already running.
  if (auto c = GetOrAdd<orv::GrayScreenEffect>(CurrentCameraObject())) {
    c->FadeGrayScreen(deltaTime, intensity, flashTwice);
  }
}

void ImageEffectManager::BlurScreenEffect(bool open) {
  if (IsCameraMainValid()) Switch<orv::BlurScreenEffect>(open);
}

std::shared_ptr<orv::MotionBlurScreenEffect> ImageEffectManager::MotionBlurScreenEffect(
    bool open, int downSampleCount, float sampleDist, float sampleStrength, float lastTime,
    float delayTime, host::lua::FunctionRef callBack) {
  if (!IsCameraMainValid()) return nullptr;
  auto c = Hold(m_MotionBlurScreenEffect, open);
  // Cleared on open and close alike, before the null test, so either call cancels a delayed start
  // still pending.
  m_motionBlurWaiting = false;
  if (!c) return nullptr;
  // Also disabled when opening: the effect must stay off until Update has run its delay down. The
  // returned component is therefore not yet enabled.
  c->SetEnabled(false);
  if (open) {
    c->init(downSampleCount, sampleDist, sampleStrength, lastTime, delayTime, std::move(callBack));
    m_motionBlurWaiting = true;
  }
  return c;
}

void ImageEffectManager::ScreenDistortionEffect(bool open, const host::Vector2& center,
                                                float deltaValue, float maxValue, float waveSize,
                                                float delayTime,
                                                host::lua::FunctionRef endCallBack) {
  if (!IsCameraMainValid()) return;
  // Follows the motion blur path: hold, cancel the pending start, disable, set up, then wait for
  // Update.
  auto c = Hold(m_ScreenDistortionEffect, open);
  m_distortionWaiting = false;
  if (!c) return;
  c->SetEnabled(false);
  if (open) {
    c->Init(center, deltaValue, maxValue, waveSize, delayTime, std::move(endCallBack));
    m_distortionWaiting = true;
  }
}

void ImageEffectManager::BloomEffect(bool open, int resolution, int blurType, float threshold,
                                     float intensity, float blurSize, int iterations) {
  if (!IsCameraMainValid()) return;
  // Works on the cached camera's object but keeps no reference, so the component is looked up on
  // each call. Arguments are set before enabling, and closing leaves them alone.
  auto object = GetMainCameraScenode();
  if (!host::Alive(object)) return;
  auto c = open ? GetOrAdd<BloomOptimized>(object) : object->GetComponent<BloomOptimized>();
  if (!c) return;
  if (open) c->SetArg(resolution, blurType, threshold, intensity, blurSize, iterations);
  c->SetEnabled(open);
}

// Three twirls make the water wave; a second call used to stack three more each time.
void ImageEffectManager::waterWaveEffect() {
  if (!IsCameraMainValid()) return;
  auto object = CurrentCameraObject();
  // Counting starts from the twirls already there: with one present, two are added; with three or
  // more, none.
  for (size_t n = object->GetComponents<TwirlEffect>().size(); n < 3; ++n) {
    object->AddComponent<TwirlEffect>();
  }
  // Fetched again so that the list includes the twirls just added.
  const auto twirls = object->GetComponents<TwirlEffect>();
  const float factors[3] = {0.5f, 0.5f, 0.7f};
  const float centers[3] = {0.25f, 0.5f, 0.75f};
  // Only the first three are configured. Just radius.y, factor and center.x are written, so other
  // values stay as they were.
  for (size_t i = 0; i < 3 && i < twirls.size(); ++i) {
    twirls[i]->radius.y = 0.8f;
    twirls[i]->factor = factors[i];
    twirls[i]->center.x = centers[i];
  }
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
    // Here disabling comes after Init, unlike in the two switches above, so Init runs while the
    // component may still be enabled from an earlier start.
    c->SetEnabled(false);
    m_distortion2Waiting = true;
  } else {
    c->SetEnabled(false);
  }
}

// Short form that fills in a current value of 0.1 and a sample count of 2.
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
    // The delay goes to the component along with the other arguments and it is enabled at once;
    // the manager's Update plays no part in this effect's timing.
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
    // Set up before being enabled, with no waiting flag.
    c->Init(sampleCnt, center, distanceFactor, timeFactor, totalFactor, waveWidth);
    c->SetEnabled(true);
  } else {
    c->SetEnabled(false);
  }
}

void ImageEffectManager::RainLightEffect(float lightEffectTime, float lightScreenIntensity,
                                         int lightSpriteFrame) {
  // No camera check is needed beforehand, since GetOrAdd answers null for a missing object.
  if (auto c = GetOrAdd<RainLightScreenEffect>(GetMainCameraScenode())) {
    c->LightScreen(lightEffectTime, lightScreenIntensity, lightSpriteFrame);
  }
}

// ---- Debug views ------------------------------------------------------------------------------

void ImageEffectManager::OpenOverDrawMode(bool open) {
  // Switched through the component's own SetEnableOverDraw, not through SetEnabled.
  if (auto c = GetOrAdd<OverDraw>(GetMainCameraScenode())) c->SetEnableOverDraw(open);
}

void ImageEffectManager::OpenMipMapVisual(bool open) {
  if (auto c = GetOrAdd<MipmapVisualization>(GetMainCameraScenode())) c->SetEnabled(open);
}

// ---- Clearing ---------------------------------------------------------------------------------

void ImageEffectManager::clearEffect() {
  // The lookup is by base class, so it covers effects derived from ImageEffectBase and no other
  // components. Held references are not reset here; Live filters out destroyed components.
  if (!IsCameraMainValid()) return;
  for (const auto& c : host::Camera::main()->gameObject()->GetComponents<ImageEffectBase>()) {
    host::Object::Destroy(c);
  }
}

// ---- Update -----------------------------------------------------------------------------------

void ImageEffectManager::Update() {
  // The flag is dropped once the effect has been enabled; otherwise an effect that later switches
  // itself off would be enabled again on the next frame.
  if (auto c = Live(m_ScreenDistortionEffect); c && m_distortionWaiting) {
    if (RunDelay(*c, c->m_DelayTime, 0.01f)) m_distortionWaiting = false;
  }
  // This threshold and the next are 0.0001, against 0.01 for the first effect.
  if (auto c = Live(m_MotionBlurScreenEffect); c && m_motionBlurWaiting) {
    if (RunDelay(*c, c->mDelayTime, 0.0001f)) m_motionBlurWaiting = false;
  }
  if (auto c = Live(m_ScreenDistortionEffect2); c && m_distortion2Waiting) {
    if (RunDelay(*c, c->mDelayTime, 0.0001f)) m_distortion2Waiting = false;
  }
}

// The Held getters only look: they add nothing and answer null if the effect was not opened or has
// since been destroyed.
std::shared_ptr<orv::ScreenDistortionEffect> ImageEffectManager::HeldScreenDistortionEffect() {
  return Live(m_ScreenDistortionEffect);
}

std::shared_ptr<orv::MotionBlurScreenEffect> ImageEffectManager::HeldMotionBlurScreenEffect() {
  return Live(m_MotionBlurScreenEffect);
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

// Drops references without destroying the components or meshes, unlike the grid setters. The
// waiting flags are cleared with them so that no pending start carries over.
void ImageEffectManager::ResetForTests() {
  m_ScreenDistortionEffect2.reset();
  m_ScreenDistortionEffect.reset();
  m_MotionBlurScreenEffect.reset();
  m_ScreenWaveEffect.reset();
  m_MaskScreenDistortionEffect.reset();
  m_PolygonMesh.reset();
  m_SquareMesh.reset();
  MainCamera::Forget();
  m_distortionWaiting = m_motionBlurWaiting = m_distortion2Waiting = false;
}

}  // namespace orv
