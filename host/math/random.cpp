/*
 * Generates repeatable pseudo-random numbers from four 32-bit words of state. Seed fills them,
 * NextBits shifts them along by one, and Value and both Range overloads draw from it, so each draw
 * moves the sequence for later ones.
 */
#include "host/math/random.h"

namespace orv::host {

void Random::Seed(int32_t seed) {
  s_[0] = static_cast<uint32_t>(seed);
  for (int i = 1; i < 4; ++i) s_[i] = 1812433253u * (s_[i - 1] ^ (s_[i - 1] >> 30)) + i;
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[3] = 1;  // xorshift has no all-zero state
}

uint32_t Random::NextBits() {
  uint32_t t = s_[0] ^ (s_[0] << 11);
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
  return s_[3];
}

float Random::Value() {
  // 23 bits over [0, 1], both ends reachable.
  return static_cast<float>(NextBits() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Worked out in 64 bits because max - min can exceed an int. Range(-2, 3) has span 5 and gives
  // -2 to 2; max is excluded.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(NextBits() % span));
}

Random& Random::Shared() {
  // Created on first use with a fixed seed, so runs repeat unless reseeded.
  static Random r(static_cast<int32_t>(0x5EED));
  return r;
}

}  // namespace orv::host
