/*
 * Maps a fraction of time to an eased fraction with a closed formula for each ease. EaseFromCode
 * turns a number into a valid enumerator, and EaseEvaluate picks the formula, calling helpers for
 * the bounce, elastic and flash families. No state is kept, so a result depends on the arguments
 * alone. The back and elastic curves can leave the range 0 to 1, so a caller that needs a true
 * fraction must clamp.
 */
#include "host/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv::host::tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

// Four parabolas of equal curvature, each shifted and lifted so that neighbours meet. At t =
// 1/2.75 the first gives 1, and the second, shifted to -0.5/2.75, gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }

// The elastic phase shift for amplitude a and period p: a below 1 is raised to 1.
float ElasticShift(float& a, float p) {
  if (a < 1) {
    a = 1;
    return p / 4;
  }
  // Solves a * sin(shift * 2 pi / p) = 1, so that InElastic reaches 1 at t = 1 and OutElastic
  // leaves from 0. For a = 1 this is the quarter period returned above. The amplitude is a
  // reference because the caller must scale by the raised value too.
  return p / kTwoPi * std::asin(1 / a);
}

// A triangle wave of n segments (rising, falling, ...), each segment weighted by the decay.
float FlashWave(float t, float overshoot, float period) {
  const int n = std::max(1, static_cast<int>(std::lround(overshoot)));
  if (t <= 0) return 0;
  // An odd count ends on a rising segment and returns 1; an even one has fallen back to 0.
  if (t >= 1) return n % 2 == 1 ? 1.0f : 0.0f;
  const float scaled = t * n;
  // Just below t = 1 the product can round up to n, so the cap keeps the last segment.
  const int seg = std::min(static_cast<int>(scaled), n - 1);
  const float u = scaled - seg;
  const float wave = seg % 2 == 0 ? u : 1 - u;
  const float p = std::clamp(period, -1.0f, 1.0f);
  // With n = 4, a period of 1 weights the segments 1, 0.75, 0.5, 0.25, and -1 gives the same
  // weights in reverse.
  const float weight = p >= 0 ? 1 - p * seg / n : 1 + p * (n - 1 - seg) / n;
  return wave * weight;
}

}  // namespace

Ease EaseFromCode(int code) {
  if (code < 0 || code >= kEaseCount) return kDefaultEase;
  return static_cast<Ease>(code);
}

float EaseEvaluate(Ease ease, float t, float overshoot, float period) {
  switch (ease) {
    case Ease::Unset:
      return EaseEvaluate(kDefaultEase, t, overshoot, period);
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return -t * (t - 2);
    case Ease::InOutQuad:
      return InOutQuad(t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic: {
      // The halves meet at t = 0.5: 4 * 0.125 = 0.5 here, and u = -1 gives -0.5 + 1 = 0.5 below.
      if (t < 0.5f) return 4 * t * t * t;
      const float u = 2 * t - 2;
      return 0.5f * u * u * u + 1;
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      const float u = t - 1;
      return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8 * t * t * t * t;
      const float u = t - 1;
      return 1 - 8 * u * u * u * u;
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = t - 1;
      return u * u * u * u * u + 1;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16 * t * t * t * t * t;
      const float u = 2 * t - 2;
      return 0.5f * u * u * u * u * u + 1;
    }
    case Ease::InExpo:
      // The power is still about 0.001 at t = 0, so the start is pinned to an exact 0.
      return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
      return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      if (t < 0.5f) return 0.5f * std::pow(2.0f, 20 * t - 10);
      return 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
    case Ease::InCirc:
      // A t slightly beyond 1 would make the radicand negative and the root NaN.
      return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Ease::OutCirc: {
      const float u = t - 1;
      return std::sqrt(std::max(0.0f, 1 - u * u));
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t)));
      const float u = 2 * t - 2;
      return 0.5f * (std::sqrt(std::max(0.0f, 1 - u * u)) + 1);
    }
    case Ease::InElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      float a = overshoot;
      const float p = period == 0 ? 0.3f : period;
      const float s = ElasticShift(a, p);
      const float u = t - 1;
      return -(a * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / p));
    }
    case Ease::OutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      float a = overshoot;
      const float p = period == 0 ? 0.3f : period;
      const float s = ElasticShift(a, p);
      return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / p) + 1;
    }
    case Ease::InOutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      float a = overshoot;
      const float p = period == 0 ? 0.45f : period;
      const float s = ElasticShift(a, p);
      const float u = 2 * t - 1;
      if (u < 0) return -0.5f * a * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / p);
      return 0.5f * a * std::pow(2.0f, -10 * u) * std::sin((u - s) * kTwoPi / p) + 1;
    }
    case Ease::InBack: {
      const float s = overshoot;
      // A larger s dips further below zero: the default 1.70158 at t = 0.5 gives 0.25 * (1.35079 -
      // 1.70158), about -0.088.
      return t * t * ((s + 1) * t - s);
    }
    case Ease::OutBack: {
      const float s = overshoot;
      const float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
      const float s = overshoot * 1.525f;
      const float u = 2 * t;
      if (u < 1) return 0.5f * u * u * ((s + 1) * u - s);
      const float v = u - 2;
      return 0.5f * (v * v * ((s + 1) * v + s) + 2);
    }
    case Ease::InBounce:
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      // Each half plays a whole bounce at half height: t = 0.25 gives 0.5 * (1 - 0.765625) =
      // 0.1171875.
      return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * OutBounce(2 * t - 1) + 0.5f;
    case Ease::Flash:
      return FlashWave(t, overshoot, period);
    case Ease::InFlash:
      // The flash variants bend the time, not the result: t * t stretches the early flashes, and
      // the out form stretches the late ones.
      return FlashWave(t * t, overshoot, period);
    case Ease::OutFlash:
      return FlashWave(1 - (1 - t) * (1 - t), overshoot, period);
    case Ease::InOutFlash:
      return FlashWave(InOutQuad(t), overshoot, period);
  }
  // Reached only by a value that matches no enumerator, which is then treated as linear.
  return t;
}

}  // namespace orv::host::tween
