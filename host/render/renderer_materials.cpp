/*
 * Holds a renderer's materials in one list, with a flag telling whether the slots are shared
 * assets or private copies; the switch to copies happens only when the own list is asked for.
 */
#include "host/render/renderer_materials.h"

#include "host/scene/template_assets.h"

namespace orv::host {

void RendererMaterials::SetSharedFirst(std::shared_ptr<Material> m) {
  if (materials_.empty()) materials_.resize(1);
  materials_[0] = std::move(m);
  // The flag covers the whole list, so the next Own copies every slot again, not just slot 0.
  own_copies_ = false;
}

const std::vector<std::shared_ptr<Material>>& RendererMaterials::Own() {
  if (!own_copies_) {
    for (auto& m : materials_)
      if (m) m = Material::Copy(*m);
    own_copies_ = true;
  }
  return materials_;
}

std::shared_ptr<Material> RendererMaterials::OwnFirst() {
  const auto& m = Own();
  return m.empty() ? nullptr : m.front();
}

RendererMaterials RendererMaterials::CloneForCopy() const {
  // This copy shares every material pointer; only own copies are duplicated below, and shared
  // assets stay shared.
  RendererMaterials c = *this;
  if (c.own_copies_) {
    for (auto& m : c.materials_)
      if (m) m = Material::Copy(*m);
  }
  return c;
}

void RendererMaterials::ReadTemplateData(const nlohmann::json& data) {
  auto it = data.find("materials");
  if (it == data.end() || !it->is_array()) return;
  std::vector<std::shared_ptr<Material>> list;
  for (const auto& name : *it)
    list.push_back(name.is_string()
                       ? TemplateAssets::Resolve<Material>(name.get<std::string>(), "material")
                       : nullptr);
  SetShared(std::move(list));
}

}  // namespace orv::host
