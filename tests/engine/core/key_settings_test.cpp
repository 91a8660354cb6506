/*
 * Checks how cipher keys are parsed from text and which source wins: a value set in code, the
 * environment or the built-in default.
 */
#include "engine/core/key_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/q_log.h"

namespace orv {
namespace {

// The whole text must be a number that fits 32 bits: 4294967295 is the largest accepted value and
// 4294967296 is one too many.
TEST(KeySettings, ParsesDecimalAndHexAndRefusesJunk) {
  struct Case {
    const char* text;
    std::optional<uint32_t> want;
  } cases[] = {
      {"0", 0u},
      {"4294967295", 0xFFFFFFFFu},
      {"0x5A17c3E9", 0x5A17C3E9u},
      {"4294967296", {}},
      {"-1", {}},
      {"0x", {}},
      {"12ab", {}},
      {"0x123456789", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KeySettings::ParseKey(c.text), c.want);
  }
}

TEST(KeySettings, EnvironmentOverridesDefaultAndBadValueIsNotLogged) {
  std::vector<std::string> lines;
  int id = QLog::AddObserver([&](int, std::string_view t) { lines.emplace_back(t); });
  ::setenv(KeySettings::kScriptPakKeyVariable, "0x01020304", 1);
  ::setenv(KeySettings::kCookieKeyVariable, "secret-junk", 1);
  // Reset forgets the keys held so far, so the variables just set are read on next use. A value
  // that does not parse falls back to the default.
  KeySettings::Reset();
  EXPECT_EQ(KeySettings::ScriptPakKey(), 0x01020304u);
  EXPECT_EQ(KeySettings::CookieKey(), KeySettings::kDefaultCookieKey);
  ::unsetenv(KeySettings::kScriptPakKeyVariable);
  ::unsetenv(KeySettings::kCookieKeyVariable);
  KeySettings::Reset();
  QLog::RemoveObserver(id);

  ASSERT_FALSE(lines.empty());
  // The warning names the variable but must never show its value, which may be a real key.
  EXPECT_NE(lines[0].find("ORV_COOKIE_KEY"), std::string::npos);
  for (const auto& line : lines) EXPECT_EQ(line.find("secret-junk"), std::string::npos);
  EXPECT_EQ(KeySettings::ScriptPakKey(), KeySettings::kDefaultScriptPakKey);

  KeySettings::SetCookieKey(7);
  EXPECT_EQ(KeySettings::CookieKey(), 7u);
  KeySettings::Reset();
}

}  // namespace
}  // namespace orv
