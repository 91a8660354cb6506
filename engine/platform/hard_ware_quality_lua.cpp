// What the scripts see of the quality tiers: "QualityLevelType", the record class
// "HardWareQualityInfo" (constructor and every field) and "HardWareQuality" (its operations and
// every device fact and tier record as a static property).
#include "engine/foundation/instance_registry.h"
#include "engine/platform/hard_ware_quality.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"
#include "host/math/math_lua.h"

namespace orv {

// Gives the scripts the tier names with their numbers. SetLevel below clamps to the range 0 to 5,
// so this list and that clamp belong together: a tier numbered 6 added here alone would be stored
// as 5 when a script wrote it.
void BindQualityLevelType(host::lua::Binder& b) {
  // The numbers are written out, not taken from QualityLevelType, so a change to the order of the
  // C++ enum has to be repeated here by hand. GetLevel returns the bare number, which scripts
  // compare with these entries: a level that reads 3 is "High".
  b.Enum(
      "QualityLevelType",
      {{"VeryLow", 0}, {"Low", 1}, {"Medium", 2}, {"High", 3}, {"Beautiful", 4}, {"Fantastic", 5}});
}

// Binds the record's fields by member pointer, so a script's write goes to the C++ field itself
// and this binding applies no range check. Code that reads a record has to cope with whatever
// number a script put there.
void BindHardWareQualityInfo(host::lua::Binder& b) {
  using I = HardWareQualityInfo;
  // The empty constructor lets a script build its own record, fill in the fields it cares about
  // and pass it to one of the tier setters bound below; a field it leaves alone keeps its default.
  // The quoted strings are what scripts look up, so renaming a C++ member must not change them.
  b.Class<I>("HardWareQualityInfo")
      .Constructor<>()
      .Property<&I::mCameraClipFar>("mCameraClipFar")
      .Property<&I::mTerrainLayerCullDistance>("mTerrainLayerCullDistance")
      .Property<&I::mObjectLayerClipDistance>("mObjectLayerClipDistance")
      .Property<&I::mMonsterLayerCullDistance>("mMonsterLayerCullDistance")
      .Property<&I::mNPCLayerCullDistance>("mNPCLayerCullDistance")
      .Property<&I::mStaticEffectLayerCullDistance>("mStaticEffectLayerCullDistance")
      .Property<&I::mTargetFrameRate>("mTargetFrameRate")
      .Property<&I::mParticleBalanceCount>("mParticleBalanceCount")
      .Property<&I::mFxUpdateFrequency>("mFxUpdateFrequency")
      .Property<&I::mFxTemplateLiveTime>("mFxTemplateLiveTime")
      .Property<&I::mUpdateFrequency>("mUpdateFrequency")
      .Property<&I::mWornTime>("mWornTime")
      .Property<&I::mSceneEffectAoiRadis>("mSceneEffectAoiRadis")
      .Property<&I::mSceneKitonsAoiRadis>("mSceneKitonsAoiRadis")
      .Property<&I::mSceneEffectCount>("mSceneEffectCount")
      .Property<&I::mPlayerCount>("mPlayerCount")
      .Property<&I::mPlayerWingCount>("mPlayerWingCount")
      .Property<&I::mMemoryVailRatio>("mMemoryVailRatio")
      .Property<&I::mMemoryBaselineRatio>("mMemoryBaselineRatio")
      .Property<&I::mGCWeightThreshold>("mGCWeightThreshold");
}

namespace {

using host::lua::StaticGet;
using host::lua::StaticSet;
using Q = HardWareQuality;

// The scripts read and write a level as its number; stored clamped like the setters do.
template <QualityLevelType* P>
int GetLevel() {
  // P is the address of a static field fixed at compile time, so each level gets its own plain
  // function without arguments, which StaticProperty can take as a template argument.
  return static_cast<int>(*P);
}
// Compares as int before the cast, so the stored value is one of the bound tiers: -2 becomes 0, 3
// stays 3 and 9 becomes 5. Only the field changes; a script that assigns mPlayerQualityLevel does
// not run SetPlayerQualityLevel.
template <QualityLevelType* P>
void SetLevel(int level) {
  *P = static_cast<QualityLevelType>(level < 0 ? 0 : level > 5 ? 5 : level);
}

// The record of the current tier, the same object Lua handed over.
std::shared_ptr<HardWareQualityInfo> CurrentRecord() { return Q::CurrentRecord(); }

}  // namespace

// Binds the static properties in three ways. The two levels pass through the clamping pair above,
// the three tier records are written through the class's own setters, and the device facts are
// read and written directly, so a script can replace a detected value.
void BindHardWareQuality(host::lua::Binder& b) {
  // The state bound here lives in static members, which no object's destructor would clear, so the
  // registry is given Reset to do it.
  InstanceRegistry::Register(&Q::Reset);
  // Script names are case-sensitive: SupportImageEffects is a function, while supportImageEffects
  // is the field itself, and the same holds for the stencil pair. Assigning mHighQuality and
  // calling SetHighQualityInfo run the same C++ function.
  b.Class<Q>("HardWareQuality")
      .Static<&Q::Init>("Init")
      .Static<&Q::PrintDeviceInfo>("PrintDeviceInfo")
      .Static<&Q::GetDeviceHareWareInfo>("GetDeviceHareWareInfo")
      .Static<&Q::SetFirstQualityLevel>("SetFirstQualityLevel")
      .Static<&Q::SetPlayerQualityLevel>("SetPlayerQualityLevel")
      .Static<&Q::SetCameraQuality>("SetCameraQuality")
      .Static<&Q::SetPixelLightCount>("SetPixelLightCount")
      .Static<&Q::SetHighQualityInfo>("SetHighQualityInfo")
      .Static<&Q::SetMediumQualityInfo>("SetMediumQualityInfo")
      .Static<&Q::SetLowQualityInfo>("SetLowQualityInfo")
      .Static<&CurrentRecord>("GetQualityInfo")
      .Static<&Q::GetPlayerQualityLevel>("GetPlayerQualityLevel")
      .Static<&Q::GetFirstQualityLevel>("GetFirstQualityLevel")
      .Static<&Q::GetParticleBalanceCount>("GetParticleBalanceCount")
      .Static<&Q::GetTargetFrameRate>("GetTargetFrameRate")
      .Static<&Q::GetGCWeightThreshold>("GetGCWeightThreshold")
      .Static<&Q::GetParseSceneMatCntPerFrame>("GetParseSceneMatCntPerFrame")
      .Static<&Q::SupportImageEffects>("SupportImageEffects")
      .Static<&Q::SupportStencilBuffer>("SupportStencilBuffer")
      .StaticProperty<&GetLevel<&Q::mPlayerQualityLevel>, &SetLevel<&Q::mPlayerQualityLevel>>(
          "mPlayerQualityLevel")
      .StaticProperty<&GetLevel<&Q::mFirstQualityLevel>, &SetLevel<&Q::mFirstQualityLevel>>(
          "mFirstQualityLevel")
      // A record written as nil is refused by the setters: the tiers are never empty.
      .StaticProperty<&StaticGet<&Q::mHighQuality>, &Q::SetHighQualityInfo>("mHighQuality")
      .StaticProperty<&StaticGet<&Q::mMediumQuality>, &Q::SetMediumQualityInfo>("mMediumQuality")
      .StaticProperty<&StaticGet<&Q::mLowQuality>, &Q::SetLowQualityInfo>("mLowQuality")
      .StaticProperty<&StaticGet<&Q::deviceModel>, &StaticSet<&Q::deviceModel>>("deviceModel")
      .StaticProperty<&StaticGet<&Q::processorType>, &StaticSet<&Q::processorType>>("processorType")
      .StaticProperty<&StaticGet<&Q::processorCount>, &StaticSet<&Q::processorCount>>(
          "processorCount")
      .StaticProperty<&StaticGet<&Q::cpuCores>, &StaticSet<&Q::cpuCores>>("cpuCores")
      .StaticProperty<&StaticGet<&Q::processorFreq>, &StaticSet<&Q::processorFreq>>("processorFreq")
      .StaticProperty<&StaticGet<&Q::systemMemorySize>, &StaticSet<&Q::systemMemorySize>>(
          "systemMemorySize")
      .StaticProperty<&StaticGet<&Q::graphicsDeviceVersion>, &StaticSet<&Q::graphicsDeviceVersion>>(
          "graphicsDeviceVersion")
      .StaticProperty<&StaticGet<&Q::graphicsDeviceName>, &StaticSet<&Q::graphicsDeviceName>>(
          "graphicsDeviceName")
      .StaticProperty<&StaticGet<&Q::graphicsMemorySize>, &StaticSet<&Q::graphicsMemorySize>>(
          "graphicsMemorySize")
      .StaticProperty<&StaticGet<&Q::graphicsPixelFillrate>, &StaticSet<&Q::graphicsPixelFillrate>>(
          "graphicsPixelFillrate")
      .StaticProperty<&StaticGet<&Q::supportImageEffects>, &StaticSet<&Q::supportImageEffects>>(
          "supportImageEffects")
      .StaticProperty<&StaticGet<&Q::supportRenderTexture>, &StaticSet<&Q::supportRenderTexture>>(
          "supportRenderTexture")
      .StaticProperty<&StaticGet<&Q::supportStencilBuffer>, &StaticSet<&Q::supportStencilBuffer>>(
          "supportStencilBuffer")
      .StaticProperty<&StaticGet<&Q::supportsInstancing>, &StaticSet<&Q::supportsInstancing>>(
          "supportsInstancing");
}

}  // namespace orv
