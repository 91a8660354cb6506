// Lua view of the shader manager: the lookups and level-of-detail settings the scripts use. The
// shaders cross as the host's Shader class (bound before this).

#include "engine/resources/shader_manager.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

std::shared_ptr<ShaderManager> GetInstance() { return ShaderManager::SharedInstance(); }

}  // namespace

void BindShaderManager(host::lua::Binder& b) {
  b.Class<ShaderManager>("ShaderManager")
      .Static<&GetInstance>("GetInstance")
      .Method<&ShaderManager::FindShader>("FindShader")
      .Method<&ShaderManager::GetDefaultShader>("GetDefaultShader")
      .Method<&ShaderManager::GetTransparentVersion>("GetTransparentVersion")
      .Method<&ShaderManager::SetGlobalShaderLOD>("SetGlobalShaderLOD")
      .Method<&ShaderManager::SetSingleShaderLOD>("SetSingleShaderLOD");
}

}  // namespace orv
