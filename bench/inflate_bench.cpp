// Inflate of a 16 MiB stream with DataDeflate::Inflate against zlib's own uncompress.

#include <benchmark/benchmark.h>

#include <zlib.h>
#include "bench/bench_support.h"

#include <vector>

#include "engine/foundation/data_deflate.h"

namespace {

// Run sizes are 16 MiB or 64 KiB. Both are cast to int for the DataDeflate calls, so a larger size
// has to stay below 2 GiB.
const size_t kBytes = orv::bench::SizeOr<size_t>(16u << 20, 64u << 10);

struct Fixture {
  std::vector<uint8_t> plain;
  std::vector<uint8_t> packed;
};

// Built once, on the first call, and shared by both benchmarks, so they inflate the very same
// stream. Each calls it before its timed loop, which keeps the packing out of the figures.
const Fixture& Data() {
  static Fixture f = [] {
    Fixture x;
    x.plain.resize(kBytes);
    // Text-like content: words from a small vocabulary with some noise, about 3:1 compressible.
    static const char* words[] = {"monster ", "drop ",   "quest ",   "level ", "skill ",
                                  "weapon ",  "armour ", "village ", "guild ", "boss "};
    uint32_t r = 1;
    size_t i = 0;
    while (i < kBytes) {
      r = r * 1103515245 + 12345;
      const char* w = words[(r >> 16) % 10];
      for (const char* p = w; *p && i < kBytes; ++p) x.plain[i++] = static_cast<uint8_t>(*p);
      // The low three bits of r repeat every eight steps (from seed 1: 6, 7, 4, 5, 2, 3, 0, 1), so
      // one word in eight, first the seventh, gets a noise byte. The word itself is picked from
      // higher bits, which do not cycle so soon.
      if (i < kBytes && (r & 7) == 0) x.plain[i++] = static_cast<uint8_t>(r >> 24);
    }
    // compressBound gives the worst-case size, so the stream fits in one call. The buffer is then
    // cut to the bytes written, because packed.size() is later passed as the stream's exact
    // length.
    x.packed.resize(compressBound(kBytes));
    const int n = orv::DataDeflate::Deflate(x.packed, static_cast<int>(x.packed.size()), x.plain,
                                            static_cast<int>(kBytes));
    x.packed.resize(static_cast<size_t>(n));
    return x;
  }();
  return f;
}

void BM_Inflate(benchmark::State& state) {
  const auto& d = Data();
  std::vector<uint8_t> out(kBytes);
  for (auto _ : state) {
    const int n = orv::DataDeflate::Inflate(d.packed, static_cast<int>(d.packed.size()), out,
                                            static_cast<int>(kBytes));
    if (!orv::bench::Check(state, n == static_cast<int>(kBytes), "inflate failed")) break;
    benchmark::DoNotOptimize(out.data());
  }
  orv::bench::Check(state, out == d.plain, "inflated bytes differ");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
  state.counters["ratio"] = static_cast<double>(kBytes) / static_cast<double>(d.packed.size());
}

void BM_ZlibUncompress(benchmark::State& state) {
  const auto& d = Data();
  std::vector<uint8_t> out(kBytes);
  for (auto _ : state) {
    // uncompress reads len as the room in out and overwrites it with the bytes written, so it is
    // set again for each pass.
    uLongf len = kBytes;
    const bool ok = uncompress(out.data(), &len, d.packed.data(), d.packed.size()) == Z_OK;
    if (!orv::bench::Check(state, ok && len == kBytes, "uncompress failed")) break;
    benchmark::DoNotOptimize(out.data());
  }
  // Comparing all the bytes is left until after the loop, where it costs no measured time; it sees
  // the last pass's output.
  orv::bench::Check(state, out == d.plain, "uncompressed bytes differ");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace
