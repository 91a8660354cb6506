/*
 * Feeds a particle renderer's template data to the shared Renderer reader and returns false for
 * other messages.
 */
#include "host/render/particle_system.h"

#include "host/scene/template_assets.h"

namespace orv::host {

bool ParticleSystemRenderer::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  ReadRendererData(TemplateAssets::ParseData(arg, "ParticleSystemRenderer"));
  return true;
}

}  // namespace orv::host
