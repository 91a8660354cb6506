/*
 * Answers time queries from one process-wide state that Host::Frame advances, except real time,
 * which comes from the installed clock. Sums are kept in double and narrowed to float only on
 * reading.
 */
#include "host/loop/time.h"

#include "host/loop/host.h"

namespace orv::host {
namespace internal {

TimeState& TimeNow() {
  static TimeState state;
  return state;
}

}  // namespace internal

using internal::TimeNow;

int Time::frameCount() { return TimeNow().frame_count; }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return TimeNow().in_fixed ? TimeNow().fixed_time : TimeNow().time; }
float Time::deltaTime() {
  return static_cast<float>(TimeNow().in_fixed ? TimeNow().fixed_delta : TimeNow().delta);
}
float Time::unscaledTime() { return static_cast<float>(TimeNow().unscaled_time); }
float Time::unscaledDeltaTime() { return static_cast<float>(TimeNow().unscaled_delta); }
float Time::fixedDeltaTime() { return static_cast<float>(TimeNow().fixed_delta); }
void Time::SetFixedDeltaTime(float seconds) {
  // A zero step would keep the catch-up loop in Host::Frame from ending; the comparison also
  // refuses NaN.
  if (seconds > 0.0f) TimeNow().fixed_delta = seconds;
}
float Time::fixedTime() { return static_cast<float>(TimeNow().fixed_time); }
float Time::timeScale() { return static_cast<float>(TimeNow().time_scale); }
void Time::SetTimeScale(float scale) {
  if (scale >= 0.0f) TimeNow().time_scale = scale;
}
bool Time::inFixedTimeStep() { return TimeNow().in_fixed; }
float Time::maximumDeltaTime() { return static_cast<float>(TimeNow().maximum_delta); }
void Time::SetMaximumDeltaTime(float seconds) {
  if (seconds > 0.0f) TimeNow().maximum_delta = seconds;
}
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() { return Host::clock().Now(); }

}  // namespace orv::host
