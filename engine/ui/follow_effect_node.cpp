/*
 * Moves one rect transform to another's local position plus an offset on each update. Setup takes
 * two messages: the first stores paths and offset from the template data, the second turns the
 * paths into weak references once the tree exists. In a copied tree the references are mapped to
 * the copy's own nodes.
 */
#include "engine/ui/follow_effect_node.h"

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv {
namespace {

// A missing node and a node without a rect transform end alike: an error line and an empty
// reference, on which Update does nothing.
std::weak_ptr<host::RectTransform> Resolve(const std::shared_ptr<host::Transform>& root,
                                           const std::string& path) {
  auto t = path.empty() ? root : root->Find(path);
  auto rect = std::dynamic_pointer_cast<host::RectTransform>(t);
  if (!rect)
    host::HostLog::LogError("FollowEffectNode: no rect transform '" + path +
                            "' below the template root");
  return rect;
}

}  // namespace

void FollowEffectNode::Update() {
  auto container = m_Container.lock();
  auto effect = m_Effnode.lock();
  if (!host::Alive(container) || !host::Alive(effect)) return;
  const host::Vector3 target = container->localPosition() + m_Eff_Offect;
  // Comparing first spares the transform a write on frames where nothing moved. A container at
  // (10, 20, 0) with offset (5, 0, 0) puts the effect at (15, 20, 0).
  if (effect->localPosition() != target) effect->SetLocalPosition(target);
}

bool FollowEffectNode::OnMessage(std::string_view method, const std::string& arg) {
  if (method == "OnTemplateBuilt") {
    auto root = transform() ? transform()->root() : nullptr;
    if (!root) return true;
    if (container_path_) m_Container = Resolve(root, *container_path_);
    if (effnode_path_) m_Effnode = Resolve(root, *effnode_path_);
    container_path_.reset();
    effnode_path_.reset();
    return true;
  }
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "FollowEffectNode");
  if (auto it = data.find("m_Container"); it != data.end() && it->is_string())
    container_path_ = it->get<std::string>();
  if (auto it = data.find("m_Effnode"); it != data.end() && it->is_string())
    effnode_path_ = it->get<std::string>();
  // An array of another length, or one holding a non-number, leaves the offset as it was.
  if (auto it = data.find("m_Eff_Offect"); it != data.end() && it->is_array() && it->size() == 3 &&
                                           (*it)[0].is_number() && (*it)[1].is_number() &&
                                           (*it)[2].is_number())
    m_Eff_Offect = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  return true;
}

void FollowEffectNode::RemapCopiedReferences(const host::TransformCopyMap& map) {
  auto remap = [&map](std::weak_ptr<host::RectTransform>& ref) {
    if (auto t = ref.lock()) ref = std::dynamic_pointer_cast<host::RectTransform>(map.Map(t));
  };
  remap(m_Container);
  remap(m_Effnode);
}

}  // namespace orv
