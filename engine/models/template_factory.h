#pragma once
// TemplateFactory: the one template object of a template key, assembled once from bundles by the
// spawn of the first model that asks for it; every further model of the key is a copy of it.
// Holds the state of the assembly, the ids of the models that use the template, the ids waiting
// for it, the model-cache entries it holds a reference on, and the count of textures that arrive
// after the main load.
//
// Ownership: the factory owns its template object and one reference on each cache entry in its
// list; the template factory manager owns the factories. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/models/factory_status.h"
#include "engine/models/model_resource_manager.h"
#include "host/scene/scene_object.h"

namespace orv {

class TemplateFactory {
 public:
  // The suffix the multi-part spawn gives the meshes it merges; a template holding such a mesh
  // owns it.
  static inline const std::string NewMeshName = "_newMesh";

  explicit TemplateFactory(std::string key);
  ~TemplateFactory() = default;
  TemplateFactory(const TemplateFactory&) = delete;
  TemplateFactory& operator=(const TemplateFactory&) = delete;

  FactoryStatus GetFactoryStatus() const { return mStatus; }
  void SetFactoryStatus(FactoryStatus status) { mStatus = status; }
  bool IsEmpty() const { return mStatus == FactoryStatus::EMPTY; }
  bool IsLoading() const { return mStatus == FactoryStatus::LOADING; }
  bool IsReady() const { return mStatus == FactoryStatus::READY; }
  bool IsCreated() const { return mStatus == FactoryStatus::Created; }
  bool IsReadyOrCreated() const { return IsReady() || IsCreated(); }
  // Ready or created without a template object.
  bool IsInvalidStatus() const;

  void AddRefCount(int id);
  // Removing the last id stamps the last use.
  void SubRefCount(int id);
  int GetRefCount() const { return static_cast<int>(mRefEntityIdList.size()); }
  void AddRequestEntityID(int id) { mWaitingEntityIdList.push_back(id); }
  const std::vector<int>& GetWaitingEntityIdList() const { return mWaitingEntityIdList; }

  // Refused (warning, false) while the factory has users and a template; otherwise replaces and
  // destroys the old template and parks the new one, named after the key.
  bool SetTemplateScenode(const std::shared_ptr<host::SceneObject>& obj);
  const std::shared_ptr<host::SceneObject>& GetTemplateScenode() const { return mScenode; }
  const std::string& GetTemplateKey() const { return mTemplateKey; }
  float GetLastUseTime() const { return mLastUseTime; }
  // An active copy of the template; without one a new empty object, with a warning.
  std::shared_ptr<host::SceneObject> Produce() const;

  void AddDependResKey(const ModelResourceManager::ResKey& key) {
    mDependResKeyList.push_back(key);
  }
  // Gives back one reference per recorded key.
  void ClearDependResKey();
  const std::vector<ModelResourceManager::ResKey>& GetDependResKeyList() const {
    return mDependResKeyList;
  }

  void SetFinishedLoadAsset(bool finished) { mFinishedLoadAsset = finished; }
  // Each texture name counts once.
  void AddThreadTextureCnt(const std::string& materialName, const std::string& textureName);
  // Each non-empty key counts once; every empty key counts.
  void AddCompleteThreadTextureCount(const std::string& keyName);
  bool AsyncTextureComplete() const {
    return mCompleteThreadTextureCount >= mTotalThreadTextureCount;
  }
  bool AllDependAssetAreReady() const { return mFinishedLoadAsset && AsyncTextureComplete(); }
  // READY (true) when every asset is there; otherwise false, unchanged.
  bool TrySetFactoryReady();
  int GetTotalThreadTextureCount() const { return mTotalThreadTextureCount; }
  int GetCompleteThreadTextureCount() const { return mCompleteThreadTextureCount; }

  bool CheckNeedDestroy(float maxCacheTime) const;
  void SubCacheTimeAfterChangeScene();
  // Serves the waiting models; true when the list was settled.
  bool UpdateWaitingList();
  bool Update() { return UpdateWaitingList(); }
  void Destroy();

 private:
  void DropTemplate();

  std::shared_ptr<host::SceneObject> mScenode;
  std::vector<int> mRefEntityIdList;
  std::vector<int> mWaitingEntityIdList;
  std::vector<ModelResourceManager::ResKey> mDependResKeyList;
  FactoryStatus mStatus = FactoryStatus::EMPTY;
  float mLastUseTime;
  std::string mTemplateKey;
  bool mFinishedLoadAsset = false;
  int mTotalThreadTextureCount = 0;
  int mCompleteThreadTextureCount = 0;
  std::unordered_map<std::string, int> mCompleteSyncTextureName;
  std::unordered_map<std::string, int> mAllAsyncTextureName;
};

}  // namespace orv
