// What the scripts see of materials: the shader, the render queue and the named properties.
#include <string>

#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/material.h"

namespace orv::host {
namespace {

// These wrappers give the binder one plain function per script call. Material overloads its
// property accessors by name and by id, so the address of a member such as SetFloat would be
// ambiguous as a template argument; each wrapper picks the name form. Create also settles the
// default name argument, which a function pointer cannot carry.
std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader) {
  return Material::Create(std::move(shader));
}
std::shared_ptr<Shader> ShaderOf(const Material& m) { return m.shader(); }
void SetFloat(Material& m, const std::string& name, float v) { m.SetFloat(name, v); }
float GetFloat(const Material& m, const std::string& name) { return m.GetFloat(name); }
// Integers are stored as floats, so those beyond 24 bits can lose precision: 16777217 reads back
// as 16777216. GetInt drops any fraction, giving 2 for a float set to 2.7.
void SetInt(Material& m, const std::string& name, int v) { m.SetInt(name, v); }
int GetInt(const Material& m, const std::string& name) { return m.GetInt(name); }
void SetColor(Material& m, const std::string& name, Color c) { m.SetColor(name, c); }
Color GetColor(const Material& m, const std::string& name) { return m.GetColor(name); }
void SetTexture(Material& m, const std::string& name, std::shared_ptr<Texture2D> t) {
  m.SetTexture(name, std::move(t));
}
// Gives null when the slot is empty or holds a texture that is not a Texture2D.
std::shared_ptr<Texture2D> GetTexture(const Material& m, const std::string& name) {
  return m.GetTexture(name);
}
bool HasProperty(const Material& m, const std::string& name) { return m.HasProperty(name); }
void EnableKeyword(Material& m, const std::string& k) { m.EnableKeyword(k); }
void DisableKeyword(Material& m, const std::string& k) { m.DisableKeyword(k); }
bool IsKeywordEnabled(const Material& m, const std::string& k) { return m.IsKeywordEnabled(k); }

}  // namespace

// The strings are the names scripts use, so renaming one breaks the scripts that call it. Members
// without overloads are bound directly.
void BindMaterial(lua::Binder& b) {
  b.Class<Material>("Material")
      .Base<Object>()
      .Static<&Create>("Create")
      .Property<&ShaderOf, &Material::SetShader>("shader")
      .Property<&Material::renderQueue, &Material::SetRenderQueue>("renderQueue")
      .Method<&SetFloat>("SetFloat")
      .Method<&GetFloat>("GetFloat")
      .Method<&SetInt>("SetInt")
      .Method<&GetInt>("GetInt")
      .Method<&SetColor>("SetColor")
      .Method<&GetColor>("GetColor")
      .Method<&SetTexture>("SetTexture")
      .Method<&GetTexture>("GetTexture")
      .Method<&HasProperty>("HasProperty")
      .Method<&EnableKeyword>("EnableKeyword")
      .Method<&DisableKeyword>("DisableKeyword")
      .Method<&IsKeywordEnabled>("IsKeywordEnabled");
}

}  // namespace orv::host
