/*
 * Holds two 32-bit keys in one static object that loads both from the environment when any
 * accessor is first called. A setter called first therefore still triggers that load and then
 * overwrites the result, while Reset reads the environment again.
 */
#include "engine/core/key_settings.h"

#include <atomic>
#include <cstdlib>

#include "engine/log/q_log.h"

namespace orv {
namespace {

// Reads one variable; a malformed value is reported by name only, never by value.
uint32_t StartupValue(const char* variable, uint32_t fallback) {
  const char* text = std::getenv(variable);
  // An empty variable counts as unset and logs nothing.
  if (text == nullptr || *text == '\0') return fallback;
  auto parsed = KeySettings::ParseKey(text);
  if (!parsed) {
    QLog::LogError("{0} is not a 32-bit key; the built-in default is used", variable);
    return fallback;
  }
  return *parsed;
}

struct Keys {
  std::atomic<uint32_t> script_pak;
  std::atomic<uint32_t> cookie;
  Keys() { Load(); }
  void Load() {
    script_pak =
        StartupValue(KeySettings::kScriptPakKeyVariable, KeySettings::kDefaultScriptPakKey);
    cookie = StartupValue(KeySettings::kCookieKeyVariable, KeySettings::kDefaultCookieKey);
  }
};

Keys& TheKeys() {
  static Keys keys;
  return keys;
}

}  // namespace

uint32_t KeySettings::ScriptPakKey() { return TheKeys().script_pak.load(); }
uint32_t KeySettings::CookieKey() { return TheKeys().cookie.load(); }
void KeySettings::SetScriptPakKey(uint32_t key) { TheKeys().script_pak = key; }
void KeySettings::SetCookieKey(uint32_t key) { TheKeys().cookie = key; }
void KeySettings::Reset() { TheKeys().Load(); }

std::optional<uint32_t> KeySettings::ParseKey(std::string_view text) {
  int base = 10;
  // A bare "0x" fails the size test, stays decimal and is refused at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Ten characters fit 4294967295, the largest key; leading zeros count towards the limit.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checking after each digit keeps the 64-bit product from overflowing; 4294967296 is refused
    // at its last digit.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace orv
