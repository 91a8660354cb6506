#pragma once
// ScreenDistortionEffect: a ring that spreads over the main camera's frame from `mCenter`. After
// `Init` the switchboard counts its delay and enables it; each frame the radius grows by a step
// that itself grows by 0.005 a frame (up to 0.51), and once the radius has reached `mMaxRadius`
// the effect switches itself off and calls its end callback once. Centre and wave size reach the
// material on the first frame after Init, and again whenever the material was made anew.
// Main thread only.
#include <memory>

#include "engine/effects/image_effect_base.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/render/render_image_handler.h"

namespace orv {

class ScreenDistortionEffect : public ImageEffectBase, public host::RenderImageHandler {
 public:
  static constexpr const char* kShaderName = "K7/ScreenEffect/ScreenDistortionEffect";
  static inline const int RadiusId = host::Shader::PropertyToID("_Radius");
  static inline const int CenterXId = host::Shader::PropertyToID("_CenterX");
  static inline const int CenterYId = host::Shader::PropertyToID("_CenterY");
  static inline const int WaveSizeId = host::Shader::PropertyToID("_WaveSize");

  float mDeltaRadius = 0.01f;
  float mMaxRadius = 1.34f;
  float mCurRadius = 0;
  float m_BeginDelataRadius = 0;
  host::Vector2 mCenter{0, 0};
  host::lua::FunctionRef m_EndCallBack;
  float m_WaveSize = 0;
  bool InitAll = false;   // centre and wave size written to the material
  float m_DelayTime = 0;  // s, counted down by the switchboard

  void Init(host::Vector2 center, float deltaValue, float maxValue, float waveSize, float delayTime,
            host::lua::FunctionRef endCallBack);

  void Start() override;
  void Update() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;

 protected:
  void ReleaseMaterial() override;
};

}  // namespace orv
