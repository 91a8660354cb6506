// Lua view of the host's shaders: what the scripts read of the shaders the shader manager hands
// out (name comes from Object), and the global level of detail.

#include <string>

#include "host/lua/binder.h"
#include "host/render/shader.h"

namespace orv::host {
namespace {

std::shared_ptr<Shader> Find(const std::string& name) { return Shader::Find(name); }

}  // namespace

void BindShader(lua::Binder& b) {
  b.Class<Shader>("Shader")
      .Base<Object>()
      .Static<&Find>("Find")
      .Property<&Shader::isSupported>("isSupported")
      .Property<&Shader::maximumLOD, &Shader::SetMaximumLOD>("maximumLOD")
      .StaticProperty<&Shader::globalMaximumLOD, &Shader::SetGlobalMaximumLOD>("globalMaximumLOD");
}

}  // namespace orv::host
