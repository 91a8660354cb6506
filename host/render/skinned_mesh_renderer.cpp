#include "host/render/skinned_mesh_renderer.h"

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

using nlohmann::json;

Vector3 Vec3(const json& j, const char* key) {
  auto it = j.find(key);
  Vector3 v;
  if (it == j.end() || !it->is_array()) return v;
  for (size_t i = 0; i < 3 && i < it->size(); ++i)
    if ((*it)[i].is_number()) v[static_cast<int>(i)] = (*it)[i].get<float>();
  return v;
}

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
    auto root = transform() ? transform()->root() : nullptr;
    bones_.clear();
    for (const auto& path : bone_paths_) {
      std::shared_ptr<Transform> bone = path.empty() ? root : root->Find(path);
      if (!bone)
        HostLog::LogError("SkinnedMeshRenderer on '" + name() + "': no bone '" + path +
                          "' below the template root");
      bones_.push_back(bone);
    }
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
    local_bounds_ = Bounds(Vec3(*it, "center"), Vec3(*it, "size"));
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
