/*
 * Sorts the model system's objects under five root objects that survive scene loads. Live models
 * and temporary copies are only attached to their root, while pooled instances and templates go
 * through Park, which also deactivates them and moves them away. The listing methods walk the
 * direct children of a root and write one line for each to the debug log.
 */
#include "engine/models/model_hierarchy_manager.h"

#include "engine/log/q_log.h"
#include "host/anim/animation.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"

namespace orv {
namespace {

const host::Vector3 kParkedPosition(-10000.0f, -10000.0f, -10000.0f);

}  // namespace

// The transforms are read from the nodes, so the header must go on declaring the nodes before the
// transforms: members are initialised in declaration order, whatever the order written here.
ModelHierarchyManager::ModelHierarchyManager()
    : mInstanceRootNode(MakeRoot("ModelInstanceRoot")),
      mInstancePoolNode(MakeRoot("ModelInstancePool")),
      mBoneTemplatePoolNode(MakeRoot("BoneTemplatePool")),
      mObjectTemplatePoolNode(MakeRoot("ModelTemplatePool")),
      mTempScenodeRootNode(MakeRoot("TempScenodeRoot")),
      mInstanceRootTransform(mInstanceRootNode->transform()),
      mInstancePoolTransform(mInstancePoolNode->transform()),
      mBoneTemplatePoolTransform(mBoneTemplatePoolNode->transform()),
      mObjectTemplatePoolTransform(mObjectTemplatePoolNode->transform()),
      mTempScenodeRootTransform(mTempScenodeRootNode->transform()) {}

std::shared_ptr<host::SceneObject> ModelHierarchyManager::MakeRoot(const char* name) {
  auto obj = host::SceneObject::Create(name);
  host::Object::DontDestroyOnLoad(obj);
  return obj;
}

void ModelHierarchyManager::Park(const std::shared_ptr<host::SceneObject>& obj,
                                 const std::shared_ptr<host::Transform>& root) {
  if (!host::Alive(obj)) return;
  // Deactivated before it is moved, so the object is never active at the parked place.
  obj->SetActive(false);
  obj->transform()->SetParent(root);
  // Set after the parent, because the position is relative to the pool root.
  obj->transform()->SetLocalPosition(kParkedPosition);
}

// Changes the parent only. An object coming out of a pool is still inactive and at the parked
// position, so activating and placing it is left to the caller.
void ModelHierarchyManager::AddToInstanceRoot(const std::shared_ptr<host::SceneObject>& obj) {
  if (host::Alive(obj)) obj->transform()->SetParent(mInstanceRootTransform);
}

void ModelHierarchyManager::AddToInstancePoolRoot(const std::shared_ptr<host::SceneObject>& obj) {
  Park(obj, mInstancePoolTransform);
}

void ModelHierarchyManager::AddToBoneTemplateRoot(const std::shared_ptr<host::SceneObject>& obj) {
  Park(obj, mBoneTemplatePoolTransform);
}

void ModelHierarchyManager::AddToObjectTemplateRoot(const std::shared_ptr<host::SceneObject>& obj) {
  Park(obj, mObjectTemplatePoolTransform);
}

void ModelHierarchyManager::AddtoTempScenodeRoot(const std::shared_ptr<host::SceneObject>& obj) {
  if (host::Alive(obj)) obj->transform()->SetParent(mTempScenodeRootTransform);
}

void ModelHierarchyManager::GetModelRootNodeAllInfo() const {
  PrintChildren("---------------ModelRootNode All Info ----------------", mInstanceRootTransform);
}

void ModelHierarchyManager::GetModelTemplatePoolNodeAllInfo() const {
  PrintChildren("-----------ModelTemplatePoolNode All Info ------------",
                mObjectTemplatePoolTransform);
}

void ModelHierarchyManager::PrintChildren(const char* title,
                                          const std::shared_ptr<host::Transform>& root) {
  static constexpr const char* kRule = "------------------------------------------------------";
  QLog::LogDebug(kRule);
  QLog::LogDebug(title);
  QLog::LogDebug(kRule);
  QLog::LogDebug(
      "modelName    meshRenderExist    skinnedMeshRenderExist    matExist    animationExits");
  // The heading is already printed by now, so a destroyed root shows as an empty listing.
  if (!host::Alive(root)) return;
  for (const auto& child : root->children()) {
    if (host::Alive(child)) QLog::LogDebug(GetModelRootAllInfo(*child));
  }
}

std::string ModelHierarchyManager::GetModelRootAllInfo(const host::SceneObject& child) {
  auto mesh = child.GetComponent<host::MeshRenderer>();
  auto skinned = child.GetComponent<host::SkinnedMeshRenderer>();
  // Either renderer's shared material counts, and each is asked only when that renderer exists.
  const bool mat = (mesh && mesh->sharedMaterial()) || (skinned && skinned->sharedMaterial());
  const bool anim = child.GetComponent<host::Animation>() != nullptr;
  std::string line;
  std::string error;
  QLog::Format("{0, 20}  {1,8}    {2,8}  {3,8}   {4,8}",
               MakeLogArgs(child.name(), mesh != nullptr, skinned != nullptr, mat, anim), &line,
               &error);
  return line;
}

}  // namespace orv
