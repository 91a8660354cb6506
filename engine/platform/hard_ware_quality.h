#pragma once
// The device's quality tiers: the player's quality level (0 to 5) and the limit records of the
// high, medium and low tier. Readers take the record of the current tier at every call, so a
// level change or a changed field reaches every reader at once. Static; main thread only.
#include <memory>

namespace orv {

enum class QualityLevelType : int {
  VeryLow = 0,
  Low = 1,
  Medium = 2,
  High = 3,
  Beautiful = 4,
  Fantastic = 5,
};

// The limits of one tier. Every record starts with the same defaults.
class HardWareQualityInfo {
 public:
  float mUpdateFrequency = 20;  // seconds between shrink passes of the scene-object pools
  float mWornTime = 180;        // seconds a pool key stays idle before it shrinks
};

class HardWareQuality {
 public:
  static inline QualityLevelType mPlayerQualityLevel = QualityLevelType::VeryLow;
  static inline std::shared_ptr<HardWareQualityInfo> mHighQuality =
      std::make_shared<HardWareQualityInfo>();
  static inline std::shared_ptr<HardWareQualityInfo> mMediumQuality =
      std::make_shared<HardWareQualityInfo>();
  static inline std::shared_ptr<HardWareQualityInfo> mLowQuality =
      std::make_shared<HardWareQualityInfo>();

  // Levels 3 and above: high; 2: medium; below 2: low.
  static HardWareQualityInfo& GetQualityInfo();
  // A missing record is ignored.
  static void SetHighQualityInfo(std::shared_ptr<HardWareQualityInfo> info);
  static void SetMediumQualityInfo(std::shared_ptr<HardWareQualityInfo> info);
  static void SetLowQualityInfo(std::shared_ptr<HardWareQualityInfo> info);
  static QualityLevelType GetPlayerQualityLevel() { return mPlayerQualityLevel; }
};

}  // namespace orv
