/*
 * Moves a vector through a list of offsets around its starting value, which gives shakes and
 * punches. Shake and Punch only store a generator; Startup reads the start value and builds the
 * list, and ApplyAt interpolates along it and passes the result to the setter. Startup must
 * therefore succeed before ApplyAt runs. Both generators end with a zero offset, so the path
 * closes at the start value.
 */
#include "host/tween/offset_tweener.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace orv::host::tween {
namespace {

Vector3 Normalised(Vector3 v) {
  const float len = v.magnitude();
  // Too short a vector has no usable direction, so the x axis stands in and the result keeps unit
  // length.
  return len > 1e-6f ? v * (1 / len) : Vector3{1, 0, 0};
}

Vector3 Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

int StepCount(int vibrato, float duration) {
  // vibrato counts offsets per unit of duration: 10 over 0.5 gives 5, and a product below 1 still
  // gives one.
  return std::max(1, static_cast<int>(static_cast<float>(vibrato) * duration));
}

}  // namespace

OffsetTweener::OffsetTweener(Getter getter, Setter setter, float duration)
    : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)) {
  SetEase(Ease::Linear);
}

std::shared_ptr<OffsetTweener> OffsetTweener::Shake(Getter getter, Setter setter, float duration,
                                                    const ShakeOptions& o, uint32_t seed) {
  auto t = std::make_shared<OffsetTweener>(std::move(getter), std::move(setter), duration);
  const int n = std::max(2, StepCount(o.vibrato, duration));
  t->make_offsets_ = [o, n, seed] {
    // Seeded inside the closure, so running it again repeats the same shake.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1, 1);
    const float max_turn = std::clamp(o.randomness, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180;
    std::vector<Vector3> out;
    Vector3 dir = Normalised({unit(rng), unit(rng), o.ignore_z ? 0 : unit(rng)});
    for (int i = 0; i < n; ++i) {
      if (i > 0) {
        // Turn away from the reverse of the last direction by a random angle.
        const Vector3 back = dir * -1.0f;
        Vector3 perp = o.ignore_z ? Vector3{-back.y, back.x, 0}
                                  : Cross(back, Normalised({unit(rng), unit(rng), unit(rng)}));
        perp = Normalised(perp);
        const float angle = max_turn * unit(rng);
        // With randomness 0 the angle is 0 and the direction simply flips at each step.
        dir = Normalised(back * std::cos(angle) + perp * std::sin(angle));
      }
      const float fade = o.fade_out ? static_cast<float>(n - i) / static_cast<float>(n) : 1.0f;
      out.push_back({dir.x * o.strength.x * fade, dir.y * o.strength.y * fade,
                     o.ignore_z ? 0 : dir.z * o.strength.z * fade});
    }
    out.push_back({});
    return out;
  };
  return t;
}

std::shared_ptr<OffsetTweener> OffsetTweener::Punch(Getter getter, Setter setter, Vector3 punch,
                                                    float duration, int vibrato, float elasticity) {
  auto t = std::make_shared<OffsetTweener>(std::move(getter), std::move(setter), duration);
  const int n = StepCount(vibrato, duration);
  const float e = std::clamp(elasticity, 0.0f, 1.0f);
  t->make_offsets_ = [punch, n, e] {
    std::vector<Vector3> out;
    for (int i = 0; i < n; ++i) {
      const float fade = static_cast<float>(n - i) / static_cast<float>(n);
      // Odd steps swing against the punch, scaled by e: n = 4 and e = 0.5 give factors 1, -0.375,
      // 0.5, -0.125.
      out.push_back(punch * (i % 2 == 0 ? fade : -e * fade));
    }
    out.push_back({});
    return out;
  };
  return t;
}

bool OffsetTweener::Startup() {
  if (!getter_) return false;
  start_ = getter_();
  // The fallback holds one zero offset because ApplyAt needs at least one segment.
  offsets_ = make_offsets_ ? make_offsets_() : std::vector<Vector3>{Vector3{}};
  return true;
}

void OffsetTweener::ApplyAt(float position, int, bool) {
  if (!setter_) return;
  const float f = std::clamp(EasedFraction(position), 0.0f, 1.0f);
  // Segment 0 runs from the start value (offset 0) to the first offset.
  const size_t segments = offsets_.size();
  const float scaled = f * static_cast<float>(segments);
  // With 4 segments, f = 0.625 gives scaled 2.5: segment 2, halfway between offsets 1 and 2. At f
  // = 1 the cap picks the last segment with u = 1, landing on its offset.
  const size_t seg = std::min(static_cast<size_t>(scaled), segments - 1);
  const float u = scaled - static_cast<float>(seg);
  const Vector3 a = seg == 0 ? Vector3{} : offsets_[seg - 1];
  const Vector3 b = offsets_[seg];
  Vector3 v = start_ + a + (b - a) * u;
  if (snapping_) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
  setter_(v);
}

void OffsetTweener::ReleaseResources() {
  // Dropping the functions frees their captures; afterwards ApplyAt does nothing and Startup
  // returns false.
  getter_ = nullptr;
  setter_ = nullptr;
  make_offsets_ = nullptr;
}

}  // namespace orv::host::tween
