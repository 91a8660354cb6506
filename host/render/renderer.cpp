/*
 * Holds a renderer's materials, shadow and sorting settings, and lists the living renderers for
 * the visibility pass. Materials stay shared until materials() or material() is called, which
 * swaps each for a private copy and sets own_copies_; assigning shared materials clears the flag.
 * SetAnimatedFloat works on the private copies, so other renderers using the same material do not
 * change with it.
 */
#include "host/render/renderer.h"

#include <cstdint>
#include <vector>

#include "host/log/host_log.h"
#include "host/render/sorting_layer.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// In creation order and without ownership: constructors add, the destructor removes. Never
// deleted, so renderers destroyed at program exit can still take themselves off.
std::vector<Renderer*>& Living() {
  static auto* renderers = new std::vector<Renderer*>();
  return *renderers;
}

}  // namespace

Renderer::Renderer() { Living().push_back(this); }

Renderer::~Renderer() { std::erase(Living(), this); }

// A copy, so renderers made or destroyed during a walk do not disturb it. The pointers keep
// nothing alive, so lock one before running callbacks.
std::vector<Renderer*> Renderer::All() { return Living(); }

// A box of no size at the object's position, or at the origin without a transform.
Bounds Renderer::bounds() const {
  const auto t = transform();
  return Bounds(t ? t->position() : Vector3::zero(), Vector3::zero());
}

Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      own_copies_(other.own_copies_),
      shadow_casting_(other.shadow_casting_),
      receive_shadows_(other.receive_shadows_),
      light_probes_(other.light_probes_),
      reflection_probes_(other.reflection_probes_),
      sorting_layer_id_(other.sorting_layer_id_),
      sorting_order_(other.sorting_order_) {
  Living().push_back(this);
  // Private materials are copied again so that the two renderers do not change each other's;
  // shared ones stay shared.
  if (own_copies_) {
    for (auto& m : materials_)
      if (m) m = Material::Copy(*m);
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  materials_ = std::move(m);
  own_copies_ = false;
}

// Makes no copy, but returns the private material once materials() has made one.
std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) materials_.resize(1);
  materials_[0] = std::move(m);
  own_copies_ = false;
}

// The first call turns slots [A, null, A] into [A1, null, A2]: empty slots keep their place, and
// one material in two slots becomes two copies. Later calls return the same list.
const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  if (!own_copies_) {
    for (auto& m : materials_)
      if (m) m = Material::Copy(*m);
    own_copies_ = true;
  }
  return materials_;
}

std::shared_ptr<Material> Renderer::material() {
  const auto& m = materials();
  return m.empty() ? nullptr : m.front();
}

// The given materials are taken as this renderer's own, so materials() will not copy them again.
void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> m) {
  materials_ = std::move(m);
  own_copies_ = true;
}

// An unknown id is ignored without a message and the old layer stays.
void Renderer::SetSortingLayerID(int id) {
  if (SortingLayer::IsValid(id)) sorting_layer_id_ = id;
}

std::string Renderer::sortingLayerName() const { return SortingLayer::IDToName(sorting_layer_id_); }

void Renderer::SetSortingLayerName(const std::string& name) {
  const int id = SortingLayer::NameToID(name);
  if (id >= 0) sorting_layer_id_ = id;
}

bool Renderer::ConflictsWith(const Component& existing) const { return IsKind<Renderer>(existing); }

// Each key is optional, and one of the wrong type leaves its setting alone. A material entry that
// is not a string becomes a null slot, so those after it keep their index.
void Renderer::ReadRendererData(const nlohmann::json& j) {
  if (auto it = j.find("materials"); it != j.end() && it->is_array()) {
    std::vector<std::shared_ptr<Material>> list;
    for (const auto& name : *it)
      list.push_back(name.is_string()
                         ? TemplateAssets::Resolve<Material>(name.get<std::string>(), "material")
                         : nullptr);
    SetSharedMaterials(std::move(list));
  }
  if (auto it = j.find("castShadows"); it != j.end() && it->is_boolean())
    shadow_casting_ = it->get<bool>() ? ShadowCastingMode::On : ShadowCastingMode::Off;
  if (auto it = j.find("receiveShadows"); it != j.end() && it->is_boolean())
    receive_shadows_ = it->get<bool>();
  const auto refuse_layer = [this](const std::string& layer) {
    HostLog::LogError("Renderer on '" + name() + "': no sorting layer " + layer + "; kept " +
                      sortingLayerName());
  };
  if (auto it = j.find("sortingLayer"); it != j.end() && it->is_string()) {
    const auto layer = it->get<std::string>();
    if (SortingLayer::NameToID(layer) >= 0)
      SetSortingLayerName(layer);
    else
      refuse_layer("'" + layer + "'");
  }
  // Read after the layer name, so a valid id wins when both are given. The range is checked in 64
  // bits because 4294967296 would become 0 when cast to int.
  if (auto it = j.find("sortingLayerID"); it != j.end() && it->is_number_integer()) {
    const int64_t id = it->get<int64_t>();
    if (id >= INT32_MIN && id <= INT32_MAX && SortingLayer::IsValid(static_cast<int>(id)))
      SetSortingLayerID(static_cast<int>(id));
    else
      refuse_layer("id " + std::to_string(id));
  }
  if (auto it = j.find("sortingOrder"); it != j.end() && it->is_number_integer())
    sorting_order_ = it->get<int>();
}

// "material._Color.g" sets channel 1 of _Color, while "material._Cutoff" sets a float. An unknown
// ending such as ".z" stays part of the name. False means a missing prefix or an empty name; a
// renderer without materials still returns true.
bool Renderer::SetAnimatedFloat(std::string_view property, float value) {
  constexpr std::string_view kPrefix = "material.";
  if (property.substr(0, kPrefix.size()) != kPrefix) return false;
  std::string_view name = property.substr(kPrefix.size());
  int channel = -1;
  if (name.size() > 2 && name[name.size() - 2] == '.') {
    const char c = name.back();
    channel = c == 'r' ? 0 : c == 'g' ? 1 : c == 'b' ? 2 : c == 'a' ? 3 : -1;
    if (channel >= 0) name.remove_suffix(2);
  }
  if (name.empty()) return false;
  for (const auto& m : materials()) {
    if (!m) continue;
    if (channel < 0) {
      m->SetFloat(name, value);
      continue;
    }
    // The whole colour is read and written back so that the other three channels keep their
    // values.
    Color c = m->GetColor(name);
    (channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a) = value;
    m->SetColor(name, c);
  }
  return true;
}

}  // namespace orv::host
