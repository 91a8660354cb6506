#pragma once
// GrayScreenEffect: turns the main camera's frame gray through its shader ("_GrayPercent", the
// share of gray, and "_intensity"). Enabled plainly it shows the shader's default share; a fade
// (FadeGrayScreen) runs one flash, or two (a short weak one, then a full one), each a half sine
// of the share over its length, and switches the effect off at its end. A fade that ends or is
// switched off leaves the effect plain for the next enable. Main thread only.
#include <memory>

#include "engine/effects/image_effect_base.h"
#include "host/render/render_image_handler.h"

namespace orv {

class GrayScreenEffect : public ImageEffectBase, public host::RenderImageHandler {
 public:
  static constexpr const char* kShaderName = "K7/ScreenEffect/GrayScreen_Effect_Shader";

  float mSpeed = 0;      // 1 / flash length
  float mPastTime = 0;   // into the current flash
  float mDeltaTime = 0;  // flash length, s
  float mIntensity = 1;
  bool mOpenFadeInOut = false;
  int mCount = 1;  // flashes in the fade
  int mCountIndex = 0;
  float mDoubleTimeDamp = 2;
  float mDoubleIntensityDamp = 1.3f;

  // Enables the effect and starts a fade of `deltaTime` seconds (a length of 0 counts as a tiny
  // one) at `intensity`; with flashTwice a flash of half the length at intensity / 1.3 comes
  // first.
  void FadeGrayScreen(float deltaTime, float intensity, bool flashTwice);

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;
};

}  // namespace orv
