/*
 * Records the device facts and turns a player level into settings of the platform, the main camera
 * and the driver. SetPlayerQualityLevel stores the level first, because the steps after it find
 * their tier through CurrentRecord, which reads that level. The camera distances and the GC
 * threshold are pushed out as plain values, so replacing a record or changing one of its fields
 * does not alter them until the matching step runs again. All state is static and is shared with
 * the scripts.
 */
#include "engine/platform/hard_ware_quality.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/platform/main_camera.h"
#include "host/render/camera.h"
#include "host/render/quality_settings.h"
#include "host/system/system_info.h"

namespace orv {
namespace {

// Keeps the later cast within the named levels: 7 becomes 5 and -1 becomes 0.
int ClampLevel(int level) { return std::clamp(level, 0, 5); }

void Replace(std::shared_ptr<HardWareQualityInfo>& slot, std::shared_ptr<HardWareQualityInfo> info,
             const char* what) {
  // GetQualityInfo dereferences the slot without a test, so a null must never be stored here.
  if (!info) {
    QLog::LogWarning("HardWareQuality.{0}: no record given, the tier keeps its own", what);
    return;
  }
  slot = std::move(info);
}

}  // namespace

const char* QualityLevelName(QualityLevelType level) {
  switch (level) {
    case QualityLevelType::VeryLow:
      return "VeryLow";
    case QualityLevelType::Low:
      return "Low";
    case QualityLevelType::Medium:
      return "Medium";
    case QualityLevelType::High:
      return "High";
    case QualityLevelType::Beautiful:
      return "Beautiful";
    case QualityLevelType::Fantastic:
      return "Fantastic";
  }
  // Reached only by a value outside the enumerators. The switch has no default label, so compilers
  // can warn when a new level lacks a case.
  return "VeryLow";
}

void HardWareQuality::Init() {
  using host::SystemInfo;
  InstanceRegistry::Register(&Reset);
  processorType = SystemInfo::processorType();
  deviceModel = SystemInfo::deviceModel();
  processorCount = SystemInfo::processorCount();
  cpuCores = CommonProxy::getNumberOfCPUCores();
  // The host answers kHz; the product is taken in single precision.
  processorFreq = static_cast<float>(CommonProxy::getCPUMaxFreqKHz()) * (1.0f / 1024.0f);
  graphicsDeviceName = SystemInfo::graphicsDeviceName();
  graphicsDeviceVersion = SystemInfo::graphicsDeviceVersion();
  systemMemorySize = SystemInfo::systemMemorySize();
  graphicsMemorySize = SystemInfo::graphicsMemorySize();
  supportImageEffects = SystemInfo::supportsImageEffects();
  supportsInstancing = SystemInfo::supportsInstancing();
}

// Prints the stored fields and queries nothing itself, so a call before Init shows the default
// values.
void HardWareQuality::PrintDeviceInfo() {
  QLog::Log(
      "This Device's cpuName = {0}, devcieModel = {1} processorCount = {2}, cpuCores = {3}, "
      "processorFreq = {4:F2}(MHz)",
      processorType, deviceModel, processorCount, cpuCores, processorFreq);
  QLog::Log(
      "graphicsDeviceName = {0}, graphicsDeviceVersion = {1} systemMemorySize = {2}, "
      "graphicsMemorySize = {3} SupportImmageEffct = {4}, SupportRenderTexture = {5}, "
      "SupportStencilBuffer = {6}, SupportsInstancing = {7}",
      graphicsDeviceName, graphicsDeviceVersion, systemMemorySize, graphicsMemorySize,
      supportImageEffects, supportRenderTexture, supportStencilBuffer, supportsInstancing);
}

std::string HardWareQuality::GetDeviceHareWareInfo() {
  // A string shared with other code, so it is cleared before use and returned as a copy; the
  // caller's text survives the next use of the buffer.
  std::string& sb = CommonConst::StringBuffer();
  sb.clear();
  // A piece that cannot be formatted is left out and the following ones are still added.
  auto append = [&sb](std::string_view format, const LogArgs& args) {
    std::string piece;
    std::string error;
    if (QLog::Format(format, args, &piece, &error)) sb += piece;
  };
  append("This Device's cpuName = {0}, devcieModel = {1}\n",
         MakeLogArgs(processorType, deviceModel));
  append("processorCount = {0}, cpuCores = {1}, processorFreq = {2:F2}(MHz)\n",
         MakeLogArgs(processorCount, cpuCores, processorFreq));
  append("graphicsDeviceName = {0}, graphicsDeviceVersion = {1}",
         MakeLogArgs(graphicsDeviceName, graphicsDeviceVersion));
  append("systemMemorySize = {0}, graphicsMemorySize = {1}",
         MakeLogArgs(systemMemorySize, graphicsMemorySize));
  return sb;
}

// Only records and logs the level; nothing is applied to the platform or the camera.
void HardWareQuality::SetFirstQualityLevel(int level) {
  mFirstQualityLevel = static_cast<QualityLevelType>(ClampLevel(level));
  QLog::Log("---------FirstQualityLevel: {0} -level ---------------",
            QualityLevelName(mFirstQualityLevel));
}

void HardWareQuality::SetPlayerQualityLevel(int level) {
  mPlayerQualityLevel = static_cast<QualityLevelType>(ClampLevel(level));
  // An exception skips the steps after it: if the preset throws, the camera distances, the GC
  // threshold and the pixel light count keep their former values.
  try {
    QLog::Log("---------PlayerQualityLevel: {0} -level ---------------",
              QualityLevelName(mPlayerQualityLevel));
    SetQualitySetting();
    SetCameraQuality();
    SetQualityRelateProperty();
    // After the preset, which brings its own count.
    SetPixelLightCount(2);
  } catch (const std::exception& e) {
    QLog::LogWarning("{0}", e.what());
  }
}

void HardWareQuality::SetQualitySetting() {
  // The level number doubles as the index of the platform preset, so renumbering QualityLevelType
  // would select different presets.
  host::QualitySettings::SetQualityLevel(static_cast<int>(mPlayerQualityLevel), true);
}

void HardWareQuality::SetCameraQuality() {
  const HardWareQualityInfo& tier = GetQualityInfo();
  std::shared_ptr<host::Camera> camera = MainCamera::Get();
  // Without a main camera nothing is stored for later; a camera that appears afterwards gets these
  // values only when this method runs again.
  if (!camera) return;
  camera->SetFarClipPlane(tier.mCameraClipFar);
  // Starts from a copy of the camera's present distances, so layers not named below keep theirs.
  // The changes take effect only when the array is handed back at the end.
  host::Camera::LayerDistances distances = camera->layerCullDistances();
  auto set = [&distances](int layer, float distance) {
    // A layer number outside the array is skipped, so an unknown layer cannot write past its end.
    if (layer >= 0 && layer < static_cast<int>(distances.size())) distances[layer] = distance;
  };
  set(CommonConst::TerrainLayer, tier.mTerrainLayerCullDistance);
  set(CommonConst::EffectLayer, tier.mStaticEffectLayerCullDistance);
  set(CommonConst::MonsterLayer, tier.mMonsterLayerCullDistance);
  set(CommonConst::NpcLayer, tier.mNPCLayerCullDistance);
  set(CommonConst::ItemLayer, tier.mObjectLayerClipDistance);
  camera->SetLayerCullDistances(distances);
}

void HardWareQuality::SetQualityRelateProperty() {
  CommonProxy::SetGCWeightThreshold(GetQualityInfo().mGCWeightThreshold);
}

void HardWareQuality::SetPixelLightCount(int count) {
  host::QualitySettings::SetPixelLightCount(count);
}

void HardWareQuality::SetHighQualityInfo(std::shared_ptr<HardWareQualityInfo> info) {
  Replace(mHighQuality, std::move(info), "SetHighQualityInfo");
}

void HardWareQuality::SetMediumQualityInfo(std::shared_ptr<HardWareQualityInfo> info) {
  Replace(mMediumQuality, std::move(info), "SetMediumQualityInfo");
}

void HardWareQuality::SetLowQualityInfo(std::shared_ptr<HardWareQualityInfo> info) {
  Replace(mLowQuality, std::move(info), "SetLowQualityInfo");
}

// Returns a reference to the slot itself. A caller that keeps the reference sees a record set
// later for that tier, while one that copies the pointer keeps the old record alive. Level 4 gives
// the high record, 2 the medium one and 1 the low one.
const std::shared_ptr<HardWareQualityInfo>& HardWareQuality::CurrentRecord() {
  const int level = static_cast<int>(mPlayerQualityLevel);
  if (level >= static_cast<int>(QualityLevelType::High)) return mHighQuality;
  if (level < static_cast<int>(QualityLevelType::Medium)) return mLowQuality;
  return mMediumQuality;
}

int HardWareQuality::GetParseSceneMatCntPerFrame() {
  return mPlayerQualityLevel == QualityLevelType::Medium ||
                 mPlayerQualityLevel == QualityLevelType::High
             ? 2
             : 1;
}

void HardWareQuality::Reset() {
  mPlayerQualityLevel = QualityLevelType::VeryLow;
  mFirstQualityLevel = QualityLevelType::VeryLow;
  // New records are made instead of resetting fields in place, so a record still held by a script
  // keeps its values but no longer belongs to a tier.
  mHighQuality = std::make_shared<HardWareQualityInfo>();
  mMediumQuality = std::make_shared<HardWareQualityInfo>();
  mLowQuality = std::make_shared<HardWareQualityInfo>();
  deviceModel.clear();
  processorType.clear();
  processorCount = 0;
  cpuCores = 0;
  processorFreq = 0;
  systemMemorySize = 0;
  graphicsDeviceVersion.clear();
  graphicsDeviceName.clear();
  graphicsMemorySize = 0;
  graphicsPixelFillrate = 0;
  // These go back to the values of their declarations, not to zero, so the support queries answer
  // as they did before Init. Settings already applied to the platform and the camera are left as
  // they are.
  supportImageEffects = true;
  supportRenderTexture = true;
  supportStencilBuffer = 1;
  supportsInstancing = false;
}

}  // namespace orv
