#pragma once
// TemplateFactoryManager: the template factories by template key and the pool of idle model
// instances by key. Each frame's pass serves every factory's waiting models and destroys the
// factories that have had no user for the cache time; factories created while a pass runs wait
// in a side list and join the map at its end, so the map never changes under the walk.
//
// A component on its own persistent "TemplateFactoryManager" object, made by the first
// GetInstance; once it is destroyed GetInstance answers none. Owns the factories and, through
// the pool, the idle instances. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/effects/scenode_pool.h"
#include "engine/models/template_factory.h"
#include "host/scene/component.h"

namespace orv {

class TemplateFactoryManager : public host::Component {
 public:
  using FactoryMap = std::unordered_map<std::string, std::shared_ptr<TemplateFactory>>;

  TemplateFactoryManager() = default;
  static TemplateFactoryManager* GetInstance();
  // A fresh engine: destroys the manager and forgets it, so the next GetInstance makes a new one.
  // Listed in the InstanceRegistry when the manager is made.
  static void Reset();
  void Init();

  // None for an empty key; the key's factory, made when missing.
  std::shared_ptr<TemplateFactory> CreateTemplateFactory(const std::string& key);
  std::shared_ptr<TemplateFactory> GetTemplateFactory(const std::string& key) const;
  std::shared_ptr<host::SceneObject> GetTemplateScenode(const std::string& key) const;
  std::shared_ptr<host::SceneObject> ProduceFromFactory(const std::string& key) const;

  void AddInstaceToPool(const std::string& key, const std::shared_ptr<host::SceneObject>& obj);
  // Detached from its parent and active; none when the key has no idle instance.
  std::shared_ptr<host::SceneObject> GetInstaceFromPool(const std::string& key);
  static void ReleaseModelInstance(const std::shared_ptr<host::SceneObject>& obj);
  void ClearInstancePoolByKey(const std::string& key);
  void PoolUpdate();

  const FactoryMap& GetAllTemplateFactory() const { return mTemplateFactoryMap; }
  ScenodePool& GetModelInstancePool() { return *mModelInstacePool; }
  float GetFactoryMaxCacheTime() const;

  void SubCacheTimeAfterChangeScene();
  // One pass with a cache time of 0.
  void ImmediateReleaseAllUnUsedFactory();
  void PrintWarningInfo() const;

  // The frame's pass with the shared cache time, then the pool's shrink pass.
  void Update() override;
  void OnDestroy() override;
  // The pass itself.
  void UpdateFactory(float maxCacheTime);

 private:
  static inline bool isDestory = false;
  static inline std::shared_ptr<TemplateFactoryManager> _instance;

  FactoryMap mTemplateFactoryMap;
  std::vector<std::shared_ptr<TemplateFactory>> mTmpTemplateFactoryList;
  bool mIsUpdating = false;
  std::unique_ptr<ScenodePool> mModelInstacePool;
  std::vector<std::string> mDelKey;
};

}  // namespace orv
