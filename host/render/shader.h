#pragma once
// A shader as the host engine knows it: a name, whether the graphics device runs it, and a maximum
// level of detail. Nothing is compiled or drawn. Shaders come from bundles (host/assets) and are
// found by name among the live ones (Shader::Find); a global maximum LOD applies to all of them.
// Property names map to process-wide ids (PropertyToID), stable for the process.
//
// Ownership: shared; the bundle that made a shader hands it out and the callers keep it. Main
// thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/color.h"
#include "host/math/matrix4x4.h"
#include "host/math/vector4.h"

#include "host/scene/object.h"

namespace orv::host {

class Texture;

enum class ShaderPropertyType : int { Color = 0, Vector = 1, Float = 2, Range = 3, Texture = 4 };

// A property the shader declares, with its default (x for numbers, xyzw for colours and vectors).
struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  Vector4 value;
};

class Shader : public Object {
 public:
  // A new shader, findable by name while it lives.
  static std::shared_ptr<Shader> Create(std::string name, bool supported = true,
                                        int maximum_lod = -1);
  ~Shader() override;

  bool isSupported() const { return supported_; }
  void SetSupported(bool supported) { supported_ = supported; }
  // -1: no limit of its own.
  int maximumLOD() const { return maximum_lod_; }
  void SetMaximumLOD(int lod) { maximum_lod_ = lod; }

  // Declared properties: every material of this shader has them (at these defaults until set).
  // Declaring a name again replaces it.
  void DeclareProperty(ShaderProperty property);
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  // The declared property of that id; null when none.
  const ShaderProperty* FindProperty(int id) const;

  static int globalMaximumLOD();
  static void SetGlobalMaximumLOD(int lod);

  // Values every shader reads, by property name or id. Each set is recorded in the DrawLog.
  // Colours and vectors share one slot per name. A value never set reads as zero (identity for
  // a matrix, null for a texture).
  static void SetGlobalFloat(std::string_view name, float value);
  static float GetGlobalFloat(std::string_view name);
  static void SetGlobalVector(std::string_view name, const Vector4& value);
  static Vector4 GetGlobalVector(std::string_view name);
  static void SetGlobalColor(std::string_view name, const Color& value);
  static Color GetGlobalColor(std::string_view name);
  static void SetGlobalMatrix(std::string_view name, const Matrix4x4& value);
  static Matrix4x4 GetGlobalMatrix(std::string_view name);
  static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> value);
  static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name);
  // Every global value forgotten (Host::Reset).
  static void ResetGlobals();

  // The most recently created live shader of that name; null when none.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Ids from 1 upwards, one per distinct name.
  static int PropertyToID(std::string_view name);

  // The declared properties.
  int64_t GetRuntimeMemorySize() const override;

 protected:
  void OnObjectDestroyed() override;

 private:
  explicit Shader(std::string name) : Object(std::move(name)) {}
  void Forget();
  bool supported_ = true;
  int maximum_lod_ = -1;
  std::vector<ShaderProperty> properties_;
  std::vector<int> property_ids_;
};

}  // namespace orv::host
