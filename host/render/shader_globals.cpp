// The global shader values of Shader (see shader.h).
#include <map>

#include "host/render/draw_log.h"
#include "host/render/shader.h"
#include "host/render/texture_base.h"

namespace orv::host {
namespace {

struct Globals {
  std::map<int, float> floats;
  std::map<int, Vector4> vectors;
  std::map<int, Matrix4x4> matrices;
  std::map<int, std::shared_ptr<Texture>> textures;
};

// Allocated on first use and never freed, so the textures held here are not released during static
// destruction at exit.
Globals& G() {
  static auto* globals = new Globals();
  return *globals;
}

// Values are keyed by property id, while the log entry carries the name and not the value. Setting
// a name again overwrites its value but still records another SetGlobal.
template <typename Map, typename V>
void Set(Map& map, std::string_view name, V value) {
  map[Shader::PropertyToID(name)] = std::move(value);
  DrawOp op;
  op.kind = DrawOpKind::SetGlobal;
  op.name = std::string(name);
  DrawLog::Record(std::move(op));
}

template <typename Map>
typename Map::mapped_type Get(const Map& map, std::string_view name,
                              typename Map::mapped_type fallback) {
  // Looking up a name for the first time also assigns it an id, although no value is stored.
  auto it = map.find(Shader::PropertyToID(name));
  return it == map.end() ? fallback : it->second;
}

}  // namespace

void Shader::SetGlobalFloat(std::string_view name, float value) { Set(G().floats, name, value); }
float Shader::GetGlobalFloat(std::string_view name) { return Get(G().floats, name, 0.0f); }

void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
  Set(G().vectors, name, value);
}
Vector4 Shader::GetGlobalVector(std::string_view name) { return Get(G().vectors, name, {}); }

void Shader::SetGlobalColor(std::string_view name, const Color& c) {
  Set(G().vectors, name, Vector4(c.r, c.g, c.b, c.a));
}
// Reads the vector slot, so a vector set to (1, 0, 0, 0.5) comes back as full red with alpha 0.5.
Color Shader::GetGlobalColor(std::string_view name) {
  const Vector4 v = GetGlobalVector(name);
  return {v.x, v.y, v.z, v.w};
}

void Shader::SetGlobalMatrix(std::string_view name, const Matrix4x4& value) {
  Set(G().matrices, name, value);
}
Matrix4x4 Shader::GetGlobalMatrix(std::string_view name) {
  return Get(G().matrices, name, Matrix4x4::identity());
}

void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> value) {
  Set(G().textures, name, std::move(value));
}
std::shared_ptr<Texture> Shader::GetGlobalTexture(std::string_view name) {
  return Get(G().textures, name, nullptr);
}

// Releases the texture references too. Property ids live in the shader registry and stay valid,
// and nothing is recorded in the DrawLog.
void Shader::ResetGlobals() { G() = Globals(); }

}  // namespace orv::host
