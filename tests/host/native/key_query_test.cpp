/*
 * Checks that the seed query follows an environment variable, falls back to the default when its
 * text is negative, too large for 32 bits or not a number, and agrees with the engine's utility.
 */
#include "host/native/key_query.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/foundation/util.h"

namespace orv::host {
namespace {

TEST(KeyQuery, AnswersTheSettingAndTheEnvironmentOverride) {
  struct Case {
    const char* env;
    uint32_t expected;
  };
  const Case cases[] = {
      {nullptr, kDefaultNativeKey}, {"0x1234abcd", 0x1234abcdu},        {"42", 42u},
      {"-1", kDefaultNativeKey},    {"0x1ffffffff", kDefaultNativeKey}, {"junk", kDefaultNativeKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "(unset)");
    if (c.env) {
      setenv(kNativeKeyVariable, c.env, 1);
    } else {
      unsetenv(kNativeKeyVariable);
    }
    // Resetting after the environment change makes the queries answer for this case, not the
    // previous one.
    ResetEnctyptSeed();
    EXPECT_EQ(GetEnctyptSeed(), c.expected);
    EXPECT_EQ(Util::getEnctyptSeed(), c.expected);
  }
  unsetenv(kNativeKeyVariable);
  // With the variable gone, a seed set by code is what the engine sees.
  SetEnctyptSeed(7);
  EXPECT_EQ(Util::getEnctyptSeed(), 7u);
  ResetEnctyptSeed();
}

}  // namespace
}  // namespace orv::host
