/*
 * Hands out particle instances for named effects and takes them back. CreateParticleInstance casts
 * an instance onto an object from the main-role store, the pool or a template clone, or onto an
 * empty placeholder while the template loads or effects are held back. ReturnInstanceObject undoes
 * this: it counts the effect off and sends the object to the store, the pool or the destroy queue.
 * OnUpdate drives the scene effects, the timed removals, the destroy queue and the ageing of
 * templates. The counts of active effects decide whether new ones get a real object.
 */
#include "engine/effects/fx_manager.h"

#include <algorithm>
#include <utility>

#include "engine/effects/effect_check_test.h"
#include "engine/effects/effect_n_way_motion.h"
#include "engine/effects/scene_fx.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/platform/stat_helper.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/time.h"

namespace orv {
namespace {

constexpr int kFxPoolMax = 80;

// Last-use stamps and the clean-up interval are on this real-time clock. The removal list uses
// host::Time::time(), so values of the two must not be compared.
float Now() { return host::Time::realtimeSinceStartup(); }

FxManager::ObjectPtr MakeRoot(const char* name) {
  auto root = host::SceneObject::Create(name);
  host::Object::DontDestroyOnLoad(root);
  return root;
}

void ParentKeepLocal(const FxManager::ObjectPtr& obj, const FxManager::TransformPtr& parent) {
  obj->transform()->SetParent(parent, false);
}

}  // namespace

FxManager::FxManager()
    : mFxObjectPool([this](const ObjectPtr& obj) { ReleaseFxScenode(obj); }, kFxPoolMax) {
  mParticleInstancePool.Initialize(15, 100);
  mFx2RomvePool.Initialize(2, 15);
  mFxPoolRoot = MakeRoot("FxInstancePool");
  mSceneFxRoot = MakeRoot("SceneFxInstaceRoot");
  mFxTemplateRoot = MakeRoot("FxTemplatePool");
  // Whatever is parented below this root is inactive in the hierarchy, whatever its own active
  // flag says.
  mFxTemplateRoot->SetActive(false);
  mMainRoleEffectRoot = MakeRoot("PreInstanceMainRoleEffectRoot");
  mFxPoolTransform = mFxPoolRoot->transform();
  mSceneFxRootTransform = mSceneFxRoot->transform();
  mFxTemplateTransform = mFxTemplateRoot->transform();
  mMainRoleEffecTransform = mMainRoleEffectRoot->transform();
  mLastClearTime = Now();
  InstanceRegistry::Register(&Reset);
}

FxManager::~FxManager() = default;

FxManager* FxManager::GetInstance() {
  // Null from Destroy until Reset, so callers have to check the result.
  if (isDestory) return nullptr;
  return Singleton<FxManager>::GetInstance();
}

void FxManager::Destroy() {
  // Only the four roots go here, with everything below them. The manager object stays until Reset
  // calls DestroyInstance, which also opens GetInstance again.
  if (auto* self = Singleton<FxManager>::GetInstance(0)) {
    for (const auto& root :
         {self->mFxPoolRoot, self->mSceneFxRoot, self->mFxTemplateRoot, self->mMainRoleEffectRoot})
      host::Object::Destroy(root);
  }
  isDestory = true;
  InstanceRegistry::Register(&Reset);
}

void FxManager::Reset() {
  DestroyInstance();
  isDestory = false;
  mIsOnlyChangeSceneRelease = false;
}

// ---- Choosing objects -------------------------------------------------------------------------

void FxManager::MarkUsed(const std::string& name) {
  // The stamp gives the age and the flag says the name was used since the last clean-up.
  // TryClearOutDataTemplate needs both: a name whose flag is still set is not aged out.
  mLastUseTimeStamp[name] = Now();
  mIsLastUseTimeCache[name] = true;
}

bool FxManager::RepeatTimesFit(const ObjectPtr& obj, int repeatTimes) {
  // A count of 0 means the caller accepts any object. Any other count needs a motion component
  // with exactly that number, so an object without one does not fit.
  if (repeatTimes == 0) return true;
  auto motion = EffectNWayMotion::FindFirst(obj);
  return motion && motion->DirectionWay == repeatTimes;
}

FxManager::ObjectPtr FxManager::CloneFromTemplate(const std::string& name, bool& preparing) {
  if (name.empty()) return nullptr;
  auto it = mFxTemplateMap.find(name);
  if (it == mFxTemplateMap.end() || !host::Alive(it->second.go)) return nullptr;
  // The template exists but is still at its first level. The flag lets CreateParticleInstance tell
  // this from a missing template, and so wait without starting another load.
  if (it->second.decodedLevel == EffectDecodeLevel::begin) {
    preparing = true;
    return nullptr;
  }
  auto copy = host::Object::Instantiate(it->second.go, mSceneFxRootTransform, false);
  if (!copy) return nullptr;
  // CreateParticleInstance counts the effect up under the object's name and ReturnInstanceObject
  // counts it down under the instance's PSName, so the copy must carry the effect's name.
  copy->SetName(name);
  MarkUsed(name);
  return copy;
}

bool FxManager::AddMainRoleScenodeToPool(const std::string& key, const ObjectPtr& obj,
                                         const host::Vector3& angles) {
  if (key.empty() || !host::Alive(obj) || obj->name().find("_temp") != std::string::npos)
    return false;
  auto it = mMainRoleEffectScenodes.find(key);
  // One living object is kept for each key. Adding that same object again is fine, while a
  // different one is refused and the caller has to find another place for it.
  if (it != mMainRoleEffectScenodes.end() && host::Alive(it->second) &&
      it->second->GetInstanceID() != obj->GetInstanceID())
    return false;
  mMainRoleEffectScenodes[key] = obj;
  ParentKeepLocal(obj, mMainRoleEffecTransform);
  obj->transform()->SetLocalScale(host::Vector3::one());
  obj->transform()->SetLocalEulerAngles(angles);
  return true;
}

FxManager::ObjectPtr FxManager::TakeMainRoleScenode(const std::string& name, int repeatTimes) {
  auto it = mMainRoleEffectScenodes.find(name);
  if (it == mMainRoleEffectScenodes.end() || !host::Alive(it->second)) return nullptr;
  ObjectPtr obj = std::move(it->second);
  // The key stays with a null object on purpose: ReturnInstanceObject looks for the key to know
  // that this effect belongs in the main-role store.
  it->second = nullptr;
  if (RepeatTimesFit(obj, repeatTimes)) return obj;
  // An object with the wrong repeat count is dropped, not put back, and the caller goes on to the
  // pool.
  PushScenodeToDestroy(obj);
  return nullptr;
}

FxManager::ObjectPtr FxManager::GetScenodeFromPool(const std::string& name, int repeatTimes) {
  auto obj = mFxObjectPool.TryHitCache(name, repeatTimes);
  if (obj) MarkUsed(name);
  return obj;
}

void FxManager::AddScenodeToPool(const std::string& key, const ObjectPtr& obj,
                                 const host::Vector3& angles) {
  if (key.empty() || !obj) return;
  // Moved and reset before it is offered, so a pooled object has unit scale and its original
  // angles whatever its last parent did to it. An object the pool refuses is queued for
  // destruction.
  ParentKeepLocal(obj, mFxPoolTransform);
  obj->transform()->SetLocalScale(host::Vector3::one());
  obj->transform()->SetLocalEulerAngles(angles);
  if (!mFxObjectPool.AddCache(key, obj)) PushScenodeToDestroy(obj);
}

void FxManager::AddFakeScenodeToPool(const ObjectPtr& obj) {
  if (!obj || obj->name() != FakeScenodeName) return;
  AddScenodeToPool(FakeScenodeName, obj, host::Vector3::zero());
}

void FxManager::ChangeTemplateEffectRepeatTimes(const std::string& name, int repeatTimes) {
  auto it = mFxTemplateMap.find(name);
  if (it == mFxTemplateMap.end() || it->second.repeatTimes == repeatTimes) return;
  // Set on the template itself, so clones made after this fan out the new number of ways. Existing
  // copies keep theirs.
  if (auto motion = EffectNWayMotion::FindFirst(it->second.go)) motion->DirectionWay = repeatTimes;
}

FxManager::ObjectPtr FxManager::RentFakeScenode(const host::Vector3& position) {
  // A placeholder from the pool is not moved to the position here; CreateParticleInstance sets the
  // position on the instance after the cast.
  if (auto obj = mFxObjectPool.TryHitCache(FakeScenodeName, 0)) {
    ParentKeepLocal(obj, mSceneFxRootTransform);
    return obj;
  }
  auto obj = host::SceneObject::Create(FakeScenodeName);
  obj->SetActive(false);
  obj->transform()->SetParent(mSceneFxRootTransform, false);
  obj->transform()->SetPosition(position);
  return obj;
}

// ---- Creating and taking back -----------------------------------------------------------------

FxManager::InstancePtr FxManager::CreateParticleInstance(const std::string& name,
                                                         const host::Vector3& position,
                                                         FxWeight createrWeight,
                                                         LuaFunction callBack, bool forceCreate,
                                                         int repeatTimes, FxHideStrategy strategy,
                                                         bool fixScale) {
  if (name.empty()) return nullptr;
  InstancePtr instance = mParticleInstancePool.RentObject();
  if (!instance) return nullptr;
  // Has to come before an object is chosen, because the clone made below copies the count from the
  // template.
  if (repeatTimes >= 1) ChangeTemplateEffectRepeatTimes(name, repeatTimes);
  instance->SetHideAdvanceEffect(strategy);
  instance->RegisterLuaSucCB(std::move(callBack));

  ObjectPtr obj;
  bool preparing = false;
  // Hiding all effects overrides everything, UI and forced ones included. Otherwise only an effect
  // that is neither UI nor forced is held back, when the particle load is over the limit. Such an
  // instance gets a placeholder and no load is started for it.
  if (StatHelper::Instance().GetHideAllEffect() ||
      (createrWeight != FxWeight::UI && !forceCreate && !IsSystemLeisure())) {
    obj = RentFakeScenode(position);
    instance->SetIsUsingFakeObject(true);
  } else {
    // The order matters: the reserved main-role object first, then a pooled one, and a new clone
    // only when neither fits.
    obj = TakeMainRoleScenode(name, repeatTimes);
    if (!obj) obj = GetScenodeFromPool(name, repeatTimes);
    if (!obj) obj = CloneFromTemplate(name, preparing);
  }
  // The first request fixes the weight of a name; later requests with another weight do not change
  // it.
  if (!mFxWeightMap.contains(name)) mFxWeightMap[name] = createrWeight;
  if (createrWeight == FxWeight::UI) {
    instance->SetIsUIEffect(true);
    instance->SetIsUIEffectFitScale(fixScale);
    // On return a UI object goes to the destroy queue instead of the pool, unless the main-role
    // store takes it.
    instance->SetObjectCanBeCache(false);
  }
  // The hash finds the instance again in its pool, and the key tells whether it is still the same
  // use of it. Both are noted now because the load may finish after the instance has been given
  // back and rented again.
  const int psKey = instance->PSKey();
  const int hash = instance->GetHashCode();
  if (!obj) {
    auto fake = RentFakeScenode(position);
    instance->SetIsUsingFakeObject(true);
    // The instance is usable at once with the placeholder. It is neither marked complete nor
    // registered as active until the load ends, which is why SubActiveParticleCount accepts an
    // unregistered placeholder silently.
    instance->Cast(fake, true);
    auto waiting = LoadSuccessDic.find(name);
    LoadingEffectInfo entry{hash, psKey, [this](ParticleInstance& i) { LoadBundleSuccess(i); }};
    // Only the first waiter for a name may start a load; later ones join its list. With three
    // requests in a row there is one load and three entries.
    if (waiting == LoadSuccessDic.end()) {
      LoadSuccessDic[name].push_back(std::move(entry));
      if (!preparing)
        CreateLoaderBatch(
            name, [this](const auto& batch) { DelegateAddTemplete(batch); }, false, repeatTimes);
    } else {
      waiting->second.push_back(std::move(entry));
    }
  } else {
    ParentKeepLocal(obj, mSceneFxRootTransform);
    instance->Cast(obj, true);
    // Held-back placeholders come this way too. They are complete at once and registered under the
    // placeholder name, so they do not count as real effects.
    instance->SetIsCreateComplete(true);
    AddActiveParticleCount(obj->name(), instance.get());
  }
  if (instance->IsInstanceObjValid()) {
    instance->SetPos(position);
    // ReturnInstanceObject counts and pools by this name, so it must be set before the instance
    // can be taken back.
    instance->SetPSName(name);
  }
  return instance;
}

void FxManager::AddFxToRemoveList(const InstancePtr& instance, float timeOut) {
  if (!instance) return;
  // Emission is stopped now even when the removal is delayed, so the timeout is the time the
  // effect has to die away.
  instance->Stop();
  if (timeOut <= 0.001f) {
    DestroyParticleInstance(instance);
    return;
  }
  const float at = host::Time::time() + timeOut;
  // An instance has one record at most, and a new call replaces its time: asked at 10 with 2 s it
  // is due at 12, and asked again at 11 with 3 s it is due at 14.
  for (const auto& record : mFx2RemoveList) {
    if (record->Instance == instance) {
      record->mRemoveTime = at;
      return;
    }
  }
  auto record = mFx2RomvePool.RentObject();
  if (!record) return;
  record->Instance = instance;
  record->mRemoveTime = at;
  mFx2RemoveList.push_back(std::move(record));
}

void FxManager::AddFxToRemoveList(ParticleInstance* instance, float timeOut) {
  if (!instance) return;
  // The list keeps shared ownership, so the owning pointer is fetched from the pool by hash; an
  // unknown hash gives null and the call above does nothing.
  AddFxToRemoveList(mParticleInstancePool.GetObjByKey(instance->GetHashCode()), timeOut);
}

void FxManager::ReturnInstanceObject(ParticleInstance& instance) {
  const ObjectPtr& held = instance.InstanceObject();
  if (!held) return;
  // Decided before UnCast takes the object away, because both the count and the pool key depend on
  // it.
  const bool placeholder = held->name() == FakeScenodeName;
  SubActiveParticleCount(instance.PSName(), placeholder, &instance);
  ObjectPtr obj = instance.UnCast();
  if (!host::Alive(obj)) return;
  const std::string& name = instance.PSName();
  // A refusal by the store, for instance because another living object has the place, falls
  // through to the ordinary ways below.
  if (mMainRoleEffectScenodes.contains(name) &&
      AddMainRoleScenodeToPool(name, obj, instance.OriginAngle()))
    return;
  if (!instance.ObjectCanBeCache()) {
    PushScenodeToDestroy(obj);
    return;
  }
  ParentKeepLocal(obj, mFxPoolTransform);
  obj->transform()->SetLocalScale(host::Vector3::one());
  obj->transform()->SetLocalEulerAngles(instance.OriginAngle());
  // Placeholders share one pool key, so one that served a certain effect can serve any other next.
  const std::string& key = placeholder ? FakeScenodeName : name;
  if (!placeholder) mIsLastUseTimeCache[name] = true;
  if (!mFxObjectPool.AddCache(key, obj)) PushScenodeToDestroy(obj);
}

void FxManager::DestroyParticleInstance(const InstancePtr& instance) {
  if (!instance) return;
  // The object goes first, while the instance still holds the name and angles it is returned with.
  ReturnInstanceObject(*instance);
  mParticleInstancePool.GiveBackObject(instance->GetHashCode());
}

// ---- Registers --------------------------------------------------------------------------------

void FxManager::AddActiveParticleCount(const std::string& name, ParticleInstance* instance) {
  if (!instance) {
    QLog::LogWarning("Warning: AddActiveParticleCount failed, instatnce={0}, psName={1}", "null",
                     name);
    return;
  }
  const int hash = instance->GetHashCode();
  // A second registration is ignored, so one instance cannot raise the counts twice.
  if (auto it = mAllParticleInstance.find(hash); it != mAllParticleInstance.end()) {
    QLog::LogWarning(
        "Warning: AddActiveParticleCount failed, instance already in dictionary. "
        "createPsName={0}, existPsName={1}, instanceEqual={2}",
        name, it->second->PSName(), it->second.get() == instance);
    return;
  }
  auto shared = mParticleInstancePool.GetObjByKey(hash);
  if (!shared) return;
  mAllParticleInstance.emplace(hash, std::move(shared));
  // Placeholders stay in the instance map but out of both counts, matching the early return in
  // SubActiveParticleCount.
  if (name == FakeScenodeName) return;
  ++mTotalNonFakeEffectCount;
  const int count = ++mNonFakeEffectDic[name];
  mFxObjectPool.CalShrinkSpeed(name, count);
}

void FxManager::SubActiveParticleCount(const std::string& name, bool isPlaceholder,
                                       ParticleInstance* instance) {
  if (!instance) {
    QLog::LogWarning("Warning: SubActiveParticleCount failed, instatnce={0}, psName={1}", "null",
                     name);
    return;
  }
  // The erase doubles as the test for registration: the counts go down only for an instance that
  // was really in the map, so a second return changes nothing.
  if (mAllParticleInstance.erase(instance->GetHashCode()) == 0) {
    if (!isPlaceholder)
      QLog::LogWarning(
          "Warning: SubActiveParticleCount failed, instance already not in dictionary. "
          "psName={0}",
          name);
    return;
  }
  if (isPlaceholder) return;
  if (--mTotalNonFakeEffectCount < 0) {
    QLog::LogWarning(
        "Warning: Active particleCount small than zero, something wrong!!!! psName = {0}", name);
    mTotalNonFakeEffectCount = 0;
  }
  if (auto it = mNonFakeEffectDic.find(name); it != mNonFakeEffectDic.end()) {
    --it->second;
    mFxObjectPool.CalShrinkSpeed(name, std::max(it->second, 0));
  }
}

bool FxManager::IsSystemLeisure() const {
  // The limit itself still counts as idle: with a limit of 30, a total of 30 lets a new effect
  // through and 31 does not.
  return GetTotalActiveParticleSystemCount() <= HardWareQuality::GetParticleBalanceCount();
}

int FxManager::GetTotalActiveParticleSystemCount() const {
  int total = 0;
  for (const auto& [hash, instance] : mAllParticleInstance) {
    const ObjectPtr& obj = instance->InstanceObject();
    // Sums particle systems, not effects, and only for objects visible in the hierarchy: effects
    // with 5 and 8 systems plus a hidden one with 10 give 13.
    if (host::Alive(obj) && obj->activeInHierarchy()) total += instance->ActiveParticleSystemCnt();
  }
  return total;
}

std::optional<FxWeight> FxManager::GetFxWeight(const std::string& name) const {
  auto it = mFxWeightMap.find(name);
  if (it == mFxWeightMap.end()) return std::nullopt;
  return it->second;
}

float FxManager::LastUseTime(const std::string& name) const {
  auto it = mLastUseTimeStamp.find(name);
  // 0 means never used; -1 is stored when the template has been cleared for age.
  return it == mLastUseTimeStamp.end() ? 0 : it->second;
}

int FxManager::NonFakeCount(const std::string& name) const {
  auto it = mNonFakeEffectDic.find(name);
  return it == mNonFakeEffectDic.end() ? 0 : it->second;
}

// ---- The waiting lists ------------------------------------------------------------------------

void FxManager::TryLoadSuccessCallBack(const std::string& name) {
  auto it = LoadSuccessDic.find(name);
  if (it == LoadSuccessDic.end()) return;
  // Callbacks may ask for the same name again: serve the entries present now.
  std::vector<LoadingEffectInfo> waiting = std::move(it->second);
  LoadSuccessDic.erase(it);
  for (const auto& entry : waiting) {
    auto instance = mParticleInstancePool.GetObjByKey(entry.hashCode);
    // Skips an instance that was given back, or rented again under another key, while the load
    // ran. Without this an old request would put its effect on someone else's instance.
    if (!instance || instance->CurrentPSKey() != entry.psKey || !entry.loadCallBack) continue;
    entry.loadCallBack(*instance);
  }
}

void FxManager::FailTemplateLoad(const std::string& name) {
  QLog::LogError("Effect template load failed, the waiting effects stay empty: {0}", name);
  if (auto it = LoadSuccessDic.find(name); it != LoadSuccessDic.end()) {
    std::vector<LoadingEffectInfo> waiting = std::move(it->second);
    LoadSuccessDic.erase(it);
    for (const auto& entry : waiting) {
      auto instance = mParticleInstancePool.GetObjByKey(entry.hashCode);
      if (!instance || instance->CurrentPSKey() != entry.psKey) continue;
      // The instance keeps its placeholder but counts as finished. Registering it under the
      // placeholder name lets it be returned like any other without touching the real counts.
      instance->SetIsCreateComplete(true);
      AddActiveParticleCount(FakeScenodeName, instance.get());
    }
  }
  if (auto it = mPreLoadCallBackMap.find(name); it != mPreLoadCallBackMap.end()) {
    it->second.Release();
    mPreLoadCallBackMap.erase(it);
  }
}

// ---- The destroy queue ------------------------------------------------------------------------

void FxManager::PushScenodeToDestroy(const ObjectPtr& obj) {
  if (!obj) return;
  const int hash = obj->GetInstanceID();
  // Keyed by instance ID, so an ID waits only once: the entry already queued is destroyed now and
  // the new one takes its slot.
  if (ObjectPtr* queued = mObjectToDestroy.Find(hash)) {
    host::Object::Destroy(*queued);
    *queued = obj;
    return;
  }
  mObjectToDestroy.Insert(hash, obj);
}

FxManager::ObjectPtr FxManager::PopScenodeToDestroy() {
  if (mObjectToDestroy.empty()) return nullptr;
  auto first = mObjectToDestroy.begin();
  ObjectPtr obj = std::move(first->second);
  mObjectToDestroy.Erase(first->first);
  return obj;
}

void FxManager::DestroyQueued() {
  for (auto& [hash, obj] : mObjectToDestroy) host::Object::Destroy(obj);
  mObjectToDestroy.Clear();
}

// ---- The frame --------------------------------------------------------------------------------

void FxManager::AddSceneFx(const std::shared_ptr<SceneFx>& fx) {
  // A handle listed twice would be updated twice a frame, so a repeated add does nothing.
  if (fx && std::find(mSceneFxList.begin(), mSceneFxList.end(), fx) == mSceneFxList.end())
    mSceneFxList.push_back(fx);
}

void FxManager::RemoveSceneFx(const std::shared_ptr<SceneFx>& fx) {
  if (auto it = std::find(mSceneFxList.begin(), mSceneFxList.end(), fx); it != mSceneFxList.end())
    mSceneFxList.erase(it);
}

void FxManager::OnUpdate(float /*deltaTime*/) {
  // By index with the count read again each step: an update may end its own handle (or another)
  // and take it off the list; the handle that moved into its place is then updated next.
  for (size_t i = 0; i < mSceneFxList.size();) {
    auto fx = mSceneFxList[i];
    fx->Update();
    // With A, B, C listed and A removing itself, slot 0 now holds B, so the index stays at 0 and B
    // is not skipped. The shared copy in fx keeps A alive until its Update has returned.
    if (i < mSceneFxList.size() && mSceneFxList[i] == fx) ++i;
  }
  const float now = host::Time::time();
  bool any_due = false;
  for (size_t i = mFx2RemoveList.size(); i-- > 0;) {
    auto& record = mFx2RemoveList[i];
    if (!record || record->mRemoveTime > now) continue;
    // Moving the record out leaves a null in the list, and the nulls are erased together after the
    // loop, so the indexes stay valid meanwhile.
    std::shared_ptr<Fx2Remove> due = std::move(record);
    any_due = true;
    DestroyParticleInstance(due->Instance);
    mFx2RomvePool.GiveBackObject(ObjectPoolKey(*due));
  }
  if (any_due) std::erase_if(mFx2RemoveList, [](const auto& record) { return record == nullptr; });
  // One object a frame at most, which spreads the cost of destroying a long queue.
  if (ObjectPtr obj = PopScenodeToDestroy()) host::Object::DestroyImmediate(obj);
  if (EffectCheckTest::mIsUpdate) EffectCheckTest::Instance().OnUpdate();
  mFxObjectPool.Update();
  if (!mIsOnlyChangeSceneRelease) TryClearOutDataTemplate();
}

void FxManager::TryClearOutDataTemplate() {
  const float now = Now();
  const HardWareQualityInfo& tier = HardWareQuality::GetQualityInfo();
  if (now - mLastClearTime <= tier.mFxUpdateFrequency) return;
  mLastClearTime = now;
  std::vector<std::string> collected;
  for (auto& [name, used] : mIsLastUseTimeCache) {
    // While the pool still has this name its flag is left alone, and a set flag protects the
    // template in the second loop. Once the pool has let go, the age starts from this pass.
    if (mFxObjectPool.IsContainCacheInfo(name)) continue;
    if (used) mLastUseTimeStamp[name] = now;
    collected.push_back(name);
  }
  for (const auto& name : collected) mIsLastUseTimeCache[name] = false;
  collected.clear();
  for (const auto& [name, t] : mLastUseTimeStamp) {
    auto weight = mFxWeightMap.find(name);
    if (weight == mFxWeightMap.end() || weight->second == FxWeight::DontDestroyOnLoad) continue;
    if (auto used = mIsLastUseTimeCache.find(name);
        used != mIsLastUseTimeCache.end() && used->second)
      continue;
    // A stamp of -1 marks a template already cleared, until the name is used again. With a live
    // time of 60 s, a stamp of 100 lets the template go on the first pass at 160 or later.
    if (t <= 0 || now - t < tier.mFxTemplateLiveTime) continue;
    auto tmpl = mFxTemplateMap.find(name);
    if (tmpl == mFxTemplateMap.end() || !host::Alive(tmpl->second.go)) continue;
    ObjectPtr go = std::move(tmpl->second.go);
    mFxTemplateMap.erase(tmpl);
    host::Object::Destroy(go);
    CommonProxy::UnloadUnusedAssets(1);
    collected.push_back(name);
  }
  for (const auto& name : collected) mLastUseTimeStamp[name] = -1;
  host::AssetBundle::UnloadUnusedAssets();
}

void FxManager::ClearMainRoleScenodesPool() {
  for (auto& [name, obj] : mMainRoleEffectScenodes) {
    if (host::Alive(obj)) host::Object::Destroy(obj);
  }
  // The keys go as well, so objects still in use are no longer sent to this store when they come
  // back.
  mMainRoleEffectScenodes.clear();
}

void FxManager::ClearAllCache(bool clearHighWeightResource) {
  if (clearHighWeightResource) ClearMainRoleScenodesPool();
  // Pending removals are carried out first, whatever their time, because they may put objects into
  // the pool that is emptied right after.
  for (size_t i = mFx2RemoveList.size(); i-- > 0;) {
    std::shared_ptr<Fx2Remove> record = std::move(mFx2RemoveList[i]);
    if (!record) continue;
    DestroyParticleInstance(record->Instance);
    mFx2RomvePool.GiveBackObject(ObjectPoolKey(*record));
  }
  mFx2RemoveList.clear();
  mFxObjectPool.ClearAllCache();
  // Names are gathered first because the second loop erases from mFxWeightMap, which this one is
  // walking.
  std::vector<std::string> names;
  for (const auto& [name, weight] : mFxWeightMap) {
    if (!mFxTemplateMap.contains(name)) continue;
    // Templates of this weight survive an ordinary clear and go only when the caller asks for
    // high-weight resources too.
    if (weight == FxWeight::DontDestroyOnLoad && !clearHighWeightResource) continue;
    names.push_back(name);
  }
  for (const auto& name : names) {
    PushScenodeToDestroy(mFxTemplateMap[name].go);
    mFxWeightMap.erase(name);
    mFxTemplateMap.erase(name);
    mLastUseTimeStamp.erase(name);
    mIsLastUseTimeCache.erase(name);
    LoadSuccessDic.erase(name);
  }
  // Empties the whole queue now instead of one object a frame, including the templates pushed
  // above.
  DestroyQueued();
}

}  // namespace orv
