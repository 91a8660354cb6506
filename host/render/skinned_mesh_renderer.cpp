#include "host/render/skinned_mesh_renderer.h"

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

using nlohmann::json;

bool ValidQuality(int q) { return q == 0 || q == 1 || q == 2 || q == 4; }

}  // namespace

void SkinnedMeshRenderer::SetQuality(SkinQuality q) {
  if (!ValidQuality(static_cast<int>(q))) {
    HostLog::LogWarning("SkinnedMeshRenderer.quality: " + std::to_string(static_cast<int>(q)) +
                        " is not 0, 1, 2 or 4; kept " + std::to_string(static_cast<int>(quality_)));
    return;
  }
  quality_ = q;
}

std::vector<std::shared_ptr<Transform>> SkinnedMeshRenderer::bones() const {
  std::vector<std::shared_ptr<Transform>> out;
  out.reserve(bones_.size());
  for (const auto& b : bones_) out.push_back(b.lock());
  return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<std::shared_ptr<Transform>>& bones) {
  bones_.assign(bones.begin(), bones.end());
}

bool SkinnedMeshRenderer::OnMessage(std::string_view method, const std::string& arg) {
  if (method == "OnTemplateBuilt") {
    if (bone_paths_.empty()) return true;
    bones_.clear();
    for (const auto& path : bone_paths_)
      bones_.push_back(TemplateAssets::FindBelowRoot(*this, path, "SkinnedMeshRenderer", "bone"));
    bone_paths_.clear();
    return true;
  }
  if (method != "OnDeserialize") return false;
  bool named = false;
  auto mesh = Mesh::NamedInTemplateData(arg, &named);
  if (named) mesh_ = std::move(mesh);
  const json j = TemplateAssets::ParseData(arg, "SkinnedMeshRenderer");
  ReadRendererData(j);
  if (auto it = j.find("bones"); it != j.end() && it->is_array()) {
    bone_paths_.clear();
    for (const auto& p : *it) bone_paths_.push_back(p.is_string() ? p.get<std::string>() : "?");
  }
  if (auto it = j.find("quality"); it != j.end() && it->is_number_integer())
    SetQuality(static_cast<SkinQuality>(it->get<int>()));
  if (auto it = j.find("updateWhenOffscreen"); it != j.end() && it->is_boolean())
    update_when_offscreen_ = it->get<bool>();
  if (auto it = j.find("localBounds"); it != j.end() && it->is_object())
    local_bounds_ = Bounds(TemplateAssets::ReadVector3(it->value("center", json())),
                           TemplateAssets::ReadVector3(it->value("size", json())));
  return true;
}

std::shared_ptr<Component> SkinnedMeshRenderer::Clone() const {
  return std::make_shared<SkinnedMeshRenderer>(*this);
}

void SkinnedMeshRenderer::RemapCopiedReferences(const TransformCopyMap& map) {
  for (auto& bone : bones_)
    if (auto b = bone.lock()) bone = map.Map(b);
}

}  // namespace orv::host
