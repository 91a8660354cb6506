/*
 * Packs and unpacks whole zlib streams in one call between buffers the caller owns. The calls
 * answer the number of bytes written, or -1 for bad lengths, lack of room or a damaged stream.
 * Inflate and InflateExact both end up in InflateByIndex, and each call sets up and ends its own
 * z_stream, so no state is shared.
 */
#include "engine/foundation/data_deflate.h"

#include <zlib.h>

#include "engine/log/q_log.h"

namespace orv {

int DataDeflate::Deflate(std::span<uint8_t> compr, int comprLen, std::span<const uint8_t> uncompr,
                         int uncomprLen) {
  if (comprLen < 0 || uncomprLen < 0 || static_cast<size_t>(comprLen) > compr.size() ||
      static_cast<size_t>(uncomprLen) > uncompr.size()) {
    return -1;
  }
  z_stream s{};
  // Level 1 is zlib's fastest compression.
  if (deflateInit(&s, 1) != Z_OK) return -1;
  s.next_in = const_cast<Bytef*>(uncompr.data());
  s.avail_in = static_cast<uInt>(uncomprLen);
  s.next_out = compr.data();
  s.avail_out = static_cast<uInt>(comprLen);
  int err = deflate(&s, Z_NO_FLUSH);
  // An empty input makes no progress without a flush; that is not a failure.
  const bool consumed = s.avail_in == 0 && (err == Z_OK || (err == Z_BUF_ERROR && uncomprLen == 0));
  if (!consumed) {
    deflateEnd(&s);
    return -1;
  }
  // Writes out what zlib still holds; anything but Z_STREAM_END means compr was too small.
  err = deflate(&s, Z_FINISH);
  const int written = comprLen - static_cast<int>(s.avail_out);
  if (deflateEnd(&s) != Z_OK || err != Z_STREAM_END) return -1;
  return written;
}

int DataDeflate::Inflate(std::span<const uint8_t> compr, int comprLen, std::span<uint8_t> uncompr,
                         int uncomprLen) {
  return InflateByIndex(compr, comprLen, uncompr, uncomprLen, 0);
}

int DataDeflate::InflateByIndex(std::span<const uint8_t> compr, int comprLen,
                                std::span<uint8_t> uncompr, int uncomprLen, int startIndex) {
  // Checking startIndex first keeps the subtraction from wrapping: with size 100 and start 90, a
  // length of 20 exceeds the 10 left and is refused.
  if (comprLen < 0 || uncomprLen < 0 || startIndex < 0 ||
      static_cast<size_t>(comprLen) > compr.size() ||
      static_cast<size_t>(startIndex) > uncompr.size() ||
      static_cast<size_t>(uncomprLen) > uncompr.size() - static_cast<size_t>(startIndex)) {
    return -1;
  }
  z_stream s{};
  s.next_in = const_cast<Bytef*>(compr.data());
  s.avail_in = static_cast<uInt>(comprLen);
  if (inflateInit(&s) != Z_OK) return -1;
  // zlib refuses a null output even for no room; an empty stream still has to be verified.
  Bytef spare = 0;
  s.next_out = uncomprLen == 0 ? &spare : uncompr.data() + startIndex;
  s.avail_out = static_cast<uInt>(uncomprLen);
  int err;
  // A truncated stream or a full output stops progress, which zlib reports as Z_BUF_ERROR, so the
  // loop ends.
  do {
    err = inflate(&s, Z_NO_FLUSH);
  } while (err == Z_OK);
  const int produced = uncomprLen - static_cast<int>(s.avail_out);
  if (inflateEnd(&s) != Z_OK || err != Z_STREAM_END) return -1;
  return produced;
}

int DataDeflate::InflateExact(std::span<const uint8_t> compr, int comprLen,
                              std::span<uint8_t> uncompr, int uncomprLen) {
  const int got = Inflate(compr, comprLen, uncompr, uncomprLen);
  // Also catches Inflate's -1. Bytes already unpacked stay in uncompr.
  if (got != uncomprLen) {
    QLog::LogError("Inflate: damaged stream, {0} bytes unpacked where {1} were expected", got,
                   uncomprLen);
    return -1;
  }
  return got;
}

}  // namespace orv
