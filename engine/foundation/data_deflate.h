#pragma once
// Whole-buffer deflate and inflate in the zlib format (2-byte header, Adler-32 trailer). Each call
// uses its own zlib stream, so any thread may call. Every failure is -1; nothing throws.

#include <cstdint>
#include <span>

namespace orv {

class DataDeflate {
 public:
  // Compresses the first `uncomprLen` bytes of `uncompr` at level 1 into `compr` (room `comprLen`).
  // The compressed size, or -1 (also when the output does not fit).
  static int Deflate(std::span<uint8_t> compr, int comprLen, std::span<const uint8_t> uncompr,
                     int uncomprLen);

  // Inflates the first `comprLen` bytes of `compr` into `uncompr` from index 0 with room
  // `uncomprLen`. The number of bytes the stream really held, which may be fewer than the room;
  // -1 for a damaged or truncated stream or one that unpacks to more than the room.
  static int Inflate(std::span<const uint8_t> compr, int comprLen, std::span<uint8_t> uncompr,
                     int uncomprLen);
  // As Inflate, writing from `startIndex` of `uncompr` with room `uncomprLen` from there.
  static int InflateByIndex(std::span<const uint8_t> compr, int comprLen,
                            std::span<uint8_t> uncompr, int uncomprLen, int startIndex);

  // For callers whose own header states the unpacked size: `uncomprLen` when the stream holds
  // exactly that many bytes, else -1 (a short stream is damaged input, logged).
  static int InflateExact(std::span<const uint8_t> compr, int comprLen, std::span<uint8_t> uncompr,
                          int uncomprLen);
};

}  // namespace orv
