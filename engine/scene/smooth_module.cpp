/*
 * Counts frames into one-second samples, averages them, and turns the average into a smooth level
 * and a move of the player's quality level. CaculateSmoothLevel does the work once a frame; the
 * gate state it keeps decides whether a new average counts. Seconds that end during a scene change
 * are thrown away and restart the long wait.
 */
#include "engine/scene/smooth_module.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "engine/log/q_log.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/scene/terrain_helper.h"
#include "host/loop/time.h"

namespace orv {

uint64_t SmoothModule::getMicroseconds() {
  return static_cast<uint64_t>(host::Time::realtimeSinceStartupAsDouble() * TIME_ONE_SECOND);
}

void SmoothModule::SetSmoothFpsConfig(int h_m_divide, int m_l_divide) {
  s_fps_high_medium_divide = static_cast<float>(h_m_divide);
  s_fps_medium_low_divide = static_cast<float>(m_l_divide);
}

void SmoothModule::CaculateSmoothLevel() {
  const float now = static_cast<float>(getMicroseconds());
  ++fps_counter;
  s_now_time = now;
  if (now - s_last_time <= TIME_ONE_SECOND) return;
  if (TerrainHelper::changingScenetimeDelayFlag) {
    fps_counter = 0;
    s_last_time = now;
    m_last_change_level_time = now;
    return;
  }
  runtime_fps = fps_counter;
  fps_counter = 0;
  // Shifts the samples one place towards the old end, dropping the oldest; copying from the back
  // keeps the overlapping ranges from overwriting values not yet moved.
  std::copy_backward(m_fps_list.begin(), m_fps_list.end() - 1, m_fps_list.end());
  m_fps_list[0] = runtime_fps;

  if (s_now_time - m_last_change_level_time > static_cast<float>(STAT_SECOND) * TIME_ONE_SECOND) {
    const int average = AverageFps();
    if (PassesGate(average)) {
      const float ave = static_cast<float>(average);
      const int level = ave > s_fps_high_medium_divide ? 0 : ave > s_fps_medium_low_divide ? 1 : 2;
      if (level != m_client_smooth_level) {
        QLog::Log("---------SmoothLevel->ave_fps : {0} ----------", average);
        m_client_smooth_level = level;
        m_last_change_level_time = s_now_time;
        SetPlayerQualityLevel(level);
      }
      // Recorded even when the level stays the same, so the next margin is measured from this
      // average.
      last_ave_fps = average;
      m_acted_on_average = true;
    }
  }
  s_last_time = s_now_time;
}

int SmoothModule::AverageFps() const {
  // Fourteen samples of 60 and one of 20 give (860 - 20) / 14 = 60, so a single hitch does not
  // lower the level.
  const int sum = std::accumulate(m_fps_list.begin(), m_fps_list.end(), 0);
  const int smallest = *std::min_element(m_fps_list.begin(), m_fps_list.end());
  return (sum - smallest) / (static_cast<int>(m_fps_list.size()) - 1);
}

bool SmoothModule::PassesGate(int average) const {
  // After acting on 50, averages 47 to 53 are ignored; 46 or 54 passes.
  return !m_acted_on_average || std::abs(average - last_ave_fps) >= kChangeMargin;
}

// Pairs without a line leave the quality alone: smooth level 2 on High, 0 on Medium.
void SmoothModule::SetPlayerQualityLevel(int smooth_level) {
  switch (HardWareQuality::GetFirstQualityLevel()) {
    case QualityLevelType::High:
      if (smooth_level == 1) HardWareQuality::SetPlayerQualityLevel(2);
      if (smooth_level == 0) HardWareQuality::SetPlayerQualityLevel(3);
      break;
    case QualityLevelType::Medium:
      if (smooth_level == 2) HardWareQuality::SetPlayerQualityLevel(1);
      if (smooth_level == 1) HardWareQuality::SetPlayerQualityLevel(2);
      break;
    default:
      break;
  }
}

}  // namespace orv
