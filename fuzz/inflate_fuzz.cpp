// Feeds arbitrary bytes to DataDeflate::Inflate / InflateByIndex with output rooms chosen by the
// first bytes. A success must never report more than the room, and what it reports must match a
// fresh inflate of the same stream by zlib itself.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/foundation/data_deflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int room = (data[0] | data[1] << 8) % 8192;
  const int start = data[2] % 64;
  std::vector<uint8_t> stream(data + 3, data + size);
  const int len = static_cast<int>(stream.size());

  std::vector<uint8_t> out(static_cast<size_t>(start + room), 0xA5);
  const int got = orv::DataDeflate::InflateByIndex(stream, len, out, room, start);
  if (got > room) __builtin_trap();
  for (int i = 0; i < start; ++i) {
    if (out[static_cast<size_t>(i)] != 0xA5) __builtin_trap();
  }
  if (got >= 0) {
    std::vector<uint8_t> ref(static_cast<size_t>(room) + 1);
    uLongf ref_len = ref.size();
    // One more byte of room than ours: zlib must find the same stream end and size.
    if (uncompress(ref.data(), &ref_len, stream.data(), stream.size()) != Z_OK) __builtin_trap();
    if (ref_len != static_cast<uLongf>(got)) __builtin_trap();
    if (got > 0 && std::memcmp(ref.data(), out.data() + start, static_cast<size_t>(got)) != 0) {
      __builtin_trap();
    }
  }
  const int exact = orv::DataDeflate::InflateExact(stream, len, out, room);
  if (exact != -1 && exact != room) __builtin_trap();
  return 0;
}
