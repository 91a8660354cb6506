#pragma once
// ImageEffectManager: the static switchboard of the full-screen effects. Every such effect is a
// component on the main camera's object; the switches add it when missing, configure it and
// enable or disable it, `clearEffect` removes the blit effects, and `Update` (called by the Lua
// logic once per frame) enables the effects that were started with a delay. It also answers the
// cached main camera (the platform's MainCamera: weather, model picking, shadows and afterimages
// reach the main camera through it) and owns the two full-screen grid meshes the effects share.
//
// The held components are weak: a destroyed component (by clearEffect or with its camera) reads
// as missing and the next switch looks it up again. Switches with open = false only disable.
//
// Main thread only.
#include <memory>
#include <string>

#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "host/scene/scene_object.h"

namespace orv {

class MaskScreenDistortionEffect;
class MotionBlurScreenEffect;
class ScreenDistortionEffect;
class ScreenDistortionEffect2;
class ScreenWaveEffect;

class ImageEffectManager {
 public:
  // The cached main camera (MainCamera::Get): refilled from the platform's main camera (the camera
  // on the object tagged as the main camera) while the cache is empty or its camera destroyed;
  // may be none.
  static std::shared_ptr<host::Camera> GetMainCamera();
  // The scene object of GetMainCamera(), or none.
  static std::shared_ptr<host::SceneObject> GetMainCameraScenode();
  // The platform's current main camera (looked up afresh) and its object both exist.
  static bool IsCameraMainValid();

  // The shared 30 x 25 and 2 x 2 grids, made and named on first use.
  static std::shared_ptr<host::Mesh> PolygonMesh();
  static std::shared_ptr<host::Mesh> SquareMesh();
  // Only none is accepted: it destroys the shared mesh, so the next read makes a new one; any
  // other value is refused with an error.
  static void SetPolygonMesh(const std::shared_ptr<host::Mesh>& mesh);
  static void SetSquareMesh(const std::shared_ptr<host::Mesh>& mesh);
  // A width x height grid of vertices covering -1..1 in x and y at z = 0, two triangles per cell;
  // positions and triangles only. The caller owns it.
  static std::shared_ptr<host::Mesh> CreateMesh(int width, int height);

  // The switches (see each component for what it draws). Every one but the rain flash and the
  // debug views does nothing without a valid main camera.
  static void RedScreenEffect(bool open);
  static void GrayScreenEffect(bool open);
  static void FadeInGrayScreenEffect(float deltaTime, float intensity, bool flashTwice);
  static void BlurScreenEffect(bool open);
  // Configured and left off until Update has run its delay; answers the held component.
  static std::shared_ptr<orv::MotionBlurScreenEffect> MotionBlurScreenEffect(
      bool open, int downSampleCount, float sampleDist, float sampleStrength, float lastTime,
      float delayTime, host::lua::FunctionRef callBack);
  static void ScreenDistortionEffect(bool open, const host::Vector2& center, float deltaValue,
                                     float maxValue, float waveSize, float delayTime,
                                     host::lua::FunctionRef endCallBack);
  static void ScreenDistortionEffect2(bool open, const host::Vector2& center, float curValue,
                                      float deltaValue, float maxValue, float waveSize,
                                      float delayTime, float sampleCnt,
                                      host::lua::FunctionRef endCallBack);
  // The short form: a starting radius of 0.1 and a down-sample of 2.
  static void ScreenDistortionEffect2(bool open, const host::Vector2& center, float deltaValue,
                                      float maxValue, float waveSize, float delayTime,
                                      host::lua::FunctionRef endCallBack);
  static void MaskScreenDistortionEffect(bool open, float distortTimeFactor, float distortStrength,
                                         float delayTime, float duration, bool useAlphaMask,
                                         const std::string& noiseTexture, float maskDownSample,
                                         float mainDownSample);
  static void ScreenWaveEffect(bool open, float sampleCnt, const host::Vector2& center,
                               float distanceFactor, float timeFactor, float totalFactor,
                               float waveWidth);
  static void BloomEffect(bool open, int resolution, int blurType, float threshold, float intensity,
                          float blurSize, int iterations);
  // Makes sure the main camera's object carries three twirls (adding only the missing ones) and
  // sets the first three to the water wave's values.
  static void waterWaveEffect();

  // The rain's flash on the cached camera's object (not checked: it needs that object).
  static void RainLightEffect(float lightEffectTime, float lightScreenIntensity,
                              int lightSpriteFrame);
  // The two debug views on the cached camera's object (not checked either).
  static void OpenOverDrawMode(bool open);
  static void OpenMipMapVisual(bool open);

  // Destroys every blit effect (ImageEffectBase) on the main camera's object; the grid-mesh
  // effects and the debug views stay.
  static void clearEffect();

  // Runs the delays of the distortion rings and the motion blur: a component whose delay falls
  // below its threshold is enabled. A delay already at or below the threshold when its switch
  // was opened is enabled by the next Update.
  static void Update();

  // The components the switches hold (none when missing or destroyed).
  static std::shared_ptr<orv::ScreenDistortionEffect> HeldScreenDistortionEffect();
  static std::shared_ptr<orv::MotionBlurScreenEffect> HeldMotionBlurScreenEffect();
  static std::shared_ptr<orv::ScreenDistortionEffect2> HeldScreenDistortionEffect2();
  static std::shared_ptr<orv::MaskScreenDistortionEffect> HeldMaskScreenDistortionEffect();
  static std::shared_ptr<orv::ScreenWaveEffect> HeldScreenWaveEffect();

  // Every held reference, the cached camera and the shared meshes forgotten (tests).
  static void ResetForTests();

 private:
  static inline std::weak_ptr<orv::ScreenDistortionEffect2> m_ScreenDistortionEffect2;
  static inline std::weak_ptr<orv::ScreenDistortionEffect> m_ScreenDistortionEffect;
  static inline std::weak_ptr<orv::MotionBlurScreenEffect> m_MotionBlurScreenEffect;
  static inline std::weak_ptr<orv::ScreenWaveEffect> m_ScreenWaveEffect;
  static inline std::weak_ptr<orv::MaskScreenDistortionEffect> m_MaskScreenDistortionEffect;
  static inline std::shared_ptr<host::Mesh> m_PolygonMesh;
  static inline std::shared_ptr<host::Mesh> m_SquareMesh;
  // Opened with a delay and not yet enabled by Update.
  static inline bool m_distortionWaiting = false;
  static inline bool m_motionBlurWaiting = false;
  static inline bool m_distortion2Waiting = false;
};

}  // namespace orv
