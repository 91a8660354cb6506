#pragma once
// Shake and punch: a 3-vector tween that leaves its start value, visits a row of offsets from it
// and comes back, at equal time steps (the ease applies to the time). Shake offsets point in
// directions that turn by up to `randomness` degrees from the reverse of the previous one; punch
// offsets alternate between the punch and its opposite scaled by `elasticity`. Both fade out
// towards the end (shake only when asked). The random sequence comes from the seed given at
// creation, so a test's manager seed makes it repeatable.

#include <functional>
#include <vector>

#include "host/tween/tween.h"
#include "host/tween/tween_values.h"

namespace orv::host::tween {

struct ShakeOptions {
  Vector3 strength{1, 1, 1};
  int vibrato = 10;
  float randomness = 90;
  bool ignore_z = false;  // shake in the XY plane only
  bool fade_out = true;
};

class OffsetTweener final : public Tween {
 public:
  using Getter = std::function<Vector3()>;
  using Setter = std::function<void(const Vector3&)>;

  static std::shared_ptr<OffsetTweener> Shake(Getter getter, Setter setter, float duration,
                                              const ShakeOptions& options, uint32_t seed);
  static std::shared_ptr<OffsetTweener> Punch(Getter getter, Setter setter, Vector3 punch,
                                              float duration, int vibrato, float elasticity);

  OffsetTweener(Getter getter, Setter setter, float duration);

  OffsetTweener& SetSnapping(bool snapping = true) {
    snapping_ = snapping;
    return *this;
  }
  const Vector3& StartValue() const { return start_; }
  // The visited offsets, the return to the start included (known after the start-up).
  const std::vector<Vector3>& Offsets() const { return offsets_; }

 protected:
  bool Startup() override;
  void ApplyAt(float position, int loop_index, bool fire_callbacks) override;
  void ReleaseResources() override;

 private:
  Getter getter_;
  Setter setter_;
  std::function<std::vector<Vector3>()> make_offsets_;
  std::vector<Vector3> offsets_;
  Vector3 start_;
  bool snapping_ = false;
};

}  // namespace orv::host::tween
