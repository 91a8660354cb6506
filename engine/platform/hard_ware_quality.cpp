#include "engine/platform/hard_ware_quality.h"

#include <utility>

namespace orv {

HardWareQualityInfo& HardWareQuality::GetQualityInfo() {
  const int level = static_cast<int>(mPlayerQualityLevel);
  if (level >= static_cast<int>(QualityLevelType::High)) return *mHighQuality;
  if (level < static_cast<int>(QualityLevelType::Medium)) return *mLowQuality;
  return *mMediumQuality;
}

void HardWareQuality::SetHighQualityInfo(std::shared_ptr<HardWareQualityInfo> info) {
  if (info) mHighQuality = std::move(info);
}

void HardWareQuality::SetMediumQualityInfo(std::shared_ptr<HardWareQualityInfo> info) {
  if (info) mMediumQuality = std::move(info);
}

void HardWareQuality::SetLowQualityInfo(std::shared_ptr<HardWareQualityInfo> info) {
  if (info) mLowQuality = std::move(info);
}

}  // namespace orv
