#pragma once
// FxManager: the single owner of every particle effect. A request by effect name (a relative path
// without extension) returns a live ParticleInstance at once: a reserved main-role copy, an idle
// copy of the scene-object pool, a clone of the template, or a placeholder (while the template
// loads, when the particle budget of the quality tier is spent, or while every effect is hidden).
// Taken-back effects go to the pools after an optional delay (game time); objects are destroyed
// one per frame through the destroy queue; unused templates expire after the tier's live time
// (real time). The loading side (the dependency list, the loader batch, the template routine,
// preloads and the shared textures) lives in fx_manager_loading.cpp.
//
// Four roots are made with the manager and kept across scene changes: "FxInstancePool" (idle
// copies), "SceneFxInstaceRoot" (live effects and placeholders), "FxTemplatePool" (inactive
// templates) and "PreInstanceMainRoleEffectRoot" (reserved main-role copies).
//
// A template load that ends without a template releases its waiters as final placeholders and
// drops the name's pending preload, so the next request loads again. The dependency closure
// expands each path once and cuts cycles.
//
// Ownership: the manager owns the objects (live ones through its instances) and its pools; the
// instance pool owns the instances. Main thread only; the template routine runs over frames.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/effects/fx_hide_strategy.h"
#include "engine/effects/fx_weight.h"
#include "engine/effects/particle_instance.h"
#include "engine/effects/scenode_pool.h"
#include "engine/foundation/i_pooled_obj_supporter.h"
#include "engine/foundation/insertion_ordered_map.h"
#include "engine/foundation/object_pool.h"
#include "engine/foundation/singleton.h"
#include "engine/resources/assets_dependencies.h"
#include "engine/resources/www_loader_batch.h"
#include "host/loop/routine.h"
#include "host/lua/ref.h"
#include "host/math/vector3.h"
#include "host/render/material.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"

namespace orv {

class SceneFx;

class FxManager : public Singleton<FxManager> {
 public:
  using ObjectPtr = std::shared_ptr<host::SceneObject>;
  using TransformPtr = std::shared_ptr<host::Transform>;
  using InstancePtr = std::shared_ptr<ParticleInstance>;
  using LuaFunction = host::lua::FunctionRef;
  using LoadFxBundleSuccess = std::function<void(ParticleInstance&)>;

  enum class EffectDecodeLevel : int { ignore = -1, begin = 0, end = 1 };

  struct TemplateEffectInfo {
    ObjectPtr go;
    EffectDecodeLevel decodedLevel = EffectDecodeLevel::end;
    int repeatTimes = 0;
    bool isMainRoleNeedInstance = false;
  };

  struct LoadingEffectInfo {
    int hashCode = 0;
    int psKey = 0;
    LoadFxBundleSuccess loadCallBack;
  };

  class Fx2Remove : public IPooledObjSupporter {
   public:
    InstancePtr Instance;
    float mRemoveTime = 0;
    void Reset() override {
      Instance.reset();
      mRemoveTime = 0;
    }
    void Dispose() { Reset(); }
  };

  FxManager();
  ~FxManager();
  FxManager(const FxManager&) = delete;
  FxManager& operator=(const FxManager&) = delete;

  // The manager, made on first use; none once it has been destroyed (Destroy).
  static FxManager* GetInstance();
  // Destroys the roots and everything under them; GetInstance answers none from then on.
  static void Destroy();
  // A fresh engine: forgets the manager, the destroyed state and the release switch. Listed in the
  // InstanceRegistry when the manager is made, destroyed or the switch is set.
  static void Reset();

  // ---- Loading (fx_manager_loading.cpp) ----
  void ReadEffectDependencyConfig();
  bool PreLoadMainRoleFxTemplate(const std::string& name, LuaFunction callBack, FxWeight weight);
  bool PreLoadCommonFxTemplate(const std::string& name, LuaFunction callBack, FxWeight weight);
  void CreateLoaderBatch(const std::string& name, WWWLoaderBatch::BatchComplete callBack,
                         bool isMainRoleNeedInstance, int repeatTimes);
  // Appends the dependency closure of a bundle path, deeper ones first; each path is expanded
  // once per closure and a path met on its own expansion path is a cycle, cut with one warning.
  void GetAllDepenList(const std::string& path, std::vector<std::string>& list);
  static void GetAllDepenList(AssetsDependencies& deps, const std::string& path,
                              std::vector<std::string>& list);
  // The dependency list file's bytes, decoded; none with the reason when unreadable.
  static std::optional<AssetsDependencies> ParseEffectDependency(const std::vector<uint8_t>& bytes,
                                                                 std::string& error);
  void AddWWWLoaderQueueToBatch(const std::string& mainAssetPath,
                                const std::vector<std::string>& dependList,
                                WWWLoaderBatch::BatchComplete callBack, const std::string& name,
                                bool isMainRoleNeedInstance, int repeatTimes);
  void DelegateAddTemplete(const std::shared_ptr<WWWLoaderBatch>& batch);
  bool RefreshMaterial(const std::shared_ptr<host::Material>& mat, const std::string& mainTexName,
                       const std::string& maskTexName,
                       const std::map<std::string, std::shared_ptr<WWWLoader>>& texLoaders);
  bool AddTemplate(const ObjectPtr& obj, EffectDecodeLevel level, int repeatTimes,
                   bool isMainRoleNeedInstance);
  void TryCallPreLoadCompleteCallBack(const std::string& name, bool isMainRoleNeedInstance);
  std::shared_ptr<host::Texture2D> TryGetCacheTexture(const std::string& name) const;
  void AddTextureToCache(const std::string& name, const std::shared_ptr<host::Texture2D>& tex);
  void ReleaseAllCacheEffectTexture() { mEffectShareTexture.clear(); }

  // ---- Live effects ----
  InstancePtr CreateParticleInstance(const std::string& name, const host::Vector3& position,
                                     FxWeight createrWeight, LuaFunction callBack, bool forceCreate,
                                     int repeatTimes, FxHideStrategy strategy, bool fixScale);
  void AddFxToRemoveList(const InstancePtr& instance, float timeOut);
  void AddFxToRemoveList(ParticleInstance* instance, float timeOut);
  void DestroyParticleInstance(const InstancePtr& instance);
  // Takes the held object away from the instance (uncast) into the main-role slot, the pool or
  // the destroy queue, unregistering it first.
  void ReturnInstanceObject(ParticleInstance& instance);
  void OnUpdate(float deltaTime);
  void ClearMainRoleScenodesPool();
  // The scene-placed effects the pass updates, in registration order; a handle is listed once.
  void AddSceneFx(const std::shared_ptr<SceneFx>& fx);
  void RemoveSceneFx(const std::shared_ptr<SceneFx>& fx);
  const std::vector<std::shared_ptr<SceneFx>>& GetSceneFxList() const { return mSceneFxList; }
  TransformPtr GetFxInstanceRoot() const { return mSceneFxRootTransform; }
  bool IsSystemLeisure() const;
  int GetTotalEffectCount() const { return static_cast<int>(mAllParticleInstance.size()); }
  int GetTotalNonFakeEffectCount() const { return mTotalNonFakeEffectCount; }
  int GetTotalActiveParticleSystemCount() const;
  const std::unordered_map<int, InstancePtr>& GetAllParticleInstance() const {
    return mAllParticleInstance;
  }
  void ClearAllCache(bool clearHighWeightResource);
  void SetR() {}

  // Used by ParticleInstance when it swaps its placeholder.
  ObjectPtr GetScenodeFromPool(const std::string& name, int repeatTimes);
  ObjectPtr CloneFromTemplate(const std::string& name, bool& preparing);
  void AddFakeScenodeToPool(const ObjectPtr& obj);
  void AddActiveParticleCount(const std::string& name, ParticleInstance* instance);
  void SubActiveParticleCount(const std::string& name, bool isPlaceholder,
                              ParticleInstance* instance);
  void LoadBundleSuccess(ParticleInstance& instance) { instance.LoadResourceComplete(instance); }

  // Used by the template routine.
  void TryLoadSuccessCallBack(const std::string& name);
  void AddScenodeToPool(const std::string& key, const ObjectPtr& obj, const host::Vector3& angles);
  bool AddMainRoleScenodeToPool(const std::string& key, const ObjectPtr& obj,
                                const host::Vector3& angles);
  void PushScenodeToDestroy(const ObjectPtr& obj);
  ObjectPtr PopScenodeToDestroy();
  void ReleaseFxScenode(const ObjectPtr& obj) { PushScenodeToDestroy(obj); }
  void ChangeTemplateEffectRepeatTimes(const std::string& name, int repeatTimes);
  void TryClearOutDataTemplate();

  // Inspection (tests, benchmarks, the demo).
  const std::map<std::string, TemplateEffectInfo>& TemplateMap() const { return mFxTemplateMap; }
  bool HasWaitingList(const std::string& name) const { return LoadSuccessDic.contains(name); }
  bool HasPendingPreload(const std::string& name) const {
    return mPreLoadCallBackMap.contains(name);
  }
  std::optional<FxWeight> GetFxWeight(const std::string& name) const;
  int DestroyQueueCount() const { return static_cast<int>(mObjectToDestroy.size()); }
  int PendingRemovalCount() const { return static_cast<int>(mFx2RemoveList.size()); }
  ScenodePool& FxObjectPool() { return mFxObjectPool; }
  const std::map<std::string, ObjectPtr>& MainRoleScenodes() const {
    return mMainRoleEffectScenodes;
  }
  float LastUseTime(const std::string& name) const;
  AssetsDependencies& DependInfo() { return FxdependInfo; }
  int NonFakeCount(const std::string& name) const;

  std::string FakeScenodeName = "_tempFxObj";
  std::string HighLevelEffectPostFixName = "_gj";
  std::string MidLevelEffectPostFixName = "_zj";
  static inline bool mIsOnlyChangeSceneRelease = false;
  static inline const std::vector<std::string> mFxNameSplitSign{"__"};
  static inline bool isDestory = false;

 private:
  ObjectPtr TakeMainRoleScenode(const std::string& name, int repeatTimes);
  ObjectPtr RentFakeScenode(const host::Vector3& position);
  void DestroyQueued();
  host::Routine YieldletDelegateAddTemplete(std::weak_ptr<FxManager> self,
                                            std::shared_ptr<WWWLoaderBatch> batch);
  // The routine ended without a template: the waiters become final placeholders and the pending
  // preload is dropped (its callback released uncalled).
  void FailTemplateLoad(const std::string& name);
  bool PreLoadFxTemplate(const std::string& name, LuaFunction callBack, FxWeight weight,
                         bool isMainRoleNeedInstance);
  void MarkUsed(const std::string& name);
  static bool RepeatTimesFit(const ObjectPtr& obj, int repeatTimes);

  std::vector<std::shared_ptr<SceneFx>> mSceneFxList;
  ScenodePool mFxObjectPool;
  std::map<std::string, ObjectPtr> mMainRoleEffectScenodes;
  InsertionOrderedMap<int, ObjectPtr> mObjectToDestroy;
  std::unordered_map<int, InstancePtr> mAllParticleInstance;
  ObjectPool<ParticleInstance> mParticleInstancePool;
  ObjectPool<Fx2Remove> mFx2RomvePool;
  std::vector<std::shared_ptr<Fx2Remove>> mFx2RemoveList;
  std::map<std::string, std::vector<LoadingEffectInfo>> LoadSuccessDic;
  std::map<std::string, LuaFunction> mPreLoadCallBackMap;
  std::map<std::string, FxWeight> mFxWeightMap;
  std::map<std::string, std::shared_ptr<host::Texture2D>> mEffectShareTexture;
  std::map<std::string, TemplateEffectInfo> mFxTemplateMap;
  AssetsDependencies FxdependInfo;
  std::unordered_map<std::string, int> mNonFakeEffectDic;
  int mTotalNonFakeEffectCount = 0;
  std::map<std::string, float> mLastUseTimeStamp;
  std::map<std::string, bool> mIsLastUseTimeCache;
  float mLastClearTime = 0;
  ObjectPtr mFxPoolRoot, mSceneFxRoot, mFxTemplateRoot, mMainRoleEffectRoot;
  TransformPtr mFxPoolTransform;
  TransformPtr mSceneFxRootTransform;
  TransformPtr mFxTemplateTransform;
  TransformPtr mMainRoleEffecTransform;
};

}  // namespace orv
