/*
 * Picks the interface's shaders and switches a graphic between its default and grey material.
 */
#include "engine/ui/widget_support.h"

#include "engine/resources/shader_manager.h"

namespace orv {

std::shared_ptr<host::Shader> LookupUIShader(const std::string& name) {
  return findShader ? findShader(name) : host::Shader::Find(name);
}

void ApplyGreyLook(host::Graphic& graphic, bool grey,
                   std::shared_ptr<host::Material>& grey_material) {
  graphic.SetMaterial(nullptr);
  if (!grey) return;
  if (!grey_material) {
    auto shader = LookupUIShader("UI/ImageGreyShader");
    // Without the shader the default material set above stays, and the next grey switch looks
    // again.
    if (!shader) return;
    grey_material = host::Material::Create(std::move(shader));
  }
  graphic.SetMaterial(grey_material);
}

}  // namespace orv
