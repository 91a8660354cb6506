/*
 * Runs the prefix and suffix checks over one table, so each pair of strings is tested both ways.
 */
#include "engine/foundation/string_util.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(StringUtil, PrefixAndSuffixTable) {
  struct Case {
    const char* value;
    const char* affix;
    bool starts, ends;
  };
  // An affix longer than the value must give false, not read past its end. The escaped row shows
  // that a whole multibyte character works as a prefix.
  const Case cases[] = {
      {"abc", "", true, true},
      {"", "", true, true},
      {"abc", "abcd", false, false},
      {"abc", "ab", true, false},
      {"abc", "bc", false, true},
      {"abc", "abc", true, true},
      {"abc", "B", false, false},
      {"/a", "/", true, false},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD", true, false},  // 中文 starts with 中
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + "|" + c.affix);
    EXPECT_EQ(StringUtil::CustomStartsWith(c.value, c.affix), c.starts);
    EXPECT_EQ(StringUtil::CustomEndsWith(c.value, c.affix), c.ends);
  }
}

}  // namespace
}  // namespace orv
