#pragma once
// RedScreenEffect: a red pulse over the main camera's frame. Each time it is enabled it pulses
// for `splashTime` seconds (the shader's "_Speed" following |cos(t x factor)|), then fades the
// speed out at 0.5 a second and switches itself off. The red-screen texture is read once per
// component, at its first frame. It runs without the support check. Main thread only.
#include <memory>

#include "engine/effects/image_effect_base.h"
#include "host/render/render_image_handler.h"
#include "host/render/texture.h"

namespace orv {

class RedScreenEffect : public ImageEffectBase, public host::RenderImageHandler {
 public:
  static constexpr const char* kShaderName = "K7/ScreenEffect/RedScreen_Effect_Shader";
  static constexpr float kSplashTime = 1.35f;

  float factor = 5;
  float speed = 0;
  float splashTime = kSplashTime;  // s left of the pulse

  // The texture it was given (none before its first frame, or when the file is missing).
  const std::shared_ptr<host::Texture2D>& redScreenTexture() const { return red_screen_; }

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;

 private:
  std::shared_ptr<host::Texture2D> red_screen_;
  bool red_screen_read_ = false;
};

}  // namespace orv
