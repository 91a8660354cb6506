/*
 * Feeds hand-written byte arrays to a little-endian reader and checks three things after a read:
 * the count returned, the space left and the failed flag. The reader is bounded by both a usable
 * size and the real number of bytes, whichever is smaller. Typed reads, strings and grids fail
 * when data runs short, while a bounded byte read just returns a smaller count. The last test
 * turns a plain struct into bytes and back.
 */
#include "engine/foundation/x_read_stream.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/struct_operate_helper.h"

namespace orv {
namespace {

// A negative usable means all the bytes. The size is taken in its own statement because bytes is
// moved from in the next one.
XReadStream Over(std::vector<uint8_t> bytes, int usable = -1) {
  const auto size = static_cast<uint32_t>(usable < 0 ? bytes.size() : usable);
  return XReadStream(std::move(bytes), size);
}

TEST(XReadStream, DecodesLittleEndianValues) {
  // The groups add up to 4 + 4 + 4 + 2 + 1 + 8 = 23 bytes, so reading them in this order leaves no
  // space and no failure.
  std::vector<uint8_t> b{0xFE, 0xFF, 0xFF, 0xFF,  // int32 -2
                         0x78, 0x56, 0x34, 0x12,  // uint32
                         0x00, 0x00, 0xC0, 0x3F,  // float 1.5
                         0x34, 0x12,              // uint16
                         0xE9,                    // byte
                         1,    0,    2,    0,    3, 0, 0xFF, 0xFF};
  XReadStream r = Over(b);
  int32_t i = 0;
  uint32_t u = 0;
  float f = 0;
  uint16_t h = 0;
  uint8_t c = 0;
  std::array<uint16_t, 4> four{};
  EXPECT_EQ(r.Read(i), 4u);
  EXPECT_EQ(r.Read(u), 4u);
  EXPECT_EQ(r.Read(f), 4u);
  EXPECT_EQ(r.Read(h), 2u);
  EXPECT_EQ(r.Read(c), 1u);
  EXPECT_EQ(r.Read(four), 8u);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 0x12345678u);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(h, 0x1234);
  EXPECT_EQ(c, 0xE9);
  EXPECT_EQ(four, (std::array<uint16_t, 4>{1, 2, 3, 0xFFFF}));
  EXPECT_EQ(r.GetSpace(), 0u);
  EXPECT_FALSE(r.failed());
}

// Every typed read stops at the usable size: it takes what is left and fails.
TEST(XReadStream, TypedReadsStopAtTheUsableSize) {
  struct Case {
    const char* name;
    uint32_t size;
    std::function<uint32_t(XReadStream&)> read;
  };
  const Case cases[] = {
      {"int32", 4,
       [](XReadStream& r) {
         // Starting from 7 shows that a short read overwrites the value with 0 instead of leaving
         // it or keeping a partial number.
         int32_t v = 7;
         auto n = r.Read(v);
         EXPECT_EQ(v, 0);
         return n;
       }},
      {"uint32", 4,
       [](XReadStream& r) {
         uint32_t v = 7;
         auto n = r.Read(v);
         EXPECT_EQ(v, 0u);
         return n;
       }},
      {"float", 4,
       [](XReadStream& r) {
         float v = 7;
         auto n = r.Read(v);
         EXPECT_EQ(v, 0);
         return n;
       }},
      {"uint16", 2,
       [](XReadStream& r) {
         uint16_t v = 7;
         return r.Read(v);
       }},
      {"byte", 1,
       [](XReadStream& r) {
         uint8_t v = 7;
         return r.Read(v);
       }},
      {"four", 8,
       [](XReadStream& r) {
         std::array<uint16_t, 4> v{};
         return r.Read(v);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Tries each length short of the full value: an int32 with 3 usable bytes returns 3, fails and
    // leaves no space.
    for (uint32_t usable = 0; usable < c.size; ++usable) {
      SCOPED_TRACE(usable);
      // The stream holds more than the usable size: the reader must not look past it.
      XReadStream r = Over(std::vector<uint8_t>(16, 0xAB), static_cast<int>(usable));
      EXPECT_EQ(c.read(r), usable);
      EXPECT_TRUE(r.failed());
      EXPECT_EQ(r.GetSpace(), 0u);
    }
    XReadStream exact = Over(std::vector<uint8_t>(16, 0), static_cast<int>(c.size));
    EXPECT_EQ(c.read(exact), c.size);
    EXPECT_FALSE(exact.failed());
  }
}

TEST(XReadStream, SecondIntPastTheUsableSizeFails) {
  // Six of the ten bytes are usable. The first int takes 4, the second finds only 2, and the
  // trailing 3s lie out of reach.
  XReadStream r = Over({1, 0, 0, 0, 2, 0, 3, 3, 3, 3}, 6);
  int32_t v = 0;
  EXPECT_EQ(r.Read(v), 4u);
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(r.failed());
  EXPECT_EQ(r.Read(v), 2u);
  EXPECT_TRUE(r.failed());
}

TEST(XReadStream, UsableSizeBeyondTheBytesIsBoundedByTheBytes) {
  XReadStream r = Over({1, 2, 3}, 100);
  EXPECT_EQ(r.GetSpace(), 3u);
  uint32_t v = 0;
  EXPECT_EQ(r.Read(v), 3u);
  EXPECT_TRUE(r.failed());
}

TEST(XReadStream, EmptyReaderReadsNothing) {
  XReadStream r;
  int32_t v = 5;
  EXPECT_EQ(r.Read(v), 0u);
  EXPECT_EQ(v, 0);
  // Holds text beforehand, so an empty result proves that the read cleared it.
  std::optional<std::string> s = "x";
  EXPECT_EQ(r.Read(s), 0u);
  EXPECT_FALSE(s);
  std::vector<std::vector<uint8_t>> grid(2, std::vector<uint8_t>(2));
  EXPECT_EQ(r.Read(grid, 2, 2), 0u);
  EXPECT_EQ(r.GetSpace(), 0u);
}

TEST(XReadStream, Strings) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int usable;
    std::optional<std::string> want;
    // Bytes consumed, including the 4-byte length: "abc" gives 4 + 3 = 7. When the length is
    // refused, only its own 4 bytes count.
    uint32_t result;
    bool failed;
  };
  const Case cases[] = {
      {"abc", {3, 0, 0, 0, 'a', 'b', 'c'}, -1, "abc", 7, false},
      {"empty is missing", {0, 0, 0, 0, 'x'}, -1, std::nullopt, 4, false},
      {"high byte", {2, 0, 0, 0, 0xE9, 'z'}, -1, "?z", 6, false},
      // Regression: the length ran past the usable size and was reported as read.
      {"longer than the stream", {5, 0, 0, 0, 'a', 'b'}, -1, std::nullopt, 4, true},
      {"longer than usable", {3, 0, 0, 0, 'a', 'b', 'c'}, 6, std::nullopt, 4, true},
      {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, -1, std::nullopt, 4, true},
      {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, -1, std::nullopt, 4, true},
      {"short length", {3, 0}, -1, std::nullopt, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XReadStream r = Over(c.bytes, c.usable);
    std::optional<std::string> s = "old";
    EXPECT_EQ(r.Read(s), c.result);
    EXPECT_EQ(s, c.want);
    EXPECT_EQ(r.failed(), c.failed);
  }
  // A failed string leaves the bytes after its length for the owner to see.
  XReadStream r = Over({9, 0, 0, 0, 'a', 'b'});
  std::optional<std::string> s;
  r.Read(s);
  // Six bytes less the 4 of the length leave 2.
  EXPECT_EQ(r.GetSpace(), 2u);
}

TEST(XReadStream, BoundedByteRead) {
  XReadStream r = Over({1, 2, 3, 4, 5}, 4);
  std::vector<uint8_t> buf(3, 0);
  EXPECT_EQ(r.Read(buf, 10), 3u);  // No more than the buffer holds.
  EXPECT_EQ(buf, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(r.Read(buf, 10), 1u);  // No more than the bytes left.
  EXPECT_EQ(buf[0], 4);
  // A negative count reads nothing and, as the check at the end shows, is not a failure.
  EXPECT_EQ(r.Read(buf, -1), 0u);
  // Regression: an empty buffer passed a null pointer to memcpy.
  std::vector<uint8_t> none;
  EXPECT_EQ(r.Read(none, 5), 0u);
  // Asking for 10 and getting 1 is a normal result here, unlike a typed read that comes up short.
  EXPECT_FALSE(r.failed());
}

TEST(XReadStream, Grids) {
  XReadStream r = Over({1, 2, 3, 4, 5, 6});
  std::vector<std::vector<uint8_t>> grid(3, std::vector<uint8_t>(2));
  EXPECT_EQ(r.Read(grid, 3, 2), 6u);
  // The outer index is the width: each inner vector is one column of height bytes, filled before
  // the next.
  EXPECT_EQ(grid, (std::vector<std::vector<uint8_t>>{{1, 2}, {3, 4}, {5, 6}}));
  EXPECT_FALSE(r.failed());

  // Regression: a grid larger than the bytes left was read past the usable size and reported
  // as whole.
  XReadStream truncated = Over({1, 2, 3, 4, 5, 6, 7, 8}, 5);
  std::vector<std::vector<uint8_t>> g(3, std::vector<uint8_t>(2, 0));
  EXPECT_EQ(truncated.Read(g, 3, 2), 5u);
  // The fifth byte lands in the third column's first cell; the cell after it keeps its initial 0.
  EXPECT_EQ(g, (std::vector<std::vector<uint8_t>>{{1, 2}, {3, 4}, {5, 0}}));
  EXPECT_TRUE(truncated.failed());

  // Columns too few or too short are refused before anything is read.
  struct Bad {
    const char* name;
    std::vector<std::vector<uint8_t>> grid;
    int width, height;
  };
  const Bad bad[] = {
      {"short column", {{0, 0}, {0}, {0, 0}}, 3, 2},
      {"too few columns", {{0, 0}}, 3, 2},
      {"negative width", {}, -1, 2},
      {"negative height", {{}}, 1, -2},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    XReadStream s = Over({1, 2, 3, 4, 5, 6});
    // Read needs a grid it can write to, and the table is const.
    auto grid_copy = c.grid;
    EXPECT_EQ(s.Read(grid_copy, c.width, c.height), 0u);
    EXPECT_TRUE(s.failed());
    // All 6 bytes remain, so a refused grid consumes nothing.
    EXPECT_EQ(s.GetSpace(), 6u);
  }
}

TEST(XReadStream, SeekMovesForwardOnly) {
  XReadStream r = Over(std::vector<uint8_t>(10), 10);
  r.Seek(3);
  EXPECT_EQ(r.GetSpace(), 7u);
  // A negative offset is ignored, and the one past the end below stops at the end.
  r.Seek(-2);
  EXPECT_EQ(r.GetSpace(), 7u);
  r.Seek(100);
  EXPECT_EQ(r.GetSpace(), 0u);
}

TEST(XReadStream, OwnerAttachesAnotherStream) {
  XReadStream r = Over({9, 9, 9, 9});
  r.m_current =
      std::make_shared<XReadStream::Stream>(XReadStream::Stream{{0x2A, 0, 0, 0, 7, 0, 0, 0}, 0});
  // Limits the new 8-byte stream to its first 4, so the int 0x2A = 42 uses up all the space.
  r.m_buffer_size = 4;
  int32_t v = 0;
  EXPECT_EQ(r.Read(v), 4u);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(r.GetSpace(), 0u);
}

TEST(XReadStream, BytesToInt) {
  const std::vector<uint8_t> b{0, 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(XReadStream::bytesToInt(b, 1), 0x12345678);
  // From offset 2 only three bytes remain, too few for an int, so the result is 0. A negative
  // offset and an empty array give 0 as well.
  EXPECT_EQ(XReadStream::bytesToInt(b, 2), 0);
  EXPECT_EQ(XReadStream::bytesToInt(b, -1), 0);
  EXPECT_EQ(XReadStream::bytesToInt({}, 0), 0);
}

// Five 32-bit fields with no padding between them make 5 * 4 = 20 bytes.
struct PackageHeader {
  uint32_t fourcc, version, file_count, header_length, header_length_orient;
};

TEST(StructOperateHelper, RecordsRoundTripLittleEndian) {
  EXPECT_EQ(StructOperateHelper::GetStructSize<PackageHeader>(), 20);
  // Low byte first, 0x53464441 is stored as 41 44 46 53, which reads as "ADFS".
  const PackageHeader h{0x53464441, 1, 3, 0x100, 0x2000};
  EXPECT_EQ(StructOperateHelper::GetStructSize(h), 20);
  const auto bytes = StructOperateHelper::StructToBytes(h);
  ASSERT_EQ(bytes.size(), 20u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ADFS");
  // The field starts at byte 12, after three 4-byte fields, so the 1 of 0x100 falls in byte 13.
  EXPECT_EQ(bytes[13], 0x01);  // header_length 0x100, low byte first.
  auto back = StructOperateHelper::ByteToStruct<PackageHeader>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->file_count, 3u);
  EXPECT_EQ(back->header_length_orient, 0x2000u);
  // One byte short of 20 yields no record rather than a partly filled one.
  EXPECT_FALSE(
      StructOperateHelper::ByteToStruct<PackageHeader>(std::span<const uint8_t>(bytes.data(), 19)));
}

}  // namespace
}  // namespace orv
