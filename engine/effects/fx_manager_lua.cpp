// Lua view of the effect manager: the instance getter, the preloads, the placeholder and level
// part names, the scene-change-only release switch and the instance root; the two effect enums;
// and, for the scripts that drive effects themselves, the request, the take-back and the counts,
// with the live effect (ParticleInstance, an Instance) it hands out.

#include <memory>
#include <string>

#include "engine/effects/fx_manager.h"
#include "engine/foundation/instance_registry.h"
#include "engine/foundation/singleton_lua.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// The holder answers none once the manager is destroyed, as GetInstance does.
template <>
struct SingletonAccess<FxManager> {
  // GetInstance is only tested for null here. The shared pointer handed on comes from
  // SharedInstance, which is not reached when there is no manager.
  static std::shared_ptr<FxManager> Get() {
    return FxManager::GetInstance() ? FxManager::SharedInstance() : nullptr;
  }
  // Unlike Get, this asks the Singleton base with an argument of 0 instead of FxManager's own
  // getter. The destroyed flag is read first, so the base is not asked at all once that flag is
  // set.
  static std::shared_ptr<FxManager> Current() {
    if (FxManager::isDestory || !Singleton<FxManager>::GetInstance(0)) return nullptr;
    return FxManager::SharedInstance();
  }
  // Does nothing while the destroyed flag is set, so a create request from a script cannot bring
  // the manager back after its teardown.
  static void Create() {
    if (!FxManager::isDestory) FxManager::CreateInstance();
  }
  // Has no check of its own, unlike Create; the call goes straight to the manager.
  static void Destroy() { FxManager::DestroyInstance(); }
};

namespace {

using M = FxManager;
using Fn = host::lua::FunctionRef;

// C++ requires the specialization above to be declared before this first use, so keep it ahead of
// this function.
std::shared_ptr<M> GetInstance() { return SingletonAccess<M>::Get(); }

bool OnlyChangeSceneRelease() { return M::mIsOnlyChangeSceneRelease; }
// Each assignment from Lua, true or false, also hands the manager's Reset to the instance
// registry. Writing the static field directly would skip that step.
void SetOnlyChangeSceneRelease(bool on) {
  M::mIsOnlyChangeSceneRelease = on;
  InstanceRegistry::Register(&M::Reset);
}

// These accessors turn plain string fields into Lua properties. Getters return a reference to the
// field without copying, and setters take their own string and move it in.
const std::string& FakeName(M& m) { return m.FakeScenodeName; }
void SetFakeName(M& m, std::string s) { m.FakeScenodeName = std::move(s); }
const std::string& HighName(M& m) { return m.HighLevelEffectPostFixName; }
void SetHighName(M& m, std::string s) { m.HighLevelEffectPostFixName = std::move(s); }
const std::string& MidName(M& m) { return m.MidLevelEffectPostFixName; }
void SetMidName(M& m, std::string s) { m.MidLevelEffectPostFixName = std::move(s); }

// Fixes one full parameter list for Lua. The callback is taken by value and moved on, so this
// layer keeps no reference to it.
M::InstancePtr Create(M& m, const std::string& name, const host::Vector3& pos, FxWeight weight,
                      Fn callBack, bool forceCreate, int repeatTimes, FxHideStrategy strategy,
                      bool fixScale) {
  return m.CreateParticleInstance(name, pos, weight, std::move(callBack), forceCreate, repeatTimes,
                                  strategy, fixScale);
}
void TakeBack(M& m, M::InstancePtr instance, float timeOut) {
  m.AddFxToRemoveList(instance, timeOut);
}

// A bound function pointer carries no C++ default arguments, so this wrapper names both values
// explicitly.
void Play(ParticleInstance& i, float startTime, bool restart) { i.Play(startTime, restart); }
const std::string& PSName(ParticleInstance& i) { return i.PSName(); }
int PSKey(ParticleInstance& i) { return i.PSKey(); }

}  // namespace

// The weight numbers repeat the enumerators in fx_weight.h by hand, for example UI = 2. Changing
// one side without the other would make scripts pass the wrong weight.
void BindFxManager(host::lua::Binder& b) {
  b.Enum("FxWeight", {{"DontDestroyOnLoad", 0}, {"DestroyOnLoad", 1}, {"UI", 2}, {"MainUI", 3}});
  // These values are also plain numbers, so a renumbered C++ enum does not reach Lua by itself.
  b.Enum("FxHideStrategy",
         {{"HideHighLevel", 0}, {"HideMiddleLevel", 1}, {"NotHide", 2}, {"NotPlay", 3}});
  // The properties of this class are bound with a getter alone, so scripts are given no setter for
  // them.
  b.Class<ParticleInstance>("ParticleInstance")
      .Base<Instance>()
      .Method<&Play>("Play")
      .Method<&ParticleInstance::Restart>("Restart")
      .Method<&ParticleInstance::Stop>("Stop")
      .Method<&ParticleInstance::SetHideObject>("SetHideObject")
      .Method<&ParticleInstance::IsHide>("IsHide")
      .Method<&ParticleInstance::SetPlaySpeed>("SetPlaySpeed")
      .Method<&ParticleInstance::SetScale>("SetScale")
      .Method<&ParticleInstance::LifeTime>("LifeTime")
      .Property<&PSName>("PSName")
      .Property<&PSKey>("PSKey")
      .Property<&ParticleInstance::IsUsingFakeObject>("IsUsingFakeObject")
      .Property<&ParticleInstance::IsCreateComplete>("IsCreateComplete")
      .Property<&ParticleInstance::ActiveParticleSystemCnt>("ActiveParticleSystemCnt");
  // The release switch is a static property because its field belongs to the class, not to an
  // instance. Create and TakeBack are bound under the manager's own method names, so scripts do
  // not see the wrapper names.
  b.Class<M>("FxManager")
      .Static<&GetInstance>("GetInstance")
      .Method<&M::PreLoadMainRoleFxTemplate>("PreLoadMainRoleFxTemplate")
      .Method<&M::PreLoadCommonFxTemplate>("PreLoadCommonFxTemplate")
      .Method<&M::SetR>("SetR")
      .Method<&M::ClearMainRoleScenodesPool>("ClearMainRoleScenodesPool")
      .Method<&M::GetFxInstanceRoot>("GetFxInstanceRoot")
      .Property<&FakeName, &SetFakeName>("FakeScenodeName")
      .Property<&HighName, &SetHighName>("HighLevelEffectPostFixName")
      .Property<&MidName, &SetMidName>("MidLevelEffectPostFixName")
      .StaticProperty<&OnlyChangeSceneRelease, &SetOnlyChangeSceneRelease>(
          "mIsOnlyChangeSceneRelease")
      .Method<&Create>("CreateParticleInstance")
      .Method<&TakeBack>("AddFxToRemoveList")
      .Method<&M::IsSystemLeisure>("IsSystemLeisure")
      .Method<&M::GetTotalEffectCount>("GetTotalEffectCount")
      .Method<&M::GetTotalNonFakeEffectCount>("GetTotalNonFakeEffectCount")
      .Method<&M::GetTotalActiveParticleSystemCount>("GetTotalActiveParticleSystemCount");
}

// Registers the singleton under its own Lua name, apart from the FxManager class bound above.
void BindSingletonFxManager(host::lua::Binder& b) {
  BindSingleton<FxManager>(b, "Singleton_FxManager");
}

}  // namespace orv
