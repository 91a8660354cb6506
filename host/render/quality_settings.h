#pragma once
// The platform's quality presets: six levels, 0 to 5 ("Fastest", "Fast", "Simple", "Good",
// "Beautiful", "Fantastic"), each with its per-pixel light count (0, 0, 1, 2, 3, 4). Choosing a
// level applies its preset, so it overwrites the pixel light count set before. Nothing is drawn;
// the values are what the engine layer set and what tests read back. Process-wide; main thread.

#include <array>

namespace orv::host {

class QualitySettings {
 public:
  static constexpr int kLevelCount = 6;
  static constexpr std::array<const char*, kLevelCount> kNames = {
      "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
  static constexpr std::array<int, kLevelCount> kPixelLightCounts = {0, 0, 1, 2, 3, 4};

  static int GetQualityLevel();
  // A level outside 0..5 is clamped into it.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  static int pixelLightCount();
  // A negative count is stored as 0.
  static void SetPixelLightCount(int count);

  // The default: level 5 with its preset (tests).
  static void Reset();
};

}  // namespace orv::host
