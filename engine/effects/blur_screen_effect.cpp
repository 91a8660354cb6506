/*
 * Finds the blur shader in Start, before the base class starts, and then draws each frame it is
 * handed through the resulting material.
 */
#include "engine/effects/blur_screen_effect.h"

#include "engine/effects/image_effects.h"
#include "engine/resources/shader_manager.h"

namespace orv {

void BlurScreenEffect::Start() {
  shader = ShaderManager::Instance().FindShader(kShaderName);
  ImageEffectBase::Start();
}

void BlurScreenEffect::OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                                     const std::shared_ptr<host::RenderTexture>& destination) {
  ImageEffects::BlitWithMaterial(material(), source, destination);
}

}  // namespace orv
