/*
 * Holds one process-wide 32-bit value, taken from the environment on first use and replaceable
 * afterwards; a reset reads the environment again.
 */
#include "host/native/key_query.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace orv::host {
namespace {

uint32_t StartupKey() {
  const char* text = std::getenv(kNativeKeyVariable);
  // strtoull accepts a sign and would wrap a negative number, so signed text is refused first.
  if (text == nullptr || *text == '\0' || *text == '-' || *text == '+') return kDefaultNativeKey;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 0);
  // Refuses overflow, trailing text such as "12x", and values above 32 bits.
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return kDefaultNativeKey;
  return static_cast<uint32_t>(v);
}

std::atomic<uint32_t>& Key() {
  static std::atomic<uint32_t> key{StartupKey()};
  return key;
}

}  // namespace

uint32_t GetEnctyptSeed() { return Key().load(std::memory_order_relaxed); }
void SetEnctyptSeed(uint32_t key) { Key().store(key, std::memory_order_relaxed); }
void ResetEnctyptSeed() { Key().store(StartupKey(), std::memory_order_relaxed); }

}  // namespace orv::host
