#pragma once
// The five persistent parents of everything the model system makes: live models, pooled model
// instances, skeleton templates of the model cache, template objects of the template factories and
// temporary copies. Made, kept across scene loads, when the single instance is first used; never
// destroyed or emptied here. The parking operations deactivate an object and move it far away
// under its root, so that a parked template is never seen or updated.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/foundation/singleton.h"
#include "host/scene/scene_object.h"

namespace orv {

class ModelHierarchyManager : public Singleton<ModelHierarchyManager> {
 public:
  ModelHierarchyManager();
  ModelHierarchyManager(const ModelHierarchyManager&) = delete;
  ModelHierarchyManager& operator=(const ModelHierarchyManager&) = delete;

  // Each ignores a missing or destroyed object.
  void AddToInstanceRoot(const std::shared_ptr<host::SceneObject>& obj);
  void AddToInstancePoolRoot(const std::shared_ptr<host::SceneObject>& obj);
  void AddToBoneTemplateRoot(const std::shared_ptr<host::SceneObject>& obj);
  void AddToObjectTemplateRoot(const std::shared_ptr<host::SceneObject>& obj);
  void AddtoTempScenodeRoot(const std::shared_ptr<host::SceneObject>& obj);

  const std::shared_ptr<host::Transform>& GetModelInstanceRoot() const {
    return mInstanceRootTransform;
  }

  // Diagnostic listings of the direct children of the instance root and of the object template
  // pool, to the debug log.
  void GetModelRootNodeAllInfo() const;
  void GetModelTemplatePoolNodeAllInfo() const;
  // One listing line: name, mesh renderer, skinned renderer, a shared material on either, clip
  // animation.
  static std::string GetModelRootAllInfo(const host::SceneObject& child);

 private:
  static std::shared_ptr<host::SceneObject> MakeRoot(const char* name);
  static void Park(const std::shared_ptr<host::SceneObject>& obj,
                   const std::shared_ptr<host::Transform>& root);
  static void PrintChildren(const char* title, const std::shared_ptr<host::Transform>& root);

  std::shared_ptr<host::SceneObject> mInstanceRootNode;
  std::shared_ptr<host::SceneObject> mInstancePoolNode;
  std::shared_ptr<host::SceneObject> mBoneTemplatePoolNode;
  std::shared_ptr<host::SceneObject> mObjectTemplatePoolNode;
  std::shared_ptr<host::SceneObject> mTempScenodeRootNode;
  std::shared_ptr<host::Transform> mInstanceRootTransform;
  std::shared_ptr<host::Transform> mInstancePoolTransform;
  std::shared_ptr<host::Transform> mBoneTemplatePoolTransform;
  std::shared_ptr<host::Transform> mObjectTemplatePoolTransform;
  std::shared_ptr<host::Transform> mTempScenodeRootTransform;
};

}  // namespace orv
