#pragma once
// A data-only material: a shader name and named float properties. Nothing is drawn; the engine
// reads and writes the values (tweens animate them). Materials are objects (instance id, name,
// destroyed state) held by std::shared_ptr. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/scene/object.h"

namespace orv::host {

class Material : public Object {
 public:
  explicit Material(std::string shader_name = "Standard");

  const std::string& shaderName() const { return shader_name_; }

  // A property exists once it was declared or set.
  bool HasProperty(std::string_view name) const;
  // The shader's declared properties start at their defaults.
  void DeclareFloat(std::string name, float default_value);
  // 0 for a property the material does not have.
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);

 private:
  std::string shader_name_;
  std::map<std::string, float, std::less<>> floats_;
};

}  // namespace orv::host
