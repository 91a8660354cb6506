/*
 * Compresses a whole string in a single deflate call.
 */
#include "tests/support/zlib_compress.h"

#include <zlib.h>

namespace orv::test {

std::string ZlibCompress(const std::string& text, int window_bits, int level) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  // One Z_FINISH call needs room for the entire stream; the 64 extra bytes leave space for a gzip
  // wrapper, which is longer than a zlib one.
  std::string out(compressBound(text.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

}  // namespace orv::test
