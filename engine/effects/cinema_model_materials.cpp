/*
 * Finds a cinematic character's materials by looking up children by name, and gives an empty list
 * for a dead object or when no child found has a skinned renderer.
 */
#include "engine/effects/cinema_model_materials.h"

#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/transform.h"

namespace orv {

std::vector<std::shared_ptr<host::Material>> CollectCinemaModelMaterials(
    const std::shared_ptr<host::SceneObject>& obj) {
  std::vector<std::shared_ptr<host::Material>> out;
  if (!host::Alive(obj)) return out;
  auto add = [&](const std::shared_ptr<host::Transform>& child) {
    auto go = child ? child->gameObject() : nullptr;
    auto r = go ? go->GetComponent<host::SkinnedMeshRenderer>() : nullptr;
    if (r)
      for (const auto& m : r->sharedMaterials()) out.push_back(m);
  };
  // This child decides alone: even without a skinned renderer of its own, the parts below are not
  // tried.
  if (auto own = obj->transform()->Find(obj->name())) {
    add(own);
    return out;
  }
  for (const char* part : {"b", "s", "t"}) add(obj->transform()->Find(part));
  return out;
}

}  // namespace orv
