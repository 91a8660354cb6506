/*
 * Keeps the quality level and pixel light count in one process-wide record that starts at the
 * highest preset.
 */
#include "host/render/quality_settings.h"

#include <algorithm>

namespace orv::host {
namespace {

struct State {
  int level = QualitySettings::kLevelCount - 1;
  int pixel_lights = QualitySettings::kPixelLightCounts[QualitySettings::kLevelCount - 1];
};

State& S() {
  static State state;
  return state;
}

}  // namespace

int QualitySettings::GetQualityLevel() { return S().level; }

void QualitySettings::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
  S().level = std::clamp(level, 0, kLevelCount - 1);
  // Indexes with the clamped level, not the argument: 9 becomes 5 and gives 4 lights.
  S().pixel_lights = kPixelLightCounts[S().level];
}

int QualitySettings::pixelLightCount() { return S().pixel_lights; }

// The level stays, so the count may differ from its preset.
void QualitySettings::SetPixelLightCount(int count) { S().pixel_lights = std::max(count, 0); }

void QualitySettings::Reset() { S() = State(); }

}  // namespace orv::host
