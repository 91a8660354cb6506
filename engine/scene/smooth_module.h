#pragma once
// SmoothModule: frame-rate smoothing. Once a second the frames counted in that second become a
// sample; the last 15 are kept, newest first. Once 15 s have passed since the last level change
// (or since the last second spent changing scene, when no sample is taken), the average of the
// samples without the slowest one picks a smooth level against the two divides Lua sets: 0 above
// the high/medium divide, 1 above the medium/low divide, else 2. A changed level moves the
// player's quality level one step around the device's first level: High moves between High and
// Medium, Medium between Medium and Low, any other first level never moves.
//
// Change gate: an average is acted on when none was acted on yet, or when it differs from the
// last one acted on (last_ave_fps) by at least kChangeMargin frames per second either way; a
// smaller drift is ignored, so the level can fall and rise again without flapping on noise.
//
// Times are microseconds of real time since start-up, kept as floats. Single instance, ticked
// by the driver once a frame. Main thread only.
#include <array>
#include <cstdint>

#include "engine/foundation/singleton.h"

namespace orv {

class SmoothModule : public Singleton<SmoothModule> {
 public:
  static constexpr int TIME_ONE_SECOND = 1000000;
  static constexpr int STAT_SECOND = 15;
  static constexpr int kChangeMargin = 4;

  static SmoothModule* GetInstance() { return Singleton<SmoothModule>::GetInstance(); }

  void OnUpdate() { CaculateSmoothLevel(); }
  void CaculateSmoothLevel();
  void SetSmoothFpsConfig(int h_m_divide, int m_l_divide);
  int GetSmoothLevel() const { return m_client_smooth_level; }
  int GetLastAveFps() const { return last_ave_fps; }
  // The quality move of a smooth level against HardWareQuality's first level.
  void SetPlayerQualityLevel(int smooth_level);
  static uint64_t getMicroseconds();

  int fps_counter = 0;
  int runtime_fps = 0;
  int last_ave_fps = 0;
  float s_now_time = 0;
  float s_last_time = 0;
  std::array<int, STAT_SECOND> m_fps_list{};  // newest at 0
  int m_client_smooth_level = 0;
  float m_last_change_level_time = 0;
  float s_fps_high_medium_divide = 0;
  float s_fps_medium_low_divide = 0;

 private:
  // The average of the kept samples without the smallest, truncated.
  int AverageFps() const;
  bool PassesGate(int average) const;

  bool m_acted_on_average = false;
};

}  // namespace orv
