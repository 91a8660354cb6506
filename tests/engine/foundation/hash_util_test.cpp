/*
 * Pins the exact values of the running hash and the results of 64-bit integer operations on
 * decimal text. A hash starts at 5381 and is passed by reference through successive calls, each
 * multiplying by 33 and adding one byte at a time. The bit operations return an optional string,
 * which is empty when an operand cannot be parsed.
 */
#include "engine/foundation/hash_util.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/bit.h"

namespace orv {
namespace {

struct Keyed {
  int GetHashCode() const { return 0x01020304; }
};

TEST(HashUtil, FoldsIntegersLowByteFirst) {
  int h = HashUtil::InitHashValue();
  EXPECT_EQ(h, 5381);
  HashUtil::HashCode(h, 0);
  // Four zero bytes still multiply four times. The product, 6381440901, exceeds 32 bits, so it is
  // computed unsigned, where wrapping is well defined.
  const uint32_t want = 5381u * 33u * 33u * 33u * 33u;
  EXPECT_EQ(static_cast<uint32_t>(h), want);

  int a = HashUtil::InitHashValue();
  HashUtil::HashCode(a, 0x01020304);
  int b = HashUtil::InitHashValue();
  for (uint8_t byte : {0x04, 0x03, 0x02, 0x01}) HashUtil::HashCode(b, byte);
  EXPECT_EQ(a, b);

  int c = HashUtil::InitHashValue();
  HashUtil::HashCode(c, -1);
  uint32_t expect = 5381;
  // -1 is four 0xFF bytes, each added as 255 and not as a signed -1.
  for (int i = 0; i < 4; ++i) expect = expect * 33 + 0xFF;
  EXPECT_EQ(static_cast<uint32_t>(c), expect);
}

TEST(HashUtil, ObjectsContributeTheirHashAndMissingOnesNothing) {
  int h = HashUtil::InitHashValue();
  HashUtil::HashCode(h, static_cast<const Keyed*>(nullptr));
  HashUtil::HashCode(h, static_cast<const std::string*>(nullptr));
  EXPECT_EQ(h, 5381);

  Keyed k;
  HashUtil::HashCode(h, &k);
  int direct = HashUtil::InitHashValue();
  HashUtil::HashCode(direct, 0x01020304);
  EXPECT_EQ(h, direct);

  const std::string s1 = "hero_body", s2 = "hero_body", s3 = "hero_head";
  int x = 5381, y = 5381, z = 5381;
  HashUtil::HashCode(x, &s1);
  HashUtil::HashCode(y, &s2);
  HashUtil::HashCode(z, &s3);
  EXPECT_EQ(x, y);
  EXPECT_NE(x, z);
}

TEST(Bit, Operations) {
  // Shift counts wrap at 64: 64 acts as 0 and leaves 1 unchanged, while -63 acts as 1 and turns 3
  // into 6. Right shifts keep the sign, so -8 becomes -4.
  struct Case {
    std::optional<std::string> got;
    const char* want;
  } cases[] = {
      {Bit::bnot("0"), "-1"},
      {Bit::band("12", "10"), "8"},
      {Bit::bor("12", "3"), "15"},
      {Bit::bxor("-1", "1"), "-2"},
      {Bit::rshift("-8", "1"), "-4"},
      {Bit::lshift("1", "64"), "1"},
      {Bit::lshift("1", "63"), "-9223372036854775808"},
      {Bit::rshift("9223372036854775807", "62"), "1"},
      {Bit::lshift("3", "-63"), "6"},
      {Bit::band("9223372036854775807", "-9223372036854775808"), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    ASSERT_TRUE(c.got);
    EXPECT_EQ(*c.got, c.want);
  }
}

TEST(Bit, RefusesTextThatIsNotADecimalInRange) {
  EXPECT_FALSE(Bit::bnot("abc"));
  EXPECT_FALSE(Bit::bnot(""));
  // One above the largest signed 64-bit value, so it is refused rather than wrapped.
  EXPECT_FALSE(Bit::band("1", "9223372036854775808"));
  EXPECT_FALSE(Bit::bor("1.5", "1"));
  // A shift count is held to a narrower range than the operands: 2 to the 32nd is refused here.
  EXPECT_FALSE(Bit::lshift("1", "4294967296"));
  EXPECT_FALSE(Bit::rshift("0x10", "1"));
}

}  // namespace
}  // namespace orv
