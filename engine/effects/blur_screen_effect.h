#pragma once
// BlurScreenEffect: blurs the main camera's frame through its shader while enabled. Main thread
// only.
#include <memory>

#include "engine/effects/image_effect_base.h"
#include "host/render/render_image_handler.h"

namespace orv {

class BlurScreenEffect : public ImageEffectBase, public host::RenderImageHandler {
 public:
  static constexpr const char* kShaderName = "K7/ScreenEffect/BlurScreen_Effect_Shader";

  void Start() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;
};

}  // namespace orv
