#pragma once
// A material as data: its shader, named properties (floats, colours, vectors, matrices,
// textures), enabled keywords and a render queue (-1: the shader's own). Property names also
// answer by id (Shader::PropertyToID). Nothing is drawn.
//
// Ownership: shared; a material holds its shader and textures. Main thread only.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "host/math/color.h"
#include "host/math/matrix4x4.h"
#include "host/math/vector2.h"
#include "host/math/vector4.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/scene/object.h"

namespace orv::host {

class Material : public Object {
 public:
  static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader, std::string name = {});
  // A copy with its own property tables (the shader and textures are shared).
  static std::shared_ptr<Material> Copy(const Material& other);
  // The interface toolkit's shared material "Default UI Material": the live shader named
  // "UI/Default" when there is one (looked up again at each call), else one made for it.
  static const std::shared_ptr<Material>& defaultUIMaterial();

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }
  int renderQueue() const { return render_queue_; }
  void SetRenderQueue(int queue) { render_queue_ = queue; }

  void SetFloat(std::string_view name, float v) { floats_[Id(name)] = v; }
  void SetFloat(int id, float v) { floats_[id] = v; }
  float GetFloat(std::string_view name) const { return GetFloat(Id(name)); }
  float GetFloat(int id) const;
  // Integer properties share the float table, as the rendering platform stores them.
  void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
  void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  int GetInt(int id) const { return static_cast<int>(GetFloat(id)); }
  void SetColor(std::string_view name, const Color& c) { colors_[Id(name)] = c; }
  void SetColor(int id, const Color& c) { colors_[id] = c; }
  Color GetColor(std::string_view name) const { return GetColor(Id(name)); }
  Color GetColor(int id) const;
  void SetVector(std::string_view name, const Vector4& v) { vectors_[Id(name)] = v; }
  void SetVector(int id, const Vector4& v) { vectors_[id] = v; }
  Vector4 GetVector(std::string_view name) const { return GetVector(Id(name)); }
  Vector4 GetVector(int id) const;
  // A matrix never set reads as the identity.
  void SetMatrix(std::string_view name, const Matrix4x4& m) { matrices_[Id(name)] = m; }
  void SetMatrix(int id, const Matrix4x4& m) { matrices_[id] = m; }
  Matrix4x4 GetMatrix(std::string_view name) const { return GetMatrix(Id(name)); }
  Matrix4x4 GetMatrix(int id) const;
  // A slot holds a texture of any kind; GetTexture answers the 2D one, GetTextureOfKind any.
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
    textures_[Id(name)] = std::move(t);
  }
  void SetTexture(int id, std::shared_ptr<Texture> t) { textures_[id] = std::move(t); }
  std::shared_ptr<Texture2D> GetTexture(std::string_view name) const {
    return GetTexture(Id(name));
  }
  std::shared_ptr<Texture2D> GetTexture(int id) const {
    return std::dynamic_pointer_cast<Texture2D>(GetAnyTexture(id));
  }
  std::shared_ptr<Texture> GetAnyTexture(int id) const;
  template <typename T>
  std::shared_ptr<T> GetTextureOfKind(std::string_view name) const {
    return std::dynamic_pointer_cast<T>(GetAnyTexture(Id(name)));
  }
  // Per texture property: scale (1, 1 unless set) and offset (0, 0 unless set).
  void SetTextureScale(std::string_view name, const Vector2& s);
  Vector2 GetTextureScale(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vector2& o);
  Vector2 GetTextureOffset(std::string_view name) const;
  // Set here or declared by the shader.
  bool HasProperty(std::string_view name) const { return HasProperty(Id(name)); }
  bool HasProperty(int id) const;

  // Selects this material's pass for the immediate draws that follow (Graphics::DrawMeshNow, GL
  // primitives). Always true: shaders declare no passes here.
  bool SetPass(int pass);

  void EnableKeyword(const std::string& k) { keywords_.insert(k); }
  void DisableKeyword(const std::string& k) { keywords_.erase(k); }
  bool IsKeywordEnabled(const std::string& k) const { return keywords_.contains(k); }
  const std::set<std::string>& shaderKeywords() const { return keywords_; }

 private:
  explicit Material(std::string name) : Object(std::move(name)) {}
  static int Id(std::string_view name) { return Shader::PropertyToID(name); }
  std::shared_ptr<Shader> shader_;
  int render_queue_ = -1;
  std::map<int, float> floats_;
  std::map<int, Color> colors_;
  std::map<int, Vector4> vectors_;
  std::map<int, Matrix4x4> matrices_;
  std::map<int, std::shared_ptr<Texture>> textures_;
  std::map<int, Vector4> texture_st_;  // scale xy, offset zw
  std::set<std::string> keywords_;
};

}  // namespace orv::host
