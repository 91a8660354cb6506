#pragma once
// TwirlEffect: twirls the main camera's frame about `center` (uv) within `radius`, the angle
// swinging with sin(t x factor) x 1.3 degrees over the game time. Several may sit on one camera
// (the water wave uses three). It runs without the support check. Main thread only.
#include <memory>

#include "engine/effects/image_effect_base.h"
#include "host/math/vector2.h"
#include "host/render/render_image_handler.h"

namespace orv {

class TwirlEffect : public ImageEffectBase, public host::RenderImageHandler {
 public:
  static constexpr const char* kShaderName = "K7/ScreenEffect/Twirt_Effect_Shader";

  host::Vector2 radius{0.3f, 0.3f};
  float factor = 1;
  float angle = 0;  // degrees
  host::Vector2 center{0.5f, 0.5f};

  void Start() override;
  void Update() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;
};

}  // namespace orv
