/*
 * Keeps one template object for the models copied from it and decides when it can be handed out,
 * reassembled or thrown away. Loading code reports the main load and each late texture, and
 * TrySetFactoryReady turns those reports into READY. From then on UpdateWaitingList either tells
 * the queued models that loading is complete or, when the model at the front has left too early,
 * starts the load again for another one. The user ids and the last-use stamp feed
 * CheckNeedDestroy, and Destroy gives back the object and the cache references.
 */
#include "engine/models/template_factory.h"

#include <algorithm>
#include <utility>

#include "engine/foundation/common_const.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_registry.h"
#include "engine/models/object_spawn.h"
#include "host/loop/time.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"

namespace orv {

const char* FactoryStatusName(FactoryStatus status) {
  switch (status) {
    case FactoryStatus::EMPTY:
      return "EMPTY";
    case FactoryStatus::LOADING:
      return "LOADING";
    case FactoryStatus::READY:
      return "READY";
    case FactoryStatus::Created:
      return "Created";
  }
  return "Unknown";
}

TemplateFactory::TemplateFactory(std::string key)
    : mLastUseTime(host::Time::realtimeSinceStartup()), mTemplateKey(std::move(key)) {
  mCompleteSyncTextureName.reserve(3);
  mAllAsyncTextureName.reserve(3);
}

bool TemplateFactory::IsInvalidStatus() const {
  return IsReadyOrCreated() && !host::Alive(mScenode);
}

void TemplateFactory::AddRefCount(int id) {
  // The ids act as a set, so a model that registers twice is still released by a single
  // SubRefCount.
  if (std::find(mRefEntityIdList.begin(), mRefEntityIdList.end(), id) == mRefEntityIdList.end())
    mRefEntityIdList.push_back(id);
}

void TemplateFactory::SubRefCount(int id) {
  auto it = std::find(mRefEntityIdList.begin(), mRefEntityIdList.end(), id);
  // An unknown id leaves before the stamp below, so it cannot restart the idle clock of a factory
  // without users.
  if (it == mRefEntityIdList.end()) return;
  mRefEntityIdList.erase(it);
  if (mRefEntityIdList.empty()) mLastUseTime = host::Time::realtimeSinceStartup();
}

void TemplateFactory::DropTemplate() {
  if (mScenode) host::Object::Destroy(mScenode);
  mScenode.reset();
}

bool TemplateFactory::SetTemplateScenode(const std::shared_ptr<host::SceneObject>& obj) {
  if (GetRefCount() > 0 && host::Alive(mScenode)) {
    QLog::LogWarning("Try to set an already exit template to an another!! templateKey = {0}",
                     mTemplateKey);
    return false;
  }
  // Setting the same object again must skip the drop, which would destroy the very object stored
  // on the next line.
  if (mScenode != obj) DropTemplate();
  mScenode = obj;
  if (host::Alive(mScenode)) {
    mScenode->SetName(mTemplateKey);
    ModelHierarchyManager::Instance().AddToObjectTemplateRoot(mScenode);
  }
  return true;
}

std::shared_ptr<host::SceneObject> TemplateFactory::Produce() const {
  if (!host::Alive(mScenode)) {
    QLog::LogWarning(
        "Template game object is still null when try to produce game object from template!!!");
    return host::SceneObject::Create();
  }
  auto copy = host::Object::Instantiate(mScenode);
  copy->SetActive(true);
  return copy;
}

void TemplateFactory::ClearDependResKey() {
  if (auto* cache = ModelResourceManager::GetInstance()) {
    // A key recorded twice is given back twice; the clear afterwards keeps a second call from
    // releasing anything again.
    for (const auto& key : mDependResKeyList) cache->SubResRefCount(key);
  }
  mDependResKeyList.clear();
}

void TemplateFactory::AddThreadTextureCnt(const std::string& /*materialName*/,
                                          const std::string& textureName) {
  // Only the first insertion of a name raises the total: names a, b, a give 2.
  if (mAllAsyncTextureName.emplace(textureName, 0).second) ++mTotalThreadTextureCount;
}

void TemplateFactory::AddCompleteThreadTextureCount(const std::string& keyName) {
  // Keys a, a and an empty one give 2: the repeated a is dropped, while the empty key bypasses the
  // set.
  if (!keyName.empty() && !mCompleteSyncTextureName.emplace(keyName, 0).second) return;
  ++mCompleteThreadTextureCount;
}

bool TemplateFactory::TrySetFactoryReady() {
  if (!AllDependAssetAreReady()) return false;
  mStatus = FactoryStatus::READY;
  return true;
}

bool TemplateFactory::CheckNeedDestroy(float maxCacheTime) const {
  return mRefEntityIdList.empty() &&
         host::Time::realtimeSinceStartup() - mLastUseTime >= maxCacheTime;
}

void TemplateFactory::SubCacheTimeAfterChangeScene() {
  // Moving the stamp back makes the factory look idle for longer: with a cut of 30, a stamp of 100
  // becomes 70, so at time 110 it counts as 40 idle instead of 10.
  if (mRefEntityIdList.empty()) mLastUseTime -= CommonConst::FactorySubTimeAfterChangeScene;
}

bool TemplateFactory::UpdateWaitingList() {
  if (mWaitingEntityIdList.empty() || !IsReadyOrCreated()) return false;
  ModelRegistry* models = ModelRegistry::Current();
  auto alive = [models](int id) { return models && models->HasModelData(id); };
  if (IsReady() && !alive(mWaitingEntityIdList.front())) {
    // The template was loaded for a model that left before finishing it: the next live model
    // assembles it again.
    DropTemplate();
    auto next = std::find_if(mWaitingEntityIdList.begin() + 1, mWaitingEntityIdList.end(), alive);
    if (next != mWaitingEntityIdList.end()) {
      const int id = *next;
      // The ids before the survivor go and it becomes the front, which a later pass tests again:
      // with 4 and 7 gone, the list 4, 7, 9 becomes 9.
      mWaitingEntityIdList.erase(mWaitingEntityIdList.begin(), next);
      mStatus = FactoryStatus::LOADING;
      // The registry cannot be null here, because without one no id counts as alive and the search
      // finds nothing.
      models->CreateWithConfig(id);
      return false;
    }
    mStatus = FactoryStatus::EMPTY;
    mWaitingEntityIdList.clear();
    return true;
  }
  // By index: a callback may append, and the appended ids are served in this pass too.
  for (size_t i = 0; i < mWaitingEntityIdList.size(); ++i) {
    if (ObjectSpawn* spawn = models ? models->GetObjectSpawn(mWaitingEntityIdList[i]) : nullptr)
      spawn->CallLoadCompleteEvent();
  }
  mWaitingEntityIdList.clear();
  return true;
}

void TemplateFactory::Destroy() {
  if (mScenode) {
    if (host::Alive(mScenode)) {
      // The merged mesh is reachable only through the template's renderer, so it is looked up
      // before the object is dropped. The name suffix separates it from meshes that the template
      // does not own.
      if (auto skinned = mScenode->GetComponentInChildren<host::SkinnedMeshRenderer>(true)) {
        const auto& mesh = skinned->sharedMesh();
        if (mesh && StringUtil::CustomEndsWith(mesh->name(), NewMeshName))
          host::Object::Destroy(mesh);
      }
    }
    DropTemplate();
  }
  ClearDependResKey();
}

}  // namespace orv
