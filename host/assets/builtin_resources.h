#pragma once
// The shaders and textures shipped with the application itself, found by name: the platform's
// own lookup, apart from the shader bundle and every other bundle (a bundle's shader of the same
// name is not found here; Shader::Find, which sees every live shader, sees these too). The
// application fills it at start-up, tests in their set-up. Texture names are resource paths
// ("Textures/Noise").
//
// Ownership: the lookup keeps what it is given until Clear. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::host {

class Shader;
class Texture;

class BuiltinResources {
 public:
  // Adding a name again replaces its entry; null or unnamed entries are refused with an error.
  static void AddShader(std::shared_ptr<Shader> shader);
  static void AddTexture(std::string path, std::shared_ptr<Texture> texture);

  // Null (with a warning naming it) when the application ships no such entry.
  static std::shared_ptr<Shader> FindShader(std::string_view name);
  static std::shared_ptr<Texture> LoadTexture(std::string_view path);

  static std::vector<std::string> shaderNames();
  static void Clear();
};

}  // namespace orv::host
