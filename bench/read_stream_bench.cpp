// XReadStream reading 4M little-endian 32-bit words against a plain memcpy-and-decode loop.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstring>
#include <vector>

#include "engine/foundation/x_read_stream.h"

namespace {

// Times two ways of summing the same little-endian 32-bit words: one reads through a stream
// object, the other copies each word out of the raw bytes and decodes it. Both take their input
// from one shared byte buffer and compare their total with a separately computed sum, leaving the
// timing loop when the check fails.
const size_t kWords = orv::bench::SizeOr<size_t>(4u << 20, 4u << 10);

const std::vector<uint8_t>& Bytes() {
  static std::vector<uint8_t> b = [] {
    std::vector<uint8_t> v(kWords * 4);
    // The cast keeps the low 8 bits, so the bytes run 1, 38, 75, 112 and the first word is
    // 0x704B2601.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 37 + 1);
    return v;
  }();
  return b;
}

// The sum of the words, read the plain way once.
uint32_t ExpectedSum() {
  const auto& b = Bytes();
  uint32_t sum = 0;
  for (size_t i = 0; i < kWords; ++i) {
    // Unsigned addition wraps modulo 2^32, and both benchmarks wrap the same way, so the totals
    // stay comparable after overflow.
    sum += static_cast<uint32_t>(b[4 * i]) | static_cast<uint32_t>(b[4 * i + 1]) << 8 |
           static_cast<uint32_t>(b[4 * i + 2]) << 16 | static_cast<uint32_t>(b[4 * i + 3]) << 24;
  }
  return sum;
}

void BM_XReadStream(benchmark::State& state) {
  auto stream = std::make_shared<orv::XReadStream::Stream>();
  stream->data = Bytes();
  for (auto _ : state) {
    // A new reader for each iteration, while the stream and its bytes are set up once outside the
    // timing.
    orv::XReadStream r(stream, static_cast<uint32_t>(stream->data.size()));
    uint32_t sum = 0;
    for (size_t i = 0; i < kWords; ++i) {
      uint32_t v;
      r.Read(v);
      sum += v;
    }
    if (!orv::bench::Check(state, !r.failed() && sum == ExpectedSum(), "read failed")) break;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWords * 4));
}

// The yardstick: bounds-checked memcpy of each word and a little-endian decode, no stream object.
void BM_MemcpyDecode(benchmark::State& state) {
  const auto& bytes = Bytes();
  for (auto _ : state) {
    const uint8_t* p = bytes.data();
    const size_t size = bytes.size();
    size_t pos = 0;
    uint32_t sum = 0;
    for (size_t i = 0; i < kWords; ++i) {
      // pos never passes size, so the subtraction cannot wrap; at pos == size it gives 0 and
      // stops.
      if (size - pos < 4) break;
      uint8_t w[4];
      std::memcpy(w, p + pos, 4);
      pos += 4;
      sum += static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 8 |
             static_cast<uint32_t>(w[2]) << 16 | static_cast<uint32_t>(w[3]) << 24;
    }
    if (!orv::bench::Check(state, sum == ExpectedSum(), "wrong sum")) break;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWords * 4));
}

BENCHMARK(BM_XReadStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDecode)->Unit(benchmark::kMillisecond);

}  // namespace
