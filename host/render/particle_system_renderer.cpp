/*
 * Applies template data to a particle renderer; a mode or mesh the data leaves out keeps its
 * present value.
 */
#include "host/render/particle_system_renderer.h"

#include "host/scene/template_assets.h"

namespace orv::host {

bool ParticleSystemRenderer::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = TemplateAssets::ParseData(arg, "ParticleSystemRenderer");
  ReadRendererData(data);
  if (auto it = data.find("renderMode"); it != data.end() && it->is_number_integer()) {
    const int m = it->get<int>();
    // Checked before the cast: 4 is stored, 5 or -1 leaves the mode alone.
    if (m >= 0 && m <= 4) render_mode_ = static_cast<ParticleSystemRenderMode>(m);
  }
  bool named = false;
  auto mesh = Mesh::NamedInTemplateData(arg, &named);
  // A named mesh the bundle lacks arrives as null and clears the old one.
  if (named) mesh_ = std::move(mesh);
  return true;
}

}  // namespace orv::host
