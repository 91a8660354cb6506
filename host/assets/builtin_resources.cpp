/*
 * Keeps two process-wide maps, shaders by their own name and textures by path, and answers lookups
 * from them. Both Find and Load go through one template that treats a destroyed entry like a
 * missing one. Entries stay until they are replaced or Clear empties both maps.
 */
#include "host/assets/builtin_resources.h"

#include <map>

#include "host/log/host_log.h"
#include "host/render/shader.h"
#include "host/render/texture_base.h"

namespace orv::host {
namespace {

struct Entries {
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
};

// Never deleted, so no shader or texture is released from here during static destruction at exit.
Entries& Builtin() {
  static Entries* entries = new Entries();
  return *entries;
}

// std::less<> lets find take the string_view without building a string first.
template <typename T>
std::shared_ptr<T> Lookup(const std::map<std::string, std::shared_ptr<T>, std::less<>>& from,
                          std::string_view name, const char* what) {
  auto it = from.find(name);
  if (it != from.end() && Alive(it->second)) return it->second;
  HostLog::LogWarning(std::string("no built-in ") + what + " \"" + std::string(name) + "\"");
  return nullptr;
}

}  // namespace

void BuiltinResources::AddShader(std::shared_ptr<Shader> shader) {
  if (!shader || shader->name().empty()) {
    HostLog::LogError("BuiltinResources.AddShader: no shader or no name");
    return;
  }
  // Copied before the move below, which empties shader and leaves no name to read.
  const std::string name = shader->name();
  Builtin().shaders[name] = std::move(shader);
}

void BuiltinResources::AddTexture(std::string path, std::shared_ptr<Texture> texture) {
  if (!texture || path.empty()) {
    HostLog::LogError("BuiltinResources.AddTexture: no texture or no path");
    return;
  }
  Builtin().textures[std::move(path)] = std::move(texture);
}

std::shared_ptr<Shader> BuiltinResources::FindShader(std::string_view name) {
  return Lookup(Builtin().shaders, name, "shader");
}

std::shared_ptr<Texture> BuiltinResources::LoadTexture(std::string_view path) {
  return Lookup(Builtin().textures, path, "texture");
}

// Names come out sorted, since the map is ordered.
std::vector<std::string> BuiltinResources::shaderNames() {
  std::vector<std::string> names;
  for (const auto& [name, shader] : Builtin().shaders) names.push_back(name);
  return names;
}

void BuiltinResources::Clear() { Builtin() = Entries(); }

}  // namespace orv::host
