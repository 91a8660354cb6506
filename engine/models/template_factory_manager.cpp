/*
 * Hands out one factory per template key, ages the idle ones and keeps a pool of finished
 * instances for reuse. A pass of UpdateFactory serves the waiting models and collects expired
 * keys, then removes those factories, and finally moves factories created meanwhile from the side
 * list into the map. Lookups search both containers, so a factory made in the middle of a pass is
 * found at once. GetInstance creates the manager on first use and returns null after OnDestroy
 * until Reset is called.
 */
#include "engine/models/template_factory_manager.h"

#include <algorithm>

#include "engine/foundation/common_const.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_registry.h"

namespace orv {

TemplateFactoryManager* TemplateFactoryManager::GetInstance() {
  if (isDestory) return nullptr;
  if (!host::Alive(_instance)) {
    auto obj = host::SceneObject::Create("TemplateFactoryManager");
    host::Object::DontDestroyOnLoad(obj);
    _instance = obj->AddComponent<TemplateFactoryManager>();
    InstanceRegistry::Register(&Reset);
    // The pool pointer is null until Init runs, so this must come before a caller gets the
    // instance.
    _instance->Init();
  }
  return _instance.get();
}

void TemplateFactoryManager::Reset() {
  if (host::Alive(_instance)) host::Object::DestroyImmediate(_instance->gameObject());
  _instance.reset();
  // Cleared last, because destroying the component sets the flag through OnDestroy, and
  // GetInstance would then keep answering null.
  isDestory = false;
}

void TemplateFactoryManager::Init() {
  mTemplateFactoryMap.clear();
  mModelInstacePool = std::make_unique<ScenodePool>(&ReleaseModelInstance, 60);
  mDelKey.clear();
  mTmpTemplateFactoryList.clear();
  mIsUpdating = false;
}

void TemplateFactoryManager::OnDestroy() {
  // Set before the factories go, so code reached from their teardown gets null from GetInstance.
  isDestory = true;
  // The factory's destructor releases nothing itself, so each one needs this explicit call to give
  // back its template and cache references.
  for (auto& [key, factory] : mTemplateFactoryMap) factory->Destroy();
  mTemplateFactoryMap.clear();
  mTmpTemplateFactoryList.clear();
}

std::shared_ptr<TemplateFactory> TemplateFactoryManager::GetTemplateFactory(
    const std::string& key) const {
  auto it = mTemplateFactoryMap.find(key);
  if (it != mTemplateFactoryMap.end()) return it->second;
  for (const auto& factory : mTmpTemplateFactoryList) {
    if (factory->GetTemplateKey() == key) return factory;
  }
  return nullptr;
}

std::shared_ptr<TemplateFactory> TemplateFactoryManager::CreateTemplateFactory(
    const std::string& key) {
  if (key.empty()) return nullptr;
  if (auto existing = GetTemplateFactory(key)) return existing;
  auto factory = std::make_shared<TemplateFactory>(key);
  // Serving waiting models can run code that asks for a new factory. Inserting into the map then
  // could rehash it and invalidate the iterator of the running pass.
  if (mIsUpdating) {
    mTmpTemplateFactoryList.push_back(factory);
  } else {
    mTemplateFactoryMap.emplace(key, factory);
  }
  return factory;
}

std::shared_ptr<host::SceneObject> TemplateFactoryManager::GetTemplateScenode(
    const std::string& key) const {
  auto factory = GetTemplateFactory(key);
  return factory ? factory->GetTemplateScenode() : nullptr;
}

std::shared_ptr<host::SceneObject> TemplateFactoryManager::ProduceFromFactory(
    const std::string& key) const {
  auto factory = GetTemplateFactory(key);
  // Null means that the key has no factory; a factory without a template still yields a new empty
  // object.
  return factory ? factory->Produce() : nullptr;
}

void TemplateFactoryManager::AddInstaceToPool(const std::string& key,
                                              const std::shared_ptr<host::SceneObject>& obj) {
  if (key.empty() || !obj) return;
  if (mModelInstacePool->AddCache(key, obj)) {
    ModelHierarchyManager::Instance().AddToInstancePoolRoot(obj);
    return;
  }
  // An instance given back twice is idle in the pool already: destroying it would leave a dead
  // object to the next taker.
  auto info = mModelInstacePool->GetCacheInfo(key);
  if (info && info->ContainsObj(obj->GetInstanceID())) return;
  host::Object::Destroy(obj);
}

std::shared_ptr<host::SceneObject> TemplateFactoryManager::GetInstaceFromPool(
    const std::string& key) {
  auto obj = mModelInstacePool->TryHitCache(key, 0);
  if (!obj) return nullptr;
  // The empty pointer takes the instance out from under the pool root where AddInstaceToPool put
  // it.
  obj->transform()->SetParent(std::shared_ptr<host::Transform>());
  obj->SetActive(true);
  return obj;
}

void TemplateFactoryManager::ReleaseModelInstance(const std::shared_ptr<host::SceneObject>& obj) {
  if (obj) host::Object::Destroy(obj);
}

void TemplateFactoryManager::ClearInstancePoolByKey(const std::string& key) {
  mModelInstacePool->ClearCacheByKey(key);
}

void TemplateFactoryManager::PoolUpdate() { mModelInstacePool->Update(); }

float TemplateFactoryManager::GetFactoryMaxCacheTime() const {
  return CommonConst::TemplateFactoryCacheTime;
}

void TemplateFactoryManager::Update() {
  UpdateFactory(CommonConst::TemplateFactoryCacheTime);
  PoolUpdate();
}

void TemplateFactoryManager::UpdateFactory(float maxCacheTime) {
  if (!mTemplateFactoryMap.empty()) {
    mIsUpdating = true;
    mDelKey.clear();
    for (auto& [key, factory] : mTemplateFactoryMap) {
      factory->UpdateWaitingList();
      // Expiry is tested after serving, so a model that registers as a user in its callback keeps
      // the factory. With a cache time of 30 and the last user gone at 100, the first pass at 130
      // or later collects the key.
      if (factory->CheckNeedDestroy(maxCacheTime)) mDelKey.push_back(key);
    }
    mIsUpdating = false;
  }
  for (const auto& key : mDelKey) {
    auto it = mTemplateFactoryMap.find(key);
    if (it == mTemplateFactoryMap.end()) continue;
    // The local pointer keeps the factory alive after the erase. It is out of the map before its
    // teardown, so a lookup made meanwhile does not find a factory that is being destroyed.
    std::shared_ptr<TemplateFactory> factory = std::move(it->second);
    mTemplateFactoryMap.erase(it);
    ClearInstancePoolByKey(factory->GetTemplateKey());
    factory->Destroy();
  }
  mDelKey.clear();
  for (auto& factory : mTmpTemplateFactoryList) {
    const std::string& key = factory->GetTemplateKey();
    // An entry already in the map wins. The key reference stays valid during the move, since only
    // the pointer moves and not the factory that holds the string.
    if (!mTemplateFactoryMap.contains(key)) mTemplateFactoryMap.emplace(key, std::move(factory));
  }
  mTmpTemplateFactoryList.clear();
}

void TemplateFactoryManager::SubCacheTimeAfterChangeScene() {
  for (auto& [key, factory] : mTemplateFactoryMap) factory->SubCacheTimeAfterChangeScene();
  // The pass runs right away, so factories pushed over the limit by the cut go now instead of at
  // the next frame.
  UpdateFactory(CommonConst::TemplateFactoryCacheTime);
}

// With a limit of 0, having no users is enough, because the elapsed time is compared with
// greater-or-equal.
void TemplateFactoryManager::ImmediateReleaseAllUnUsedFactory() { UpdateFactory(0); }

void TemplateFactoryManager::PrintWarningInfo() const {
  bool warned = false;
  for (const auto& [key, factory] : mTemplateFactoryMap) {
    // The limit is inclusive: a factory with exactly that many users is reported.
    if (factory->GetRefCount() < CommonConst::TemplateFactoryWarningCount) continue;
    QLog::LogWarning(
        "TemplateFacotry reference count is too big, may be have object leak, check it!! "
        "refCount = {0}, templateKey = {1}",
        factory->GetRefCount(), key);
    warned = true;
  }
  if (warned) {
    const ModelRegistry* models = ModelRegistry::Current();
    QLog::LogWarning("Currently have {0} ModelData Instance in use.",
                     models ? models->GetModelDataCount() : 0);
  }
}

}  // namespace orv
