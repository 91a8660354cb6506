#include "host/render/material.h"

namespace orv::host {

Material::Material(std::string shader_name)
    : Object(shader_name), shader_name_(std::move(shader_name)) {}

bool Material::HasProperty(std::string_view name) const { return floats_.contains(name); }

void Material::DeclareFloat(std::string name, float default_value) {
  floats_.emplace(std::move(name), default_value);
}

float Material::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
  auto it = floats_.find(name);
  if (it == floats_.end()) {
    floats_.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

}  // namespace orv::host
