#pragma once
// The companion library's key query: the 32-bit key its entry point answers. Here the key is a
// setting: the environment variable "ORV_NATIVE_KEY" (decimal or 0x-hexadecimal) read once, else
// the default below; a setter overrides it (tests). The value is never logged. Any thread may read.

#include <cstdint>

namespace orv::host {

constexpr uint32_t kDefaultNativeKey = 0x3C6EF372u;
constexpr const char* kNativeKeyVariable = "ORV_NATIVE_KEY";

uint32_t GetEnctyptSeed();
void SetEnctyptSeed(uint32_t key);
// Back to the start-up value (environment or default).
void ResetEnctyptSeed();

}  // namespace orv::host
