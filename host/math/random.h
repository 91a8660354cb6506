#pragma once
// A seeded uniform random source: the same seed gives the same sequence on every platform (a
// xorshift128 generator seeded by a linear congruential spread of the seed). value() is in
// [0, 1]; Range(float) in [min, max]; Range(int) in [min, max) (min when the range is empty).
//
// Process-wide (Random::InitState and the statics) or an owned Random. Main thread only.
#include <cstdint>

namespace orv::host {

class Random {
 public:
  explicit Random(int32_t seed = 0) { Seed(seed); }
  void Seed(int32_t seed);

  uint32_t NextBits();
  float Value();
  float Range(float min, float max);
  int Range(int min, int max);

  // The process-wide source.
  static void InitState(int32_t seed) { Shared().Seed(seed); }
  static float value() { return Shared().Value(); }
  static float RangeF(float min, float max) { return Shared().Range(min, max); }
  static int RangeI(int min, int max) { return Shared().Range(min, max); }
  static Random& Shared();

 private:
  uint32_t s_[4] = {};
};

}  // namespace orv::host
