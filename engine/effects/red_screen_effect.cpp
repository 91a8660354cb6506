/*
 * Drives the red pulse by a countdown in Update and passes the resulting speed to the shader in
 * OnRenderImage.
 */
#include "engine/effects/red_screen_effect.h"

#include <cmath>

#include "engine/effects/image_effects.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"

namespace orv {

void RedScreenEffect::OnEnable() {
  splashTime = kSplashTime;
  speed = 0;
}

void RedScreenEffect::Start() { shader = ShaderManager::Instance().FindShader(kShaderName); }

void RedScreenEffect::Update() {
  const float dt = host::Time::deltaTime();
  splashTime -= dt;
  if (splashTime > 0) {
    // Stays between 0.3 and 0.8, so the fade that follows takes between 0.6 and 1.6 seconds.
    speed = std::fabs(std::cos(host::Time::time() * factor)) * 0.5f + 0.3f;
    return;
  }
  speed -= dt * 0.5f;
  if (speed <= 0) {
    speed = 0;
    SetEnabled(false);
  }
}

void RedScreenEffect::OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                                    const std::shared_ptr<host::RenderTexture>& destination) {
  if (!red_screen_read_) {
    // Set before loading, so a missing file is not looked for again every frame.
    red_screen_read_ = true;
    red_screen_ = ImageEffects::LoadRedScreenTexture();
  }
  ImageEffects::RenderRedScreen(material(), source, destination, speed, red_screen_);
}

}  // namespace orv
