#include "host/render/material.h"

namespace orv::host {

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader, std::string name) {
  std::shared_ptr<Material> m(new Material(std::move(name)));
  m->shader_ = std::move(shader);
  return m;
}

std::shared_ptr<Material> Material::Copy(const Material& other) {
  std::shared_ptr<Material> m(new Material(other.name()));
  m->shader_ = other.shader_;
  m->render_queue_ = other.render_queue_;
  m->floats_ = other.floats_;
  m->colors_ = other.colors_;
  m->vectors_ = other.vectors_;
  m->textures_ = other.textures_;
  m->keywords_ = other.keywords_;
  return m;
}

const std::shared_ptr<Material>& Material::defaultUIMaterial() {
  static auto* own_shader = new std::shared_ptr<Shader>();
  static auto* material = new std::shared_ptr<Material>();
  auto live = Shader::Find("UI/Default");
  if (!live) {
    if (!*own_shader || (*own_shader)->destroyed()) *own_shader = Shader::Create("UI/Default");
    live = *own_shader;
  }
  if (!*material || (*material)->destroyed()) *material = Create(live, "Default UI Material");
  if ((*material)->shader() != live) (*material)->SetShader(live);
  return *material;
}

float Material::GetFloat(int id) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

Color Material::GetColor(int id) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? Color() : it->second;
}

Vector4 Material::GetVector(int id) const {
  auto it = vectors_.find(id);
  return it == vectors_.end() ? Vector4() : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(int id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(int id) const {
  return floats_.contains(id) || colors_.contains(id) || vectors_.contains(id) ||
         textures_.contains(id);
}

}  // namespace orv::host
