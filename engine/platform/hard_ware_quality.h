#pragma once
// The device's quality tiers: the device facts recorded once at start-up (Init), the player's
// quality level (0 to 5) and the limit records of the high, medium and low tier, and applying a
// level to the platform and the main camera. The Lua logic decides the levels and fills or
// replaces the records. Readers take the record of the current tier at every call, so a level
// change or a changed field reaches every reader at once; the records are held shared, so a
// record Lua built and handed over stays live while Lua goes on changing it. Static; main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "host/math/vector2.h"

namespace orv {

enum class QualityLevelType : int {
  VeryLow = 0,
  Low = 1,
  Medium = 2,
  High = 3,
  Beautiful = 4,
  Fantastic = 5,
};

// "VeryLow" ... "Fantastic".
const char* QualityLevelName(QualityLevelType level);

// The limits of one tier. Every record starts with the same defaults.
class HardWareQualityInfo {
 public:
  float mCameraClipFar = 120;                  // far clip plane of the main camera
  float mTerrainLayerCullDistance = 45;        // cull distances of render layers
  float mObjectLayerClipDistance = 35;         //   "ItemObject"
  float mMonsterLayerCullDistance = 35;        //   "Monster"
  float mNPCLayerCullDistance = 35;            //   "NPC"
  float mStaticEffectLayerCullDistance = 30;   //   "Effect"
  int mTargetFrameRate = 30;                   // read by the logic
  int16_t mParticleBalanceCount = 60;          // budget of active particle systems
  float mFxUpdateFrequency = 60;               // seconds between effect-template release passes
  float mFxTemplateLiveTime = 120;             // seconds an unused effect template is kept
  float mUpdateFrequency = 20;                 // seconds between shrink passes of the pools
  float mWornTime = 180;                       // seconds a pool key stays idle before it shrinks
  host::Vector2 mSceneEffectAoiRadis{70, 80};  // enter (x) and leave (y) radius, placed effects
  host::Vector2 mSceneKitonsAoiRadis{70, 80};  // the same for scene objects (logic only)
  int mSceneEffectCount = 20;                  // logic only
  int mPlayerCount = 20;                       // logic only
  int mPlayerWingCount = 20;                   // logic only
  float mMemoryVailRatio = 0.2f;               // logic only
  float mMemoryBaselineRatio = -1;             // logic only
  int mGCWeightThreshold = 400;                // the driver's unload-weight threshold
};

class HardWareQuality {
 public:
  static inline QualityLevelType mPlayerQualityLevel = QualityLevelType::VeryLow;
  static inline QualityLevelType mFirstQualityLevel = QualityLevelType::VeryLow;
  // Never null: the setters refuse a missing record.
  static inline std::shared_ptr<HardWareQualityInfo> mHighQuality =
      std::make_shared<HardWareQualityInfo>();
  static inline std::shared_ptr<HardWareQualityInfo> mMediumQuality =
      std::make_shared<HardWareQualityInfo>();
  static inline std::shared_ptr<HardWareQualityInfo> mLowQuality =
      std::make_shared<HardWareQualityInfo>();

  // Device facts (Init).
  static inline std::string deviceModel;
  static inline std::string processorType;
  static inline int processorCount = 0;
  static inline int cpuCores = 0;
  static inline double processorFreq = 0;  // MHz
  static inline int systemMemorySize = 0;  // MB
  static inline std::string graphicsDeviceVersion;
  static inline std::string graphicsDeviceName;
  static inline int graphicsMemorySize = 0;     // MB
  static inline int graphicsPixelFillrate = 0;  // not measured
  static inline bool supportImageEffects = true;
  static inline bool supportRenderTexture = true;  // not measured
  static inline int supportStencilBuffer = 1;      // not measured
  static inline bool supportsInstancing = false;

  // Reads the device facts from the platform and the CPU services of CommonProxy.
  static void Init();
  // The two device lines of the log.
  static void PrintDeviceInfo();
  static std::string GetDeviceHareWareInfo();

  static void SetFirstQualityLevel(int level);
  // Clamps and stores the level, then applies it (a failure there is logged as a warning; the
  // level stays stored).
  static void SetPlayerQualityLevel(int level);
  static void SetQualitySetting();
  static void SetCameraQuality();
  static void SetQualityRelateProperty();
  static void SetPixelLightCount(int count);

  // A missing record is refused (logged) and the tier keeps its record.
  static void SetHighQualityInfo(std::shared_ptr<HardWareQualityInfo> info);
  static void SetMediumQualityInfo(std::shared_ptr<HardWareQualityInfo> info);
  static void SetLowQualityInfo(std::shared_ptr<HardWareQualityInfo> info);

  // Levels 3 and above: high; 2: medium; below 2: low.
  static HardWareQualityInfo& GetQualityInfo() { return *CurrentRecord(); }
  static const std::shared_ptr<HardWareQualityInfo>& CurrentRecord();
  static QualityLevelType GetPlayerQualityLevel() { return mPlayerQualityLevel; }
  static QualityLevelType GetFirstQualityLevel() { return mFirstQualityLevel; }
  static int16_t GetParticleBalanceCount() { return GetQualityInfo().mParticleBalanceCount; }
  static int GetTargetFrameRate() { return GetQualityInfo().mTargetFrameRate; }
  static int GetGCWeightThreshold() { return GetQualityInfo().mGCWeightThreshold; }
  // 2 for Medium and High, else 1.
  static int GetParseSceneMatCntPerFrame();
  static bool SupportImageEffects() { return supportImageEffects && supportRenderTexture; }
  static bool SupportStencilBuffer() { return supportStencilBuffer > 0; }

  // Every static back to its value before Init (a fresh engine). Listed in the InstanceRegistry by
  // Init and by the Lua binding, through which the scripts write the statics.
  static void Reset();
};

}  // namespace orv
