/*
 * Stores what was set on a material and falls back to the shader's declared values for floats,
 * colours and vectors. Each kind of property has its own table keyed by property id, so a float
 * and a colour under one id do not overwrite each other. Matrices and textures have no shader
 * fallback here. SetPass links a material to drawing by handing it to Graphics, which keeps it for
 * the immediate draws that follow.
 */
#include "host/render/material.h"

#include "host/render/graphics.h"

namespace orv::host {

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader, std::string name) {
  // The constructor is private, so std::make_shared cannot reach it and plain new is used.
  std::shared_ptr<Material> m(new Material(std::move(name)));
  m->shader_ = std::move(shader);
  return m;
}

// Copies member by member, so a field added to Material must be added here too or copies will lack
// it.
std::shared_ptr<Material> Material::Copy(const Material& other) {
  std::shared_ptr<Material> m(new Material(other.name()));
  m->shader_ = other.shader_;
  m->render_queue_ = other.render_queue_;
  m->floats_ = other.floats_;
  m->colors_ = other.colors_;
  m->vectors_ = other.vectors_;
  m->matrices_ = other.matrices_;
  m->textures_ = other.textures_;
  m->texture_st_ = other.texture_st_;
  m->keywords_ = other.keywords_;
  return m;
}

const std::shared_ptr<Material>& Material::defaultUIMaterial() {
  static auto* own_shader = new std::shared_ptr<Shader>();
  static auto* material = new std::shared_ptr<Material>();
  // The shader is settled before the material, since a new material is created with it. The
  // fallback shader and the material are each made again if they have been destroyed.
  auto live = Shader::Find("UI/Default");
  if (!live) {
    if (!*own_shader || (*own_shader)->destroyed()) *own_shader = Shader::Create("UI/Default");
    live = *own_shader;
  }
  if (!*material || (*material)->destroyed()) *material = Create(live, "Default UI Material");
  // Swapping only the shader keeps the same material object, so its holders and the properties set
  // on it carry over.
  if ((*material)->shader() != live) (*material)->SetShader(live);
  return *material;
}

namespace {

// A property the shader declares, as a default for a material that did not set it.
Vector4 Declared(const std::shared_ptr<Shader>& shader, int id) {
  const ShaderProperty* p = shader ? shader->FindProperty(id) : nullptr;
  return p ? p->value : Vector4();
}

}  // namespace

float Material::GetFloat(int id) const {
  // A stored value wins even when it is 0; the shader's declaration counts only when the id is
  // absent. A declared float is the x of its four-component value.
  auto it = floats_.find(id);
  return it == floats_.end() ? Declared(shader_, id).x : it->second;
}

Color Material::GetColor(int id) const {
  auto it = colors_.find(id);
  if (it != colors_.end()) return it->second;
  const Vector4 v = Declared(shader_, id);
  return Color(v.x, v.y, v.z, v.w);
}

Vector4 Material::GetVector(int id) const {
  auto it = vectors_.find(id);
  return it == vectors_.end() ? Declared(shader_, id) : it->second;
}

Matrix4x4 Material::GetMatrix(int id) const {
  auto it = matrices_.find(id);
  return it == matrices_.end() ? Matrix4x4::identity() : it->second;
}

std::shared_ptr<Texture> Material::GetAnyTexture(int id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTextureScale(std::string_view name, const Vector2& s) {
  // A first write starts from scale 1, 1 and offset 0, 0, so setting one half leaves the other
  // neutral. An offset of (0.5, 0.25) on a fresh property is stored as (1, 1, 0.5, 0.25).
  auto [it, fresh] = texture_st_.try_emplace(Id(name), Vector4(1, 1, 0, 0));
  it->second.x = s.x;
  it->second.y = s.y;
}

Vector2 Material::GetTextureScale(std::string_view name) const {
  auto it = texture_st_.find(Id(name));
  return it == texture_st_.end() ? Vector2(1, 1) : Vector2(it->second.x, it->second.y);
}

void Material::SetTextureOffset(std::string_view name, const Vector2& o) {
  auto [it, fresh] = texture_st_.try_emplace(Id(name), Vector4(1, 1, 0, 0));
  it->second.z = o.x;
  it->second.w = o.y;
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
  auto it = texture_st_.find(Id(name));
  return it == texture_st_.end() ? Vector2(0, 0) : Vector2(it->second.z, it->second.w);
}

// Tests for an entry, not its value: a texture slot set to null still counts. A scale or offset
// alone does not, as texture_st_ is not consulted.
bool Material::HasProperty(int id) const {
  return floats_.contains(id) || colors_.contains(id) || vectors_.contains(id) ||
         matrices_.contains(id) || textures_.contains(id) || (shader_ && shader_->FindProperty(id));
}

bool Material::SetPass(int pass) {
  // shared_from_this needs a shared_ptr to own the material already, which Create and Copy both
  // ensure.
  Graphics::SetPass(std::static_pointer_cast<Material>(shared_from_this()), pass);
  return true;
}

}  // namespace orv::host
