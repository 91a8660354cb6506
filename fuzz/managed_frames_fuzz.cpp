// Feeds arbitrary byte pieces to the managed transport's receive side: each piece (its size
// taken from the input, 0 to 255 bytes) goes through the client token's cutting into whole frames
// and on into WaitData, which hands the bodies out as the pump takes them. Traps when a byte is
// lost or invented, a body passes the wire limit, a whole frame is left behind after a piece, or
// the cutting stops on a length prefix that was fine.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "engine/net/async_user_token.h"
#include "engine/net/wait_data.h"
#include "host/native/frame_cutter.h"

namespace {

int32_t PrefixAt(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orv::host::native::kFrameHeaderSize;
  using orv::host::native::kMaxFrameBody;
  orv::AsyncUserToken token;
  orv::WaitData waiting;
  std::string stream;  // every byte appended, in order
  size_t cut = 0;      // bytes of `stream` handed on as frames
  const auto sink = [&](std::span<const uint8_t> body) {
    if (body.size() > static_cast<size_t>(kMaxFrameBody)) __builtin_trap();
    waiting.Add(body);
  };
  // The pump's side: every body taken must be the next frame of the stream.
  const auto drain = [&] {
    std::string body;
    while (waiting.Take(&body)) {
      if (cut + kFrameHeaderSize + body.size() > stream.size()) __builtin_trap();
      const auto* p = reinterpret_cast<const uint8_t*>(stream.data() + cut);
      if (PrefixAt(p) != static_cast<int32_t>(body.size())) __builtin_trap();
      if (std::memcmp(p + kFrameHeaderSize, body.data(), body.size()) != 0) __builtin_trap();
      cut += kFrameHeaderSize + body.size();
    }
    if (!waiting.Empty()) __builtin_trap();
  };

  size_t at = 0;
  while (at < size) {
    const size_t n = std::min<size_t>(data[at], size - at - 1);
    const std::span<const uint8_t> piece(data + at + 1, n);
    at += 1 + n;
    stream.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    int32_t bad = 0;
    const bool ok = token.AppendReceived(piece, sink, &bad);
    drain();
    const size_t left = stream.size() - cut;
    if (token.Buffered() != left) __builtin_trap();
    const auto* rest = reinterpret_cast<const uint8_t*>(stream.data() + cut);
    if (!ok) {
      // Refused only for a prefix that really is out of range; the connection would close here.
      if (left < kFrameHeaderSize || PrefixAt(rest) != bad) __builtin_trap();
      if (bad >= 0 && bad <= kMaxFrameBody) __builtin_trap();
      return 0;
    }
    // No whole frame may wait for more data (a trailing empty frame included).
    if (left >= kFrameHeaderSize) {
      const int32_t length = PrefixAt(rest);
      if (length >= 0 && length <= kMaxFrameBody &&
          left >= kFrameHeaderSize + static_cast<size_t>(length)) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
