/*
 * Builds length-prefixed frames and splits a byte stream back into them. Append takes pieces of
 * any size, and Next hands out one body per call by moving start_ forward; the consumed bytes are
 * removed at the following Append.
 */
#include "host/native/frame_cutter.h"

namespace orv::host::native {

void AppendFrame(std::vector<uint8_t>& out, std::span<const uint8_t> body) {
  const uint32_t n = static_cast<uint32_t>(body.size());
  // Lowest byte first: a body of 300 bytes gives 2C 01 00 00.
  const uint8_t prefix[kFrameHeaderSize] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                                            static_cast<uint8_t>(n >> 16),
                                            static_cast<uint8_t>(n >> 24)};
  out.insert(out.end(), prefix, prefix + kFrameHeaderSize);
  out.insert(out.end(), body.begin(), body.end());
}

void FrameCutter::Append(std::span<const uint8_t> bytes) {
  if (start_ > 0) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

FrameCutter::Status FrameCutter::Next(std::span<const uint8_t>* body, int32_t* bad_length) {
  if (buffered() < kFrameHeaderSize) return Status::kNeedMore;
  const uint8_t* p = buf_.data() + start_;
  const int32_t length =
      static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  // Tested before the cast to size_t, which would turn a negative length into a huge one. start_
  // does not move, so later calls meet the same prefix.
  if (length < 0 || length > kMaxWireBody) {
    if (bad_length) *bad_length = length;
    return Status::kBadLength;
  }
  const size_t whole = kFrameHeaderSize + static_cast<size_t>(length);
  // The prefix stays in the buffer and is read again on the next call.
  if (buffered() < whole) return Status::kNeedMore;
  *body = std::span<const uint8_t>(p + kFrameHeaderSize, static_cast<size_t>(length));
  start_ += whole;
  return Status::kFrame;
}

}  // namespace orv::host::native
