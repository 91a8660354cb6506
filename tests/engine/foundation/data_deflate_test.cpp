/*
 * Checks packing and unpacking of zlib streams into buffers of fixed size, with zlib itself as the
 * other party in both directions. Deflate and Inflate return the number of bytes written or -1,
 * and refuse a stated length larger than its buffer. InflateExact also demands the exact size, and
 * InflateByIndex writes from an offset. The inputs come from a repeatable generator, so a failure
 * can be reproduced.
 */
#include "engine/foundation/data_deflate.h"

#include <zlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/foundation/log_capture.h"

namespace orv {
namespace {

std::vector<uint8_t> Sample(size_t n) {
  std::vector<uint8_t> b(n);
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    // The generator steps for every byte, but only one in seven uses it; the others cycle through
    // five letters. The data thus holds both repeats and bytes that hardly pack.
    x = x * 1103515245 + 12345;
    b[i] = static_cast<uint8_t>(i % 7 == 0 ? (x >> 16) : 'a' + i % 5);
  }
  return b;
}

std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& plain) {
  uLongf len = compressBound(plain.size());
  std::vector<uint8_t> out(len);
  EXPECT_EQ(compress2(out.data(), &len, plain.data(), plain.size(), 9), Z_OK);
  // compress2 takes the room in len and leaves the packed size there; without this cut the stream
  // would carry unused bytes at its end.
  out.resize(len);
  return out;
}

int I(size_t n) { return static_cast<int>(n); }

TEST(DataDeflate, OurOutputInflatesWithZlibAndZlibsWithOurs) {
  for (size_t n : {0u, 1u, 10u, 1000u, 200000u}) {
    SCOPED_TRACE(n);
    const auto plain = Sample(n);
    std::vector<uint8_t> packed(compressBound(n) + 16);
    const int packed_len = DataDeflate::Deflate(packed, I(packed.size()), plain, I(n));
    ASSERT_GT(packed_len, 0);
    // The spare byte keeps the buffer non-empty for n = 0 and lets a result that is one too long
    // show up in back_len.
    std::vector<uint8_t> back(n + 1);
    uLongf back_len = back.size();
    ASSERT_EQ(uncompress(back.data(), &back_len, packed.data(), packed_len), Z_OK);
    EXPECT_EQ(back_len, n);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));

    const auto theirs = ZlibCompress(plain);
    std::vector<uint8_t> ours(n);
    EXPECT_EQ(DataDeflate::Inflate(theirs, I(theirs.size()), ours, I(n)), I(n));
    EXPECT_EQ(ours, plain);
  }
}

TEST(DataDeflate, DeflateIntoTooSmallBufferFails) {
  const auto plain = Sample(5000);
  std::vector<uint8_t> packed(64);
  // 715 of the 5000 bytes come from the generator, far more than 64 bytes can carry.
  EXPECT_EQ(DataDeflate::Deflate(packed, I(packed.size()), plain, I(plain.size())), -1);
  // Lengths beyond the buffers are refused, not read past.
  std::vector<uint8_t> big(10000);
  EXPECT_EQ(DataDeflate::Deflate(big, I(big.size()) + 1, plain, I(plain.size())), -1);
  EXPECT_EQ(DataDeflate::Deflate(big, I(big.size()), plain, I(plain.size()) + 1), -1);
}

// Regression: a stream shorter than the room used to report the room as its size.
TEST(DataDeflate, InflateReportsTheTrueSizeAndLeavesTheRestUntouched) {
  const auto plain = Sample(10);
  const auto packed = ZlibCompress(plain);
  std::vector<uint8_t> out(16, 0xEE);
  EXPECT_EQ(DataDeflate::Inflate(packed, I(packed.size()), out, 16), 10);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
  // The 0xEE fill shows which bytes were written: 16 - 10 = 6 still have it.
  EXPECT_EQ(std::count(out.begin() + 10, out.end(), 0xEE), 6);

  test::LogCapture log;
  EXPECT_EQ(DataDeflate::InflateExact(packed, I(packed.size()), out, 16), -1);
  EXPECT_TRUE(log.Contains("damaged"));
  EXPECT_EQ(DataDeflate::InflateExact(packed, I(packed.size()), out, 10), 10);
}

TEST(DataDeflate, InflateRefusesDamagedStreams) {
  const auto plain = Sample(4000);
  const auto packed = ZlibCompress(plain);
  std::vector<uint8_t> out(plain.size());
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    int room;
  };
  // A zlib stream has 2 header bytes and 4 checksum bytes, so above 6 there is a body to corrupt
  // and to cut.
  ASSERT_GT(packed.size(), 6u);
  auto corrupt = packed;
  corrupt[packed.size() / 2] ^= 0x55;
  auto bad_trailer = packed;
  // The checksum comes last, so here the whole body inflates and only the final comparison fails.
  bad_trailer.at(bad_trailer.size() - 1) ^= 1;
  auto bad_header = packed;
  bad_header[0] = 0x00;
  const Case cases[] = {
      {"truncated", {packed.begin(), packed.end() - 5}, I(plain.size())},
      {"cut in half", {packed.begin(), packed.begin() + I(packed.size()) / 2}, I(plain.size())},
      {"corrupt body", corrupt, I(plain.size())},
      {"bad adler", bad_trailer, I(plain.size())},
      {"bad header", bad_header, I(plain.size())},
      {"empty", {}, I(plain.size())},
      {"too little room", packed, I(plain.size()) - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DataDeflate::Inflate(c.stream, I(c.stream.size()), out, c.room), -1);
  }
  // Lengths beyond the buffers.
  EXPECT_EQ(DataDeflate::Inflate(packed, I(packed.size()) + 1, out, I(out.size())), -1);
  EXPECT_EQ(DataDeflate::Inflate(packed, I(packed.size()), out, I(out.size()) + 1), -1);
  EXPECT_EQ(DataDeflate::Inflate(packed, -1, out, I(out.size())), -1);
}

TEST(DataDeflate, InflateByIndexWritesFromItsStart) {
  const auto plain = Sample(30);
  const auto packed = ZlibCompress(plain);
  std::vector<uint8_t> out(60, 0xEE);
  // Room 40 from index 20 ends exactly at 60, the size of the buffer, and one more is refused
  // below. The 30 bytes fill 20 to 49.
  EXPECT_EQ(DataDeflate::InflateByIndex(packed, I(packed.size()), out, 40, 20), 30);
  EXPECT_EQ(std::count(out.begin(), out.begin() + 20, 0xEE), 20);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin() + 20));
  EXPECT_EQ(std::count(out.begin() + 50, out.end(), 0xEE), 10);
  // Room past the end of the buffer is refused.
  EXPECT_EQ(DataDeflate::InflateByIndex(packed, I(packed.size()), out, 41, 20), -1);
  EXPECT_EQ(DataDeflate::InflateByIndex(packed, I(packed.size()), out, 0, 61), -1);
}

}  // namespace
}  // namespace orv
