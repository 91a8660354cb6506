/*
 * Keeps a process-wide list of shaders and hands out integer ids for property names. Create adds a
 * shader to the list, Find searches it, and destroying the object takes it out. Declared
 * properties are stored and looked up by those same ids.
 */
#include "host/render/shader.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace orv::host {
namespace {

struct ShaderState {
  std::vector<std::weak_ptr<Shader>> live;  // creation order
  std::unordered_map<std::string, int> property_ids;
  int global_lod = -1;
};

ShaderState& State() {
  static ShaderState s;
  return s;
}

}  // namespace

std::shared_ptr<Shader> Shader::Create(std::string name, bool supported, int maximum_lod) {
  std::shared_ptr<Shader> s(new Shader(std::move(name)));
  s->supported_ = supported;
  s->maximum_lod_ = maximum_lod;
  auto& live = State().live;
  // Pruning here keeps the list from growing without end, since the destructor leaves its expired
  // entry behind.
  std::erase_if(live, [](const std::weak_ptr<Shader>& w) { return w.expired(); });
  live.push_back(s);
  return s;
}

Shader::~Shader() = default;

void Shader::OnObjectDestroyed() { Forget(); }

// A destroyed shader may still be held by a shared_ptr, so its entry would not expire by itself.
void Shader::Forget() {
  std::erase_if(State().live, [this](const std::weak_ptr<Shader>& w) {
    auto p = w.lock();
    return !p || p.get() == this;
  });
}

int Shader::globalMaximumLOD() { return State().global_lod; }
void Shader::SetGlobalMaximumLOD(int lod) { State().global_lod = lod; }

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  const auto& live = State().live;
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    auto p = it->lock();
    if (p && !p->destroyed() && p->name() == name) return p;
  }
  return nullptr;
}

int Shader::PropertyToID(std::string_view name) {
  auto& ids = State().property_ids;
  // The size is read before the insertion, so the first name gets 1 and the second 2; a known name
  // keeps its id.
  auto [it, added] = ids.try_emplace(std::string(name), static_cast<int>(ids.size()) + 1);
  return it->second;
}

void Shader::DeclareProperty(ShaderProperty property) {
  const int id = PropertyToID(property.name);
  for (size_t i = 0; i < property_ids_.size(); ++i) {
    if (property_ids_[i] == id) {
      properties_[i] = std::move(property);
      return;
    }
  }
  property_ids_.push_back(id);
  properties_.push_back(std::move(property));
}

// The pointer goes into properties_, so a later DeclareProperty that grows the vector invalidates
// it.
const ShaderProperty* Shader::FindProperty(int id) const {
  for (size_t i = 0; i < property_ids_.size(); ++i)
    if (property_ids_[i] == id) return &properties_[i];
  return nullptr;
}

int64_t Shader::GetRuntimeMemorySize() const {
  int64_t bytes = Object::GetRuntimeMemorySize();
  bytes += static_cast<int64_t>(properties_.capacity() * sizeof(ShaderProperty) +
                                property_ids_.capacity() * sizeof(int));
  return bytes;
}

}  // namespace orv::host
