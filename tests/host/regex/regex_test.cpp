#include "host/regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::host {
namespace {

std::vector<std::string> Texts(const Regex& re, std::string_view s) {
  std::vector<std::string> out;
  for (const auto& m : re.FindAll(s)) out.emplace_back(s.substr(m.start, m.length));
  return out;
}

TEST(Regex, ABadPatternIsRefusedWithAReason) {
  std::string error;
  EXPECT_EQ(Regex::Compile("(a", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(Regex, MatchesLeftToRightWithoutOverlap) {
  auto re = Regex::Compile("aa");
  ASSERT_NE(re, nullptr);
  const auto ms = re->FindAll("aaaaa");
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].start, 0u);
  EXPECT_EQ(ms[1].start, 2u);
  // Lazy groups stop at the first closing bracket.
  auto url = Regex::Compile(R"(\<url=(.+?)\>)");
  EXPECT_EQ(Texts(*url, "<url=a>b><url=c>"), (std::vector<std::string>{"<url=a>", "<url=c>"}));
}

TEST(Regex, GroupOffsetsInBytesAndUnsetGroups) {
  auto re = Regex::Compile("(x)|(y)");
  const std::string s = "\xC3\xA9y";  // "éy": the match starts at byte 2
  const auto ms = re->FindAll(s);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].start, 2u);
  ASSERT_EQ(ms[0].groups.size(), 2u);
  EXPECT_EQ(ms[0].groups[0].first, RegexMatch::npos);
  EXPECT_EQ(ms[0].Group(s, 1), "");
  EXPECT_EQ(ms[0].Group(s, 2), "y");
  EXPECT_EQ(ms[0].groups[1].first, 2u);
}

TEST(Regex, CaseDotAndDigitRules) {
  struct Case {
    const char* pattern;
    const char* subject;
    size_t matches;
  };
  const Case cases[] = {
      {"<b>", "<B>", 0},           // case-sensitive
      {"<.+?>", "<a\nb>", 0},      // "." stops at a newline
      {"<.+?>", "<\xC3\xA9>", 1},  // "." takes a whole character
      {R"(\d+)", "\xD9\xA3", 0},   // Arabic-Indic three is no digit
      {R"(\d+)", "12", 1},
      {"a*", "bb", 3},  // empty matches move on by one character
      {"a",
       "\xFF"
       "a",
       0},  // invalid UTF-8 matches nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + std::string(" / ") + c.subject);
    auto re = Regex::Compile(c.pattern);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->FindAll(c.subject).size(), c.matches);
  }
}

}  // namespace
}  // namespace orv::host
