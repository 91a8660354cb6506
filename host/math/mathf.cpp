/*
 * Holds the longer scalar helpers: stepping and smoothing towards a target, angle arithmetic in
 * degrees, repeating ranges and rounding up to a power of two. The angle functions build on
 * Repeat, which folds a difference into one turn before the short way round is chosen. Nothing is
 * kept between calls.
 */
#include "host/math/mathf.h"

#include <algorithm>

namespace orv::host {

float Mathf::MoveTowards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + Sign(target - current) * max_delta;
}

float Mathf::DeltaAngle(float current, float target) {
  // From 350 to 10 the raw -340 repeats to 20; from 10 to 350 it is 340, which becomes -20.
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::MoveTowardsAngle(float current, float target, float max_delta) {
  const float delta = DeltaAngle(current, target);
  if (-max_delta < delta && delta < max_delta) return target;
  // Aims at current + delta, not target, so 350 towards 10 by 5 gives 355; the result is not
  // wrapped to one turn.
  return MoveTowards(current, current + delta, max_delta);
}

float Mathf::LerpAngle(float a, float b, float t) {
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return a + delta * Clamp01(t);
}

float Mathf::Repeat(float t, float length) {
  // floor rounds down, so negatives wrap upwards: Repeat(-30, 360) is 330.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& current_velocity, float smooth_time,
                        float max_speed, float delta_time) {
  if (!(delta_time > 0.0f)) return current;
  smooth_time = std::max(0.0001f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float x = omega * delta_time;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float original_to = target;
  const float max_change = max_speed * smooth_time;
  change = Clamp(change, -max_change, max_change);
  // With max_speed 10 and smooth_time 0.5 the spring sees a target at most 5 away.
  target = current - change;
  const float temp = (current_velocity + omega * change) * delta_time;
  current_velocity = (current_velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((original_to - current > 0.0f) == (output > original_to)) {
    output = original_to;
    current_velocity = (output - original_to) / delta_time;
  }
  return output;
}

bool Mathf::Approximately(float a, float b) {
  // The absolute floor lets two zeros compare equal, as the test is strict.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  // Subtracting 1 first keeps exact powers: 8 gives 7, then 8, while 5 gives 4, filled to 7, then
  // 8.
  unsigned v = static_cast<unsigned>(value - 1);
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1);
}

}  // namespace orv::host
