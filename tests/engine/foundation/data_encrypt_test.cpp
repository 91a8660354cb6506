/*
 * Checks a word cipher, the string hash that shares its table, and a little-endian read. The
 * helpers write the table rule and the cipher out a second time; the tests compare the engine's
 * results with them and, in KnownAnswers, with fixed bytes and hashes. The cipher works in place
 * on whole 4-byte words, leaves up to three trailing bytes alone, and makes each word depend on
 * the seed and the plain words before it. The hash picks one of five sub-tables by type and
 * answers with an empty result when it refuses its input.
 */
#include "engine/foundation/data_encrypt.h"

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/hash_info.h"
#include "tests/engine/foundation/log_capture.h"

namespace orv {
namespace {

// The generator rule written out on its own, to check the table against.
std::vector<uint32_t> ReferenceTable() {
  std::vector<uint32_t> t(1280);
  uint64_t s = 0x00100001;
  for (int i = 0; i < 256; ++i) {
    // One generator state runs through all five sub-tables before the index moves on, so swapping
    // the loops would give another table. Each entry takes two steps: the first gives the high 16
    // bits, the second the low ones.
    for (int k = 0; k < 5; ++k) {
      s = (s * 125 + 3) % 0x2AAAAB;
      uint64_t hi = s & 0xFFFF;
      s = (s * 125 + 3) % 0x2AAAAB;
      t[256 * k + i] = static_cast<uint32_t>((hi << 16) | (s & 0xFFFF));
    }
  }
  return t;
}

// Reference encipher over a word array (host order is little-endian on the test machines).
std::vector<uint8_t> ReferenceEncipher(std::vector<uint8_t> bytes, uint32_t s1) {
  const auto t = ReferenceTable();
  uint32_t s2 = 0xEEEEEEEE;
  for (size_t off = 0; off + 4 <= bytes.size(); off += 4) {
    // Bytes are promoted to int before a shift; the top one is cast to unsigned so that shifting
    // by 24 cannot run into the sign bit.
    uint32_t p = bytes[off] | bytes[off + 1] << 8 | bytes[off + 2] << 16 |
                 static_cast<uint32_t>(bytes[off + 3]) << 24;
    // 0x400 is 4 * 256: the cipher draws from the last sub-table, and the low byte of s1 chooses
    // the entry.
    s2 += t[0x400 + (s1 & 0xFF)];
    uint32_t c = p ^ (s1 + s2);
    s1 = ((~s1 << 21) + 0x11111111) | (s1 >> 11);
    // Takes in the plain word, which is how a word affects all later ones. Deciphering has to
    // recover p before it can take this step, whereas s1 follows from the seed alone.
    s2 = p + s2 + (s2 << 5) + 3;
    for (int b = 0; b < 4; ++b) bytes[off + b] = static_cast<uint8_t>(c >> (8 * b));
  }
  return bytes;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> b(n);
  std::iota(b.begin(), b.end(), first);
  return b;
}

TEST(DataEncrypt, CryptTableMatchesTheGeneratorRule) {
  const auto& table = DataEncrypt::CryptTable();
  EXPECT_EQ(table[0], 0x55C636E2u);
  const auto ref = ReferenceTable();
  // Tries entries around the sub-table edges one by one, so that a failure names its index; the
  // whole table is compared afterwards.
  for (size_t i : {1u, 2u, 255u, 256u, 511u, 0x400u, 0x401u, 0x4FFu}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i], ref[i]);
  }
  EXPECT_TRUE(std::equal(table.begin(), table.end(), ref.begin()));
}

TEST(DataEncrypt, RoundTripsEveryLengthAndLeavesTheTailAlone) {
  for (size_t len = 0; len <= 9; ++len) {
    for (uint32_t seed : {0u, 0x12345678u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << "len " << len << " seed " << seed);
      const auto plain = Bytes(len);
      auto buf = plain;
      // The length argument has no effect: 999 here and -3 below both lead to the whole words that
      // the buffer holds.
      DataEncrypt::EncryptDataAsTarn(buf, 999, seed);
      EXPECT_EQ(buf, ReferenceEncipher(plain, seed));
      // The bytes after the last whole word never change.
      EXPECT_TRUE(std::equal(buf.begin() + len / 4 * 4, buf.end(), plain.begin() + len / 4 * 4));
      // Below 4 bytes there is no whole word, so the buffer stays equal to the plain one.
      if (len >= 4) {
        EXPECT_NE(buf, plain);
      }
      auto other = plain;
      DataEncrypt::EncryptHashTableData(other, seed);
      EXPECT_EQ(other, buf);
      DataEncrypt::DecryptDataAsTarn(buf, -3, seed);
      EXPECT_EQ(buf, plain);
    }
  }
}

TEST(DataEncrypt, ThreeBytesUnchangedSevenBytesOnlyTheFirstWord) {
  auto three = Bytes(3);
  DataEncrypt::EncryptDataAsTarn(three, 3, 7);
  DataEncrypt::DecryptHashTableData(three, 7, 0);
  EXPECT_EQ(three, Bytes(3));

  auto seven = Bytes(7);
  DataEncrypt::EncryptDataAsTarn(seven, 7, 7);
  EXPECT_FALSE(std::equal(seven.begin(), seven.begin() + 4, Bytes(7).begin()));
  EXPECT_TRUE(std::equal(seven.begin() + 4, seven.end(), Bytes(7).begin() + 4));
}

TEST(DataEncrypt, ChangeInOnePlainWordChangesEveryLaterWord) {
  auto a = Bytes(16);
  auto b = a;
  // Byte 4 opens word 1, so word 0 must come out the same in both buffers while words 1 to 3
  // differ.
  b[4] ^= 1;
  DataEncrypt::EncryptDataAsTarn(a, 0, 42);
  DataEncrypt::EncryptDataAsTarn(b, 0, 42);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 4, b.begin()));
  for (int w = 1; w < 4; ++w) {
    SCOPED_TRACE(w);
    EXPECT_NE(std::memcmp(a.data() + 4 * w, b.data() + 4 * w, 4), 0);
  }
}

TEST(DataEncrypt, DecryptHashTableDataHonoursItsLength) {
  const auto plain = Bytes(12);
  auto enc = plain;
  DataEncrypt::EncryptHashTableData(enc, 5);

  auto part = enc;
  // The last argument is a length in bytes, and 6 / 4 gives one whole word.
  ASSERT_TRUE(DataEncrypt::DecryptHashTableData(part, 5, 6));  // Only the first word.
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + 4, plain.begin()));
  EXPECT_TRUE(std::equal(part.begin() + 4, part.end(), enc.begin() + 4));

  test::LogCapture log;
  // One below zero and one above the 12 bytes: each is refused with a logged line and leaves the
  // buffer untouched.
  for (int bad : {-1, 13}) {
    SCOPED_TRACE(bad);
    auto copy = enc;
    EXPECT_FALSE(DataEncrypt::DecryptHashTableData(copy, 5, bad));
    EXPECT_EQ(copy, enc);
  }
  EXPECT_EQ(log.Count("DecryptHashTableData"), 2);
}

TEST(DataEncrypt, HashString) {
  EXPECT_EQ(DataEncrypt::HashString(0, ""), 0x7FED7FEDu);
  EXPECT_NE(DataEncrypt::HashString(0, "a"), DataEncrypt::HashString(0, "A"));
  // One unit from the start values, by the rule.
  const auto t = ReferenceTable();
  // Type 1 selects the entries from 256 on; the first step is that entry xor the sum of the two
  // start values.
  const uint32_t expect = t[256 * 1 + 'a'] ^ (0x7FED7FEDu + 0xEEEEEEEEu);
  EXPECT_EQ(DataEncrypt::HashString(1, "a"), expect);

  auto info = HashInfo::GetPathHashInfo("data/file.txt");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->hash1, DataEncrypt::HashString(0, "data/file.txt"));
  EXPECT_EQ(info->hash3, DataEncrypt::HashString(2, "data/file.txt"));
  EXPECT_NE(info->hash1, info->hash2);
}

// Known answers, not the rule typed again: the cipher bytes come from
// tests/fixtures/formats/make_format_fixtures.py, an implementation written from the format's
// description alone, and the type-3 hashes of "(HASH TABLE)" and "(BLOCK TABLE)" are the archive
// format's published table keys.
TEST(DataEncrypt, KnownAnswers) {
  const std::string fox = "The quick brown fox";  // four words and a 3-byte tail
  const std::vector<uint8_t> fox_cipher{0xC7, 0xE4, 0x58, 0x38, 0x45, 0x88, 0xA0, 0x7E, 0x6C, 0x7F,
                                        0x76, 0x6B, 0xDE, 0x9C, 0x3B, 0xD6, 0x66, 0x6F, 0x78};
  struct Case {
    std::vector<uint8_t> plain;
    uint32_t seed;
    std::vector<uint8_t> cipher;
  } cases[] = {
      {std::vector<uint8_t>(fox.begin(), fox.end()), 0x1234ABCDu, fox_cipher},
      {std::vector<uint8_t>(8, 0), 0u, {0x86, 0x95, 0x29, 0x08, 0x10, 0x89, 0x9F, 0x29}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    // The calls work in place, so each one starts from a fresh copy.
    auto buf = c.plain;
    DataEncrypt::EncryptDataAsTarn(buf, 0, c.seed);
    EXPECT_EQ(buf, c.cipher);
    buf = c.plain;
    DataEncrypt::EncryptHashTableData(buf, c.seed);
    EXPECT_EQ(buf, c.cipher);
    buf = c.cipher;
    // A length of 0 means the whole buffer: the 19-byte case comes back complete.
    ASSERT_TRUE(DataEncrypt::DecryptHashTableData(buf, c.seed, 0));
    EXPECT_EQ(buf, c.plain);
    buf = c.cipher;
    DataEncrypt::DecryptDataAsTarn(buf, 0, c.seed);
    EXPECT_EQ(buf, c.plain);
  }

  struct Hash {
    uint32_t type;
    const char* text;
    uint32_t hash;
  } hashes[] = {
      {0, "", 0x7FED7FEDu},
      {0, "a", 0x7DC63D68u},
      {0, "A", 0x224408EBu},
      {1, "lua_source/main.lua", 0x9BB016E6u},
      {2, "lua_source/main.lua", 0xAD92138Du},
      {3, "(HASH TABLE)", 0xC3AF3770u},
      {3, "(BLOCK TABLE)", 0xEC83B3A3u},
  };
  for (const auto& h : hashes) {
    SCOPED_TRACE(h.text);
    EXPECT_EQ(DataEncrypt::HashString(h.type, h.text), h.hash);
  }
  auto info = HashInfo::GetPathHashInfo("lua_source/main.lua");
  ASSERT_TRUE(info);
  // Ties the fields to the hash types: hash2 is type 1 and hash3 is type 2, with the values from
  // the rows above.
  EXPECT_EQ(info->hash2, 0x9BB016E6u);
  EXPECT_EQ(info->hash3, 0xAD92138Du);
}

// Regression: a unit at or above the sub-table bound, or a type above 4, read past the table.
TEST(DataEncrypt, HashStringRefusesUnitsBeyondTheTable) {
  test::LogCapture log;
  struct Case {
    uint32_t type;
    const char* text;
    bool ok;
  } cases[] = {
      {5, "a", false},
      {4, "\xC3\xBF", true},           // U+00FF, the last unit type 4 can take.
      {4, "\xC4\x80", false},          // U+0100.
      {0, "\xD0\xAF", true},           // U+042F (1071) is below 1280.
      {0, "\xE4\xB8\xAD", false},      // U+4E2D.
      {0, "\xF0\x9F\x98\x80", false},  // A surrogate pair.
      {0, "\xFF", false},              // Malformed UTF-8.
  };
  // The table index is 256 * type + unit and must stay below 1280. That allows units up to 1279
  // for type 0, up to 255 for type 4, and none for type 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DataEncrypt::HashString(c.type, c.text).has_value(), c.ok);
  }
  // One line for each of the five refused rows.
  EXPECT_EQ(log.Count("HashString"), 5);
  EXPECT_FALSE(HashInfo::GetPathHashInfo("\xE4\xB8\xAD"));
}

TEST(DataEncrypt, ToUInt32) {
  test::LogCapture log;
  const std::vector<uint8_t> v{0x78, 0x56, 0x34, 0x12, 0xAA};
  EXPECT_EQ(DataEncrypt::ToUInt32(&v, 0), 0x12345678u);
  // From index 1 the bytes 56 34 12 AA are read, lowest first. Four bytes must remain, so index 2
  // of 5 is refused below.
  EXPECT_EQ(DataEncrypt::ToUInt32(&v, 1), 0xAA123456u);
  EXPECT_TRUE(log.lines.empty());
  struct Case {
    const std::vector<uint8_t>* value;
    int start;
    const char* warning;
  } cases[] = {
      {nullptr, 0, "ToUInt32 value is null"},
      {&v, 5, "ToUInt32 startIndex is bigger than value length"},
      {&v, -1, "ToUInt32 startIndex is bigger than value length"},
      {&v, 2, "ToUInt32 tartIndex is bigger than 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    log.lines.clear();
    // 0 can also be a value that was read, so only the logged line tells a refusal apart. The
    // texts are compared letter for letter.
    EXPECT_EQ(DataEncrypt::ToUInt32(c.value, c.start), 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], c.warning);
  }
}

}  // namespace
}  // namespace orv
