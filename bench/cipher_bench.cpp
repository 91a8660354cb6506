// The crypt-table cipher over 64 MiB, enciphering and deciphering in place, against memcpy of the
// same buffer.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstring>
#include <vector>

#include "engine/foundation/data_encrypt.h"

namespace {

const size_t kBytes = orv::bench::SizeOr<size_t>(64u << 20, 64u << 10);

const std::vector<uint8_t>& Pristine() {
  static std::vector<uint8_t> b = [] {
    std::vector<uint8_t> v(kBytes);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
    return v;
  }();
  return b;
}

std::vector<uint8_t>& Buffer() {
  static std::vector<uint8_t> b = Pristine();
  return b;
}

// Undoes the timed passes (untimed) and checks that the buffer is back as it was: every pass
// changed every word as the cipher does, or the round trip would not match.
void CheckRoundTrip(benchmark::State& state, bool timed_encipher) {
  auto& buf = Buffer();
  const bool changed = buf != Pristine() || state.iterations() == 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    if (timed_encipher) {
      orv::DataEncrypt::DecryptDataAsTarn(buf, 0, 0x1234ABCD);
    } else {
      orv::DataEncrypt::EncryptDataAsTarn(buf, 0, 0x1234ABCD);
    }
  }
  orv::bench::Check(state, changed && buf == Pristine(), "cipher round trip failed");
}

void BM_Encipher(benchmark::State& state) {
  auto& buf = Buffer();
  for (auto _ : state) {
    orv::DataEncrypt::EncryptDataAsTarn(buf, 0, 0x1234ABCD);
    benchmark::ClobberMemory();
  }
  CheckRoundTrip(state, true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Decipher(benchmark::State& state) {
  auto& buf = Buffer();
  for (auto _ : state) {
    orv::DataEncrypt::DecryptDataAsTarn(buf, 0, 0x1234ABCD);
    benchmark::ClobberMemory();
  }
  CheckRoundTrip(state, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Memcpy(benchmark::State& state) {
  auto& src = Buffer();
  std::vector<uint8_t> dst(kBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::ClobberMemory();
  }
  orv::bench::Check(state, dst == src, "copy differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_Encipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
