#pragma once
// Reads little-endian values, counted ASCII strings and byte grids from an in-memory stream, never
// past the usable size the owner gives (nor past the end of the stream's bytes). A reader belongs
// to one caller on one thread.
//
// Errors are values: a read that runs out of bytes consumes what was left, answers the bytes it
// took and marks the reader failed (sticky until ClearError). Owners read a whole record, then test
// `failed()` once and report a damaged file. Nothing here allocates more than the bytes left.
//
// Owners may attach another stream by setting `m_current` and `m_buffer_size` directly.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv {

class XReadStream {
 public:
  // An in-memory byte stream with its own read position (shared with whoever attached it).
  struct Stream {
    std::vector<uint8_t> data;
    size_t position = 0;
  };

  XReadStream() = default;
  // Reader over `buffer`; its position is set to 0.
  XReadStream(std::shared_ptr<Stream> buffer, uint32_t buffer_size);
  XReadStream(std::vector<uint8_t> bytes, uint32_t buffer_size);

  uint32_t Read(int32_t& value) { return ReadFixed(value); }
  uint32_t Read(uint32_t& value) { return ReadFixed(value); }
  uint32_t Read(float& value) { return ReadFixed(value); }
  uint32_t Read(uint16_t& value) { return ReadFixed(value); }
  // One byte (a character code 0-255).
  uint32_t Read(uint8_t& value) { return ReadFixed(value); }
  // An int32 length L, then L bytes as ASCII (bytes above 0x7F become '?'). L = 0 gives no string
  // and 4. A negative L, or one beyond the bytes left, fails: no string, nothing read past the
  // length, and the result counts only the bytes taken.
  uint32_t Read(std::optional<std::string>& str);
  // Four 16-bit values in order.
  uint32_t Read(std::array<uint16_t, 4>& value);
  // Up to `maxsize` bytes into `buf` from index 0, no more than the bytes left or `buf` holds. A
  // short read is not a failure.
  uint32_t Read(std::span<uint8_t> buf, int maxsize);
  // A grid stored column by column: `height` bytes into each of the `width` columns. Every column
  // must hold at least `height` bytes (else a failure before anything is read). Answers
  // min(width * height, bytes left); fewer bytes than the grid needs is a failure.
  uint32_t Read(std::vector<std::vector<uint8_t>>& value, int width, int height);

  // The little-endian int32 at `offset` of `src`; 0 when fewer than 4 bytes lie there.
  static int32_t bytesToInt(std::span<const uint8_t> src, int offset);

  // Bytes left before the usable size.
  uint32_t GetSpace() const { return static_cast<uint32_t>(Left()); }
  // Forward only, by min(offset, bytes left); a negative offset does nothing.
  void Seek(int offset);

  bool failed() const { return failed_; }
  void ClearError() { failed_ = false; }

  std::shared_ptr<Stream> m_buffer;
  std::shared_ptr<Stream> m_current;
  int m_curry_positon = 0;
  uint32_t m_buffer_size = 0;

 private:
  size_t Left() const {
    if (!m_current) return 0;
    const size_t end = std::min<size_t>(m_buffer_size, m_current->data.size());
    return m_current->position < end ? end - m_current->position : 0;
  }

  template <typename V>
  uint32_t ReadFixed(V& value) {
    value = V{};
    if (!m_current) return 0;
    const size_t left = Left();
    Stream& s = *m_current;
    if (left < sizeof(V)) {
      s.position += left;
      failed_ = true;
      return static_cast<uint32_t>(left);
    }
    const uint8_t* p = s.data.data() + s.position;
    s.position += sizeof(V);
    if constexpr (sizeof(V) == 1) {
      value = static_cast<V>(*p);
    } else {
      // Little-endian decode; compilers turn this into one load on little-endian machines.
      using U = std::conditional_t<sizeof(V) == 2, uint16_t, uint32_t>;
      U u = 0;
      for (size_t i = 0; i < sizeof(V); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
      std::memcpy(&value, &u, sizeof(V));
    }
    return sizeof(V);
  }

  bool failed_ = false;
};

}  // namespace orv
