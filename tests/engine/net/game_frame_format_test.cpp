// Game-server frames typed in from the wire format's description, not made by our codec: a 4-byte
// little-endian length, then the body (a 4-byte message type and the fields of a format string).
// The managed transport cuts them out of bytes arriving in pieces, the codec reads the fields to
// their values, and the codec and the framing write the same bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/net/async_user_token.h"
#include "engine/net/n_net_manager.h"
#include "engine/net/protocal.h"
#include "engine/net/wait_data.h"

namespace orv {
namespace {

constexpr const char* kFormat = "cChHiIlLfds8";

const std::vector<uint8_t> kFrames = {
    // Frame 1.
    0x36, 0x00, 0x00, 0x00,                          // length 54
    0xE9, 0x03, 0x00, 0x00,                          // message type 1001
    0xFB,                                            // c -5
    0xC8,                                            // C 200
    0xFE, 0xFF,                                      // h -2
    0xCD, 0xAB,                                      // H 0xABCD
    0x60, 0x79, 0xFE, 0xFF,                          // i -100000
    0xEF, 0xBE, 0xAD, 0xDE,                          // I 0xDEADBEEF
    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // l -2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  // L 2^40
    0x00, 0x00, 0xC0, 0x3F,                          // f 1.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0xBF,  // d -0.25
    'h',  'e',  'r',  'o',  0x00, 0x00, 0x00, 0x00,  // s8 "hero", zero-padded
    // Frame 2: a body of the type alone.
    0x04, 0x00, 0x00, 0x00,  // length 4
    0x02, 0x00, 0x00, 0x00,  // message type 2
};
constexpr size_t kFirstFrame = 4 + 54;

class GameFrameFormat : public ::testing::Test {
 protected:
  void SetUp() override { Protocal::Reset(); }
  void TearDown() override { Protocal::Reset(); }
};

TEST_F(GameFrameFormat, PiecesAreCutIntoTheBodiesAndTheFieldsReadToTheirValues) {
  AsyncUserToken token;
  WaitData waiting;
  const auto sink = [&](std::span<const uint8_t> body) { waiting.Add(body); };
  int32_t bad = 0;
  // Pieces of 1, 2 and 3 bytes, then the rest of both frames.
  size_t at = 0;
  for (size_t n : {size_t{1}, size_t{2}, size_t{3}, kFrames.size() - 6}) {
    ASSERT_TRUE(token.AppendReceived(std::span(kFrames).subspan(at, n), sink, &bad));
    at += n;
    if (at < kFirstFrame) {
      std::string none;
      EXPECT_FALSE(waiting.Take(&none));
    }
  }
  EXPECT_EQ(token.Buffered(), 0u);
  std::string first, second, none;
  ASSERT_TRUE(waiting.Take(&first));
  ASSERT_TRUE(waiting.Take(&second));
  EXPECT_FALSE(waiting.Take(&none));
  EXPECT_EQ(first, std::string(kFrames.begin() + 4, kFrames.begin() + kFirstFrame));
  EXPECT_EQ(second, std::string("\x02\x00\x00\x00", 4));

  Protocal::PutReceivedBody(
      std::span(reinterpret_cast<const uint8_t*>(first.data()), first.size()));
  EXPECT_EQ(Protocal::g_read_msg_type, 1001);
  const auto values = Protocal::ReadFmt(kFormat);
  ASSERT_TRUE(values);
  const std::vector<Protocal::Value> expect = {
      int8_t{-5},         uint8_t{200},     int16_t{-2},   uint16_t{0xABCD},
      int32_t{-100000},   uint32_t{0xDEADBEEF}, int64_t{-2}, uint64_t{1} << 40,
      1.5f,               -0.25,
      std::string("hero\0\0\0\0", 8)};  // the array form keeps the field's padding
  EXPECT_EQ(*values, expect);
  EXPECT_EQ(Protocal::g_read_msg_length, 54);  // the read position is at the body's end
}

TEST_F(GameFrameFormat, TheCodecAndTheFramingWriteTheSameBytes) {
  Protocal::WriteBegin(1001);
  const std::vector<Protocal::Arg> args = {-5.0, 200.0, -2.0, 43981.0, -100000.0, 3735928559.0,
                                           -2.0, 1099511627776.0, 1.5, -0.25, std::string("hero")};
  EXPECT_EQ(Protocal::WriteFmt(kFormat, args), 12);
  ASSERT_EQ(Protocal::g_cur_write_length, 54);
  const std::string body(reinterpret_cast<const char*>(Protocal::g_write_msg.data()),
                         Protocal::g_cur_write_length);
  EXPECT_EQ(NNetManager::Package(body, static_cast<int32_t>(body.size())),
            std::string(kFrames.begin(), kFrames.begin() + kFirstFrame));
}

}  // namespace
}  // namespace orv
