#pragma once
// Compressed replies for the HTTP tests.

#include <string>

namespace orv::test {

// Compresses `text` with zlib at `level`: window_bits 15 + 16 gives gzip, 15 a zlib stream
// ("deflate").
std::string ZlibCompress(const std::string& text, int window_bits, int level);

}  // namespace orv::test
