/*
 * Looks up its shader at start, recomputes the angle on each update and hands it to the shared
 * distortion pass when an image is rendered.
 */
#include "engine/effects/twirl_effect.h"

#include <cmath>

#include "engine/effects/image_effects.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"

namespace orv {

void TwirlEffect::Start() { shader = ShaderManager::Instance().FindShader(kShaderName); }

// With factor 1 a full swing takes about 6.28 seconds.
void TwirlEffect::Update() { angle = std::sin(host::Time::time() * factor) * 1.3f; }

void TwirlEffect::OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                                const std::shared_ptr<host::RenderTexture>& destination) {
  ImageEffects::RenderDistortion(material(), source, destination, angle, center, radius);
}

}  // namespace orv
