/*
 * Rents parts from one class-wide pool and turns a part's mesh template into a fresh skinned
 * renderer on request. SetMeshAsset has to supply a holder before GetSkinnedMeshRenderer or
 * GetBoneNames has anything to give.
 */
#include "engine/models/part_element.h"

#include "engine/log/q_log.h"

namespace orv {

ObjectPool<PartElement>& PartElement::ElementPool() {
  static ObjectPool<PartElement> pool;
  // As a static initialiser, Initialize runs once, on the first call, before a caller receives the
  // pool.
  static const bool inited = pool.Initialize(5, 30);
  (void)inited;
  return pool;
}

std::shared_ptr<PartElement> PartElement::Create() { return ElementPool().RentObject(); }

void PartElement::Release() { ElementPool().GiveBackObject(ObjectPoolKey(*this)); }

void PartElement::Reset() {
  material.reset();
  meshHolder.reset();
}

void PartElement::SetMeshAsset(const std::shared_ptr<host::Object>& asset) {
  meshHolder = std::dynamic_pointer_cast<MeshHolder>(asset);
}

std::shared_ptr<host::SkinnedMeshRenderer> PartElement::GetSkinnedMeshRenderer() const {
  if (!meshHolder || !host::Alive(meshHolder->MeshContent)) {
    QLog::LogWarning("GetSkinnedMeshRenderer null");
    return nullptr;
  }
  auto copy = host::Object::Instantiate(meshHolder->MeshContent);
  auto renderer = copy->GetComponentInChildren<host::SkinnedMeshRenderer>(true);
  if (!renderer) {
    // The copy already exists, and without a renderer the caller could not reach it to destroy it.
    host::Object::Destroy(copy);
    return nullptr;
  }
  renderer->SetSharedMaterial(material);
  return renderer;
}

std::shared_ptr<host::SceneObject> PartElement::CopyOf(const host::SkinnedMeshRenderer& renderer) {
  auto transform = renderer.transform();
  auto root = transform ? transform->root() : nullptr;
  return root ? root->gameObject() : renderer.gameObject();
}

const std::vector<std::string>& PartElement::GetBoneNames() const {
  // Static, so the reference returned for a part without a holder stays valid after the call.
  static const std::vector<std::string> none;
  return meshHolder ? meshHolder->BoneContent : none;
}

}  // namespace orv
