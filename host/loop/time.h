#pragma once
// The host engine's frame time, advanced by Host::Frame. Main thread only.
// Inside a fixed step, deltaTime() answers fixedDeltaTime() and time() answers fixedTime().

#include <cstdint>

namespace orv::host {

class Time {
 public:
  // Frames run so far; 0 before the first frame, 1 inside the first.
  static int frameCount();
  // Scaled seconds since start-up at the start of this frame.
  static float time();
  static double timeAsDouble();
  static float deltaTime();
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);  // values <= 0 are refused (0.02 kept)
  static float fixedTime();
  static float timeScale();
  static void SetTimeScale(float scale);  // negative values are refused
  static bool inFixedTimeStep();
  // The longest frame a real-clock frame counts (default 1/3 s): after a stall the game goes on
  // from where it was instead of jumping. Values <= 0 are refused.
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  // From the installed clock (real or stepped).
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
};

namespace internal {

struct TimeState {
  int frame_count = 0;
  double time = 0.0;
  double delta = 0.0;
  double unscaled_time = 0.0;
  double unscaled_delta = 0.0;
  double fixed_delta = 0.02;
  double fixed_time = 0.0;
  double maximum_delta = 1.0 / 3.0;
  double time_scale = 1.0;
  bool in_fixed = false;
};

TimeState& TimeNow();

}  // namespace internal
}  // namespace orv::host
