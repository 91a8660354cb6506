#pragma once
// The game-server wire framing: every message is a 4-byte little-endian signed body length L
// followed by L body bytes. FrameCutter collects the bytes of one stream and hands out whole
// bodies, also those over kMaxFrameBody, which the receive path drops while the stream goes on. A
// length prefix that is negative or over kMaxWireBody is a protocol error (the stream cannot be
// resynchronised, its owner closes it). One cutter per stream, one thread at a time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orv::host::native {

// The largest body delivered or sent: the size of the codec's shared buffers.
constexpr int32_t kMaxFrameBody = 131072;
// The largest length prefix taken as a frame. A prefix beyond it is no plausible message: the
// stream is out of step.
constexpr int32_t kMaxWireBody = 16 * 1024 * 1024;
constexpr size_t kFrameHeaderSize = 4;

// Appends the frame of `body` (prefix and bytes) to `out`.
void AppendFrame(std::vector<uint8_t>& out, std::span<const uint8_t> body);

class FrameCutter {
 public:
  enum class Status { kFrame, kNeedMore, kBadLength };

  // Adds received bytes. Bodies handed out earlier are invalid afterwards.
  void Append(std::span<const uint8_t> bytes);
  // kFrame: *body is the next whole body, valid until the next Append or Next.
  // kBadLength: *bad_length is the refused prefix; the cutter stays in that state.
  Status Next(std::span<const uint8_t>* body, int32_t* bad_length = nullptr);
  // Bytes received and not yet handed out.
  size_t buffered() const { return buf_.size() - start_; }

 private:
  std::vector<uint8_t> buf_;
  size_t start_ = 0;
};

}  // namespace orv::host::native
