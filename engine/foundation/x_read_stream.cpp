/*
 * Reads values from an in-memory byte stream, each read advancing the position held in the stream
 * and returning the number of bytes consumed. Lengths are checked against Left() before bytes are
 * copied, and malformed or short strings and grids set failed_.
 */
#include "engine/foundation/x_read_stream.h"

#include <algorithm>

namespace orv {

// Rewinds the given stream itself, so anyone sharing it sees the position change.
XReadStream::XReadStream(std::shared_ptr<Stream> buffer, uint32_t buffer_size)
    : m_buffer(std::move(buffer)), m_current(m_buffer), m_buffer_size(buffer_size) {
  if (m_current) m_current->position = 0;
}

XReadStream::XReadStream(std::vector<uint8_t> bytes, uint32_t buffer_size)
    : XReadStream(std::make_shared<Stream>(Stream{std::move(bytes), 0}), buffer_size) {}

// A four-byte length, then the bytes: length 3 and "abc" return 7. Length 0 leaves the string
// unset and is no failure.
uint32_t XReadStream::Read(std::optional<std::string>& str) {
  str.reset();
  int32_t len = 0;
  const uint32_t got = Read(len);
  if (got < 4) return got;
  if (len == 0) return got;
  if (len < 0 || static_cast<size_t>(len) > Left()) {
    failed_ = true;
    return got;
  }
  Stream& s = *m_current;
  std::string text(reinterpret_cast<const char*>(s.data.data() + s.position),
                   static_cast<size_t>(len));
  for (char& c : text) {
    // Replaces byte for byte, so the length stays the same.
    if (static_cast<unsigned char>(c) > 0x7F) c = '?';
  }
  s.position += static_cast<size_t>(len);
  str = std::move(text);
  return got + static_cast<uint32_t>(len);
}

uint32_t XReadStream::Read(std::array<uint16_t, 4>& value) {
  uint32_t total = 0;
  // Cleared first, so elements after a short read stay 0.
  value = {};
  for (uint16_t& v : value) {
    const uint32_t got = Read(v);
    total += got;
    if (got < sizeof(uint16_t)) break;
  }
  return total;
}

uint32_t XReadStream::Read(std::span<uint8_t> buf, int maxsize) {
  if (!m_current || maxsize <= 0) return 0;
  // With maxsize 10, 6 bytes left and room for 8, it copies 6; a short read here does not set
  // failed_.
  const size_t n = std::min({static_cast<size_t>(maxsize), Left(), buf.size()});
  if (n == 0) return 0;
  Stream& s = *m_current;
  std::memcpy(buf.data(), s.data.data() + s.position, n);
  s.position += n;
  return static_cast<uint32_t>(n);
}

uint32_t XReadStream::Read(std::vector<std::vector<uint8_t>>& value, int width, int height) {
  if (!m_current) return 0;
  if (width < 0 || height < 0 || value.size() < static_cast<size_t>(width)) {
    failed_ = true;
    return 0;
  }
  const auto h = static_cast<size_t>(height);
  // All rows are checked before copying, so a refusal changes neither the grid nor the position.
  for (int i = 0; i < width; ++i) {
    if (value[static_cast<size_t>(i)].size() < h) {
      failed_ = true;
      return 0;
    }
  }
  const uint64_t want = static_cast<uint64_t>(width) * h;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(want, Left()));
  Stream& s = *m_current;
  size_t remaining = count;
  // Width 2 and height 3 with 4 bytes left: row 0 gets 3, row 1 gets 1, and failed_ is set.
  for (int i = 0; i < width && remaining > 0; ++i) {
    const size_t n = std::min(h, remaining);
    if (n == 0) break;
    std::memcpy(value[static_cast<size_t>(i)].data(), s.data.data() + s.position, n);
    s.position += n;
    remaining -= n;
  }
  if (count < want) failed_ = true;
  return static_cast<uint32_t>(count);
}

int32_t XReadStream::bytesToInt(std::span<const uint8_t> src, int offset) {
  // The size test precedes the subtraction, which would otherwise wrap around.
  if (offset < 0 || src.size() < 4 || static_cast<size_t>(offset) > src.size() - 4) return 0;
  const uint8_t* p = src.data() + offset;
  // Lowest byte first: 01 02 00 00 gives 513.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// Moves forward from the current position and stops at the end.
void XReadStream::Seek(int offset) {
  if (!m_current || offset <= 0) return;
  m_current->position += std::min(static_cast<size_t>(offset), Left());
}

}  // namespace orv
