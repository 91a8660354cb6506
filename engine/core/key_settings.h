#pragma once
// The two keys of the engine's own enciphered files: the script-package key (file table and every
// script of the five packages) and the cookie key (every persisted Lua table). Each is a setting
// with a default value, read once on first use (start-up): the environment variables
// "ORV_SCRIPT_PAK_KEY" and "ORV_COOKIE_KEY" (decimal or 0x-hexadecimal, 32 bits) override the
// defaults, and a setter overrides both (the package writer's option, tests). The values are never
// logged. Any thread may read; set only on the main thread before the files are read or written.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv {

class KeySettings {
 public:
  static constexpr uint32_t kDefaultScriptPakKey = 0x5A17C3E9u;
  static constexpr uint32_t kDefaultCookieKey = 0x2F6B9D41u;
  static constexpr const char* kScriptPakKeyVariable = "ORV_SCRIPT_PAK_KEY";
  static constexpr const char* kCookieKeyVariable = "ORV_COOKIE_KEY";

  static uint32_t ScriptPakKey();
  static uint32_t CookieKey();
  static void SetScriptPakKey(uint32_t key);
  static void SetCookieKey(uint32_t key);
  // Back to the start-up values (environment or default); for tests.
  static void Reset();

  // "12345" or "0x3039" to a 32-bit key; none for anything else (sign, junk, out of range).
  static std::optional<uint32_t> ParseKey(std::string_view text);
};

}  // namespace orv
